#!/usr/bin/env python3
"""Builds the Debian package from the build folder with CPack (nothing is compiled
again) and reads it back with dpkg-deb: its name, its fields, its dependencies (the
Qt 6 runtime packages that hold the libraries its programs need, nothing of the
build), its contents, and its maintainer scripts, run against a private registry with
the packaged hivelode."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

# What the Qt packages bring along: the C and C++ runtimes.
BROUGHT_ALONG = {"libc6", "libstdc++6", "libgcc-s1"}
# Packages of data the programs read rather than link: the Public Suffix List.
DATA_PACKAGES = {"publicsuffix"}
CONTENTS = [
    "usr/bin/tarnlook", "usr/bin/tarnlook-cli", "usr/bin/tarnlook-print", "usr/bin/hivelode",
    "usr/share/tarnlook/domains42.tlr", "usr/share/tarnlook/services.txt", "usr/share/tarnlook/registrars2.tlx",
    "usr/share/tarnlook/whatisaregistrar.html", "usr/share/tarnlook/manual.pdf", "usr/share/tarnlook/license.pdf",
    "usr/share/tarnlook/license.rtf",
    "usr/share/applications/org.tarnlook.Tarnlook.desktop",
    "usr/share/metainfo/org.tarnlook.Tarnlook.metainfo.xml",
    "usr/share/mime/packages/tarnlook.xml",
    "usr/share/icons/hicolor/48x48/apps/org.tarnlook.Tarnlook.png",
    "usr/share/icons/hicolor/scalable/apps/org.tarnlook.Tarnlook.svg",
    "usr/share/man/man1/tarnlook.1.gz", "usr/share/man/man1/tarnlook-cli.1.gz", "usr/share/man/man1/hivelode.1.gz",
    "usr/share/doc/tarnlook/copyright",
    "usr/share/bash-completion/completions/tarnlook-cli", "usr/share/bash-completion/completions/hivelode",
    "usr/bin/addrscope", "usr/share/applications/org.tarnlook.Addrscope.desktop",
    "usr/share/metainfo/org.tarnlook.Addrscope.metainfo.xml", "usr/share/man/man1/addrscope.1.gz",
    "usr/bin/tarnpane-register", "usr/share/tarnlook/browser-extension/manifest.json",
    "usr/share/tarnlook/native-messaging/chromium/tarnlook.tarnpane.json",
    "usr/lib/mozilla/native-messaging-hosts/tarnlook.tarnpane.json",
    "etc/chromium/native-messaging-hosts/tarnlook.tarnpane.json",
    "etc/opt/chrome/native-messaging-hosts/tarnlook.tarnpane.json",
]
# Where the browsers read the browser handler's host manifest for every user.
BROWSER_FOLDERS = ("etc/chromium/", "etc/opt/chrome/")


def run(*command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, check=True, **kwargs).stdout


def library_owners(sonames):
    """The Debian package holding each shared library, as the dynamic linker finds it."""
    cache = run("ldconfig", "-p")
    candidates = {}
    for soname in sonames:
        paths = re.findall(rf"^\s+{re.escape(soname)} \([^)]*x86-64[^)]*\) => (\S+)$", cache, re.M)
        # Either spelling of a merged /usr may be the one the package lists.
        candidates[soname] = [p for path in paths for p in (path, path.removeprefix("/usr"), "/usr" + path)]
    every = sorted({p for paths in candidates.values() for p in paths})
    found = subprocess.run(["dpkg", "-S", *every], capture_output=True, text=True, check=False).stdout
    owner_of = {}
    for line in found.splitlines():
        package, _, path = line.partition(": ")
        owner_of[path] = package.split(":")[0]
    return {soname: next((owner_of[p] for p in paths if p in owner_of), None)
            for soname, paths in candidates.items()}


def needed_libraries(tree):
    sonames = set()
    for folder, _, files in os.walk(tree):
        for name in files:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                if f.read(4) != b"\x7fELF":
                    continue
            sonames |= set(re.findall(r"\(NEEDED\)\s+Shared library: \[(.*)\]", run("readelf", "-d", path)))
    return sonames


def check_fields(deb, tree, version, arch, failures):
    fields = {name: run("dpkg-deb", "-f", deb, name).strip() for name in
              ("Package", "Version", "Architecture", "Depends", "Maintainer", "Description")}
    for name, wanted in (("Package", "tarnlook"), ("Version", version), ("Architecture", arch)):
        if fields[name] != wanted:
            failures.append(f"{name}: {fields[name]!r}, not {wanted!r}")
    if not fields["Maintainer"] or not fields["Description"]:
        failures.append("no Maintainer or Description")
    print(f"Depends: {fields['Depends']}")
    depends = {}
    for entry in fields["Depends"].split(","):
        match = re.fullmatch(r"\s*([a-z0-9.+-]+)(?: \(>= ([^)]+)\))?\s*", entry)
        if not match:
            failures.append(f"Depends entry {entry!r} is not 'package (>= version)'")
            continue
        depends[match.group(1)] = match.group(2)

    # The packaged programs' libraries: their packages are exactly the Depends, unless
    # the package is our own or comes with the Qt packages.
    shipped = {name for _, _, files in os.walk(tree) for name in files}
    owners = library_owners(needed_libraries(tree) - shipped)
    needed = {package for package in owners.values() if package and package not in BROUGHT_ALONG}
    needed |= DATA_PACKAGES
    if set(depends) != needed:
        failures.append(f"Depends names {sorted(depends)}, the programs need the packages {sorted(needed)}")
    for soname, package in sorted(owners.items()):
        if package is None:
            failures.append(f"no installed package holds {soname}")
        elif package not in needed and package not in BROUGHT_ALONG:
            failures.append(f"{soname} comes from {package}, which Depends does not bring")
    for package, minimum in depends.items():
        installed = run("dpkg-query", "-W", "-f", "${Version}", package) if package in needed else ""
        if not minimum:
            failures.append(f"Depends: {package} has no lowest version")
        elif installed and subprocess.run(["dpkg", "--compare-versions", installed, "ge", minimum],
                                          check=False).returncode != 0:
            failures.append(f"Depends: {package} (>= {minimum}) is newer than the {installed} built against")


def check_contents(deb, libdir, failures):
    listing = run("dpkg-deb", "-c", deb).splitlines()
    paths = {}
    for line in listing:
        parts = line.split(None, 5)
        paths[parts[5].removeprefix("./").rstrip("/")] = (parts[0], parts[1])
    for path in CONTENTS + [f"usr/{libdir}/{name}" for name in ("libhivelode.so", "libtarnpane.so", "tarnpane-host")]:
        if path not in paths:
            failures.append(f"the package lacks /{path}")
    for path, (mode, owner) in paths.items():
        browser = any(folder.startswith(path + "/") or path.startswith(folder) for folder in BROWSER_FOLDERS)
        if path not in ("", "usr") and not path.startswith("usr/") and not browser:
            failures.append(f"/{path} lies outside /usr")
        if owner != "root/root":
            failures.append(f"/{path} is owned by {owner}")
        if path.startswith("usr/bin/") and not mode.startswith("-rwxr-xr-x"):
            failures.append(f"/{path} has mode {mode}")


def check_scripts(deb, failures):
    with tempfile.TemporaryDirectory() as work:
        tree, control, hives = (os.path.join(work, d) for d in ("tree", "control", "hives"))
        run("dpkg-deb", "-x", deb, tree)
        run("dpkg-deb", "-e", deb, control)
        hivelode = os.path.join(tree, "usr/bin/hivelode")
        if "not stripped" in run("file", "-L", hivelode):
            failures.append("the packaged programs are not stripped")
        env = dict(os.environ, HIVELODE_HOME=hives)

        def script(name, *arguments):
            path = os.path.join(control, name)
            if not os.access(path, os.X_OK):
                failures.append(f"{name} is missing or not executable")
                return
            text = open(path, encoding="utf-8").read()
            if "/usr/bin/hivelode " not in text:
                failures.append(f"{name} does not run /usr/bin/hivelode")
            # The packaged tool, run from the unpacked tree in place of /usr/bin.
            local = os.path.join(work, name)
            with open(local, "w", encoding="utf-8") as f:
                f.write(text.replace("/usr/bin/hivelode ", f"{hivelode} "))
            subprocess.run(["sh", "-e", local, *arguments], env=env, check=True)

        def install_path():
            result = subprocess.run([hivelode, "query", "HKLM", "Software\\Tarnlook", "InstallPath"],
                                    capture_output=True, text=True, env=env, check=False)
            return result.stdout if result.returncode == 0 else None

        script("postinst", "configure")
        if install_path() != "/usr/bin\n":
            failures.append(f"after postinst configure, InstallPath is {install_path()!r}, not '/usr/bin'")
        script("prerm", "upgrade", "9.9.9")
        if install_path() != "/usr/bin\n":
            failures.append("prerm upgrade took InstallPath away")
        script("prerm", "remove")
        if install_path() is not None:
            failures.append("prerm remove left InstallPath behind")
        script("prerm", "remove")  # a second removal finds nothing and still succeeds


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--libdir", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(args.out)
    arch = run("dpkg", "--print-architecture").strip()
    started = time.monotonic()
    result = subprocess.run(["cpack", "-G", "DEB", "-B", args.out, "--config",
                             os.path.join(args.build, "CPackConfig.cmake")],
                            cwd=args.build, capture_output=True, text=True, check=False)
    if result.returncode != 0:
        sys.exit(f"cpack failed:\n{result.stdout}{result.stderr}")
    print(f"cpack took {time.monotonic() - started:.1f} s")
    deb = os.path.join(args.out, f"tarnlook_{args.version}_{arch}.deb")
    if not os.path.isfile(deb):
        sys.exit(f"no {os.path.basename(deb)} among {os.listdir(args.out)}")
    failures = []
    with tempfile.TemporaryDirectory() as tree:
        run("dpkg-deb", "-x", deb, tree)
        check_fields(deb, tree, args.version, arch, failures)
    check_contents(deb, args.libdir, failures)
    check_scripts(deb, failures)
    for failure in failures:
        print(failure, file=sys.stderr)
    if not failures:
        print(f"{os.path.basename(deb)} ok")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
