#!/usr/bin/env python3
"""The browser extension end to end: headless Chromium loads it, opens a local page,
the extension's toolbar action is triggered through the DevTools protocol, and the
extension's native-messaging host starts a stand-in tarnlook that records the address
it was given. Exits 77 (skipped) only when Chromium is not installed."""

import argparse
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

SKIPPED = 77
HOST_NAME = "tarnlook.tarnpane"


class DevTools:
    """The DevTools protocol over --remote-debugging-pipe: NUL-ended JSON messages."""

    def __init__(self, to_browser, from_browser):
        self.to_browser = to_browser
        self.from_browser = from_browser
        self.next_id = 0
        self.pending = b""
        self.events = []

    def send(self, method, params=None, session=None, timeout=10):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            reply = self.read(deadline)
            if reply is None:
                break
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply.get("result", {})
            self.events.append(reply)
        raise TimeoutError(f"{method}: no reply")

    def read(self, deadline):
        while b"\0" not in self.pending:
            import select

            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.from_browser], [], [], left)[0]:
                return None
            chunk = os.read(self.from_browser, 65536)
            if not chunk:
                return None
            self.pending += chunk
        message, self.pending = self.pending.split(b"\0", 1)
        return json.loads(message)


def wait_for(what, check, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = check()
        if found:
            return found
        time.sleep(0.05)
    raise TimeoutError(what)


def write_stand_in(folder, records):
    program = os.path.join(folder, "tarnlook")
    with open(program, "w") as script:
        script.write("#!/bin/sh\n"
                     f"out='{records}'/$$\n"
                     "{ printf '%s\\0' \"$0\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > \"$out.tmp\"\n"
                     "mv \"$out.tmp\" \"$out.args\"\n")
    os.chmod(program, 0o755)
    return program


def started(records):
    found = []
    for name in sorted(os.listdir(records)):
        if name.endswith(".args"):
            with open(os.path.join(records, name), "rb") as record:
                found.append(record.read().split(b"\0")[:-1])
    return found


def serve_page(folder):
    with open(os.path.join(folder, "page.html"), "w") as page:
        page.write("<!doctype html><title>A page to look up</title><p>Whose site is this?</p>")

    class Quiet(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=folder, **kwargs)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Quiet)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--extension", required=True)
    parser.add_argument("--host", required=True, help="the tarnpane-host program")
    parser.add_argument("--hivelode", required=True, help="the hivelode tool")
    parser.add_argument("--chromium-id", required=True)
    args = parser.parse_args()

    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if not chromium:
        print("SKIP: chromium is not installed")
        return SKIPPED

    work = tempfile.mkdtemp(prefix="tarnpane-e2e-")
    browser = None
    server = None
    try:
        hive_home = os.path.join(work, "hives")
        program_folder = os.path.join(work, "Tarnlook Program")  # a blank, on purpose
        records = os.path.join(work, "records")
        site = os.path.join(work, "site")
        profile = os.path.join(work, "profile")
        for folder in (hive_home, program_folder, records, site, profile):
            os.makedirs(folder)
        write_stand_in(program_folder, records)

        environment = dict(os.environ, HIVELODE_HOME=hive_home)
        for command in (["create", "HKLM", "Software\\Tarnlook"],
                        ["set", "HKLM", "Software\\Tarnlook", "InstallPath", program_folder, "--type", "REG_SZ"]):
            subprocess.run([args.hivelode] + command, env=environment, check=True)

        # Chromium reads a profile's own host manifests from <profile>/NativeMessagingHosts.
        manifests = os.path.join(profile, "NativeMessagingHosts")
        os.makedirs(manifests)
        with open(os.path.join(manifests, HOST_NAME + ".json"), "w") as manifest:
            json.dump({"name": HOST_NAME, "description": "Tarnlook", "path": os.path.abspath(args.host),
                       "type": "stdio", "allowed_origins": [f"chrome-extension://{args.chromium_id}/"]}, manifest)

        extension = os.path.abspath(args.extension)
        server = serve_page(site)
        page_url = f"http://127.0.0.1:{server.server_address[1]}/page.html?q=owner%27s%20site"

        to_browser_read, to_browser = os.pipe()
        from_browser, from_browser_write = os.pipe()
        # The browser reads commands on its descriptor 3 and writes replies on 4.
        def descriptors():
            os.dup2(to_browser_read, 3)
            os.dup2(from_browser_write, 4)

        command = [chromium, "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
                   "--no-default-browser-check", "--disable-background-networking",
                   "--disable-features=DisableLoadExtensionCommandLineSwitch",
                   f"--user-data-dir={profile}", f"--load-extension={extension}",
                   f"--disable-extensions-except={extension}", "--remote-debugging-pipe",
                   "--enable-unsafe-extension-debugging", "about:blank"]
        browser = subprocess.Popen(command, env=environment, preexec_fn=descriptors, pass_fds=(3, 4),
                                   stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "chromium.log"), "w"))
        os.close(to_browser_read)
        os.close(from_browser_write)
        devtools = DevTools(to_browser, from_browser)

        worker_url = f"chrome-extension://{args.chromium_id}/background.js"

        def worker():
            targets = devtools.send("Target.getTargets")["targetInfos"]
            return [t for t in targets if t["type"] == "service_worker" and t["url"] == worker_url]

        worker_id = wait_for("the extension's service worker", worker, 15)[0]["targetId"]
        # The worker's console tells why a lookup went nowhere.
        worker_session = devtools.send("Target.attachToTarget", {"targetId": worker_id, "flatten": True})["sessionId"]
        devtools.send("Runtime.enable", session=worker_session)

        page = devtools.send("Target.createTarget", {"url": page_url})["targetId"]
        session = devtools.send("Target.attachToTarget", {"targetId": page, "flatten": True})["sessionId"]
        wait_for("the page to load", lambda: devtools.send(
            "Runtime.evaluate", {"expression": "document.readyState"}, session)["result"].get("value") == "complete", 10)

        # The action belongs to the tab that holds the page.
        def tab():
            targets = devtools.send("Target.getTargets", {"filter": [{"type": "tab"}]})["targetInfos"]
            return [t["targetId"] for t in targets if t["type"] == "tab" and t["url"] == page_url]

        tab_id = wait_for("the page's tab", tab, 5)[0]

        # The extension learns of the tab's new page a little after the page has loaded.
        def extension_sees_page():
            expression = "chrome.tabs.query({active: true}).then(tabs => tabs.map(t => [t.status, t.index]))"
            reply = devtools.send("Runtime.evaluate", {"expression": expression, "awaitPromise": True,
                                                       "returnByValue": True}, worker_session)
            return reply["result"].get("value") == [["complete", 1]]

        wait_for("the extension to see the page", extension_sees_page, 5)
        # A click on the toolbar button, as the browser delivers it to the extension.
        devtools.send("Extensions.triggerAction", {"id": args.chromium_id, "targetId": tab_id})

        try:
            starts = wait_for("tarnlook to be started", lambda: started(records), 10)
        except TimeoutError:
            devtools.send("Runtime.evaluate", {"expression": "1"}, worker_session)  # collects pending events
            for event in devtools.events:
                if event.get("method") in ("Runtime.consoleAPICalled", "Runtime.exceptionThrown"):
                    print("extension:", json.dumps(event["params"])[:500])
            raise
        expected = [os.path.join(program_folder, "tarnlook").encode(), page_url.encode()]
        if starts != [expected]:
            print(f"FAIL: tarnlook was started as {starts!r}, expected {expected!r}")
            return 1
        print(f"PASS: the extension's action started tarnlook with {page_url}")
        print("1 passed, 0 failed")
        return 0
    except Exception as error:  # a failure of any step is the test's failure, with the browser's log
        print(f"FAIL: {error}")
        log = os.path.join(work, "chromium.log")
        if os.path.exists(log):
            with open(log) as text:
                print(text.read()[-4000:])
        return 1
    finally:
        if browser:
            browser.kill()
            browser.wait()
        if server:
            server.shutdown()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
