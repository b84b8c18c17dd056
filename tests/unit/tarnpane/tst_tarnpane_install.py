#!/usr/bin/env python3
"""Installs the browser handler's files (cmake --install, component tarnpane) into
temporary places and checks what lands where: the library and host in the program
folder, host manifests naming the installed host and only the extension's id,
InstallPath in the machine's registry (not for a staged install, and only a warning
when the registry cannot be written), the system manifests for /usr, and the user
registration script."""

import argparse
import base64
import hashlib
import json
import os
import subprocess
import sys
import tempfile

HOST = "tarnlook.tarnpane.json"
failures = []
passes = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    (passes if condition else failures).append(what)


def install(build, prefix, hives, destdir=None):
    environment = dict(os.environ, HIVELODE_HOME=hives)
    environment.pop("DESTDIR", None)
    if destdir:
        environment["DESTDIR"] = destdir
    return subprocess.run(["cmake", "--install", build, "--component", "tarnpane", "--prefix", prefix],
                          env=environment, capture_output=True, text=True)


def read_json(path):
    with open(path) as text:
        return json.load(text)


def chromium_id(key):
    digest = hashlib.sha256(base64.b64decode(key)).hexdigest()[:32]
    return "".join(chr(ord("a") + int(c, 16)) for c in digest)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--hivelode", required=True)
    parser.add_argument("--chromium-id", required=True)
    parser.add_argument("--gecko-id", required=True)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as work:
        # An install of one's own: files, manifests, InstallPath; nothing in /etc.
        prefix = os.path.join(work, "prefix")
        hives = os.path.join(work, "hives")
        os.makedirs(hives)
        result = install(args.build, prefix, hives)
        check(result.returncode == 0, "install into a prefix of one's own: " + result.stderr.strip())
        folder = os.path.join(prefix, "lib", "tarnlook")
        programs = os.path.join(prefix, "bin")
        for name in ("libtarnpane.so", "tarnpane-host"):
            check(os.access(os.path.join(folder, name), os.X_OK if name != "libtarnpane.so" else os.R_OK),
                  f"{name} beside Hivelode in the library folder")
        check(os.access(os.path.join(programs, "tarnpane-register"), os.X_OK), "tarnpane-register with the programs")
        installed_path = subprocess.run([args.hivelode, "query", "HKLM", "Software\\Tarnlook", "InstallPath"],
                                        env=dict(os.environ, HIVELODE_HOME=hives), capture_output=True, text=True)
        check(installed_path.stdout == programs + "\n", f"InstallPath is {programs}: {installed_path.stdout!r}")

        manifests = os.path.join(prefix, "share", "tarnlook", "native-messaging")
        chromium = read_json(os.path.join(manifests, "chromium", HOST))
        firefox = read_json(os.path.join(manifests, "firefox", HOST))
        for manifest in (chromium, firefox):
            check(manifest["name"] == "tarnlook.tarnpane" and manifest["type"] == "stdio",
                  "manifest name and type")
            check(manifest["path"] == os.path.join(folder, "tarnpane-host"), "manifest names the installed host")
        check(chromium["allowed_origins"] == [f"chrome-extension://{args.chromium_id}/"],
              "Chromium manifest allows the extension's origin only")
        check(firefox["allowed_extensions"] == [args.gecko_id], "Firefox manifest allows the extension's id only")

        extension = read_json(os.path.join(prefix, "share", "tarnlook", "browser-extension", "manifest.json"))
        check(chromium_id(extension["key"]) == args.chromium_id, "the extension's key gives its Chromium id")
        check(extension["browser_specific_settings"]["gecko"]["id"] == args.gecko_id, "the extension's Firefox id")
        check(extension["manifest_version"] == 3 and "nativeMessaging" in extension["permissions"],
              "Manifest V3 with native messaging")
        check(not os.path.exists(os.path.join(prefix, "lib", "mozilla")), "no system manifests outside /usr")

        # The user registration script, and its removal.
        home = os.path.join(work, "home")
        user = dict(os.environ, HOME=home)
        user.pop("XDG_CONFIG_HOME", None)
        result = subprocess.run([os.path.join(programs, "tarnpane-register")], env=user, capture_output=True, text=True)
        check(result.returncode == 0, "tarnpane-register for the user")
        placed = {
            os.path.join(home, ".config", "chromium", "NativeMessagingHosts", HOST): chromium,
            os.path.join(home, ".config", "google-chrome", "NativeMessagingHosts", HOST): chromium,
            os.path.join(home, ".mozilla", "native-messaging-hosts", HOST): firefox,
        }
        for path, expected in placed.items():
            check(os.path.exists(path) and read_json(path) == expected, f"user manifest {path}")
        subprocess.run([os.path.join(programs, "tarnpane-register"), "--remove"], env=user, check=True)
        check(not any(os.path.exists(path) for path in placed), "tarnpane-register --remove takes them away")

        # A staged install for /usr, as a package is built: system manifests, no InstallPath.
        stage = os.path.join(work, "stage")
        staged_hives = os.path.join(work, "staged-hives")
        os.makedirs(staged_hives)
        result = install(args.build, "/usr", staged_hives, destdir=stage)
        check(result.returncode == 0, "staged install for /usr")
        for path, expected in ((f"etc/chromium/native-messaging-hosts/{HOST}", "chromium"),
                               (f"etc/opt/chrome/native-messaging-hosts/{HOST}", "chromium"),
                               (f"usr/lib/mozilla/native-messaging-hosts/{HOST}", "firefox")):
            full = os.path.join(stage, path)
            check(os.path.exists(full) and read_json(full)["path"] == "/usr/lib/tarnlook/tarnpane-host",
                  f"system manifest /{path}")
        check(os.listdir(staged_hives) == [], "a staged install writes no InstallPath")

        # A registry that cannot be written: a warning, and the install still succeeds.
        blocker = os.path.join(work, "not-a-folder")
        open(blocker, "w").close()
        result = install(args.build, os.path.join(work, "prefix2"), os.path.join(blocker, "hives"))
        check(result.returncode == 0 and "Could not write InstallPath" in result.stderr,
              "an unwritable registry gives a warning only")

    print(f"{len(passes)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
