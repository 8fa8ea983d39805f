"""Headless Chromium driven over the DevTools protocol on a pipe (no
network port, no extra packages): open a page, evaluate JavaScript in it,
press keys, click, take screenshots.

Chromium runs with a new empty profile and without background services, so
the only requests it makes are the page's own. --no-sandbox is added only
when running as root, where Chromium's sandbox cannot start.
"""
import base64
import json
import os
import shutil
import subprocess
import tempfile
import time

FLAGS = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync"]


def find_chromium():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


class PageError(Exception):
    pass


class Chromium:
    def __init__(self, executable, window=(1024, 900), extra_flags=()):
        self.profile = tempfile.mkdtemp(prefix="lumenf-chromium-")
        flags = FLAGS + [f"--user-data-dir={self.profile}", "--remote-debugging-pipe",
                         f"--window-size={window[0]},{window[1]}", *extra_flags]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        # Chromium reads commands on fd 3 and writes answers on fd 4.
        to_chrome_r, self._to_chrome = os.pipe()
        self._from_chrome, from_chrome_w = os.pipe()
        os.set_inheritable(to_chrome_r, True)
        os.set_inheritable(from_chrome_w, True)

        def wire():
            os.dup2(to_chrome_r, 3)
            os.dup2(from_chrome_w, 4)

        self.process = subprocess.Popen([executable, *flags, "about:blank"], preexec_fn=wire,
                                        pass_fds=(3, 4, to_chrome_r, from_chrome_w),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        os.close(to_chrome_r)
        os.close(from_chrome_w)
        self._buffer = b""
        self._next_id = 0
        self.events = []
        self.session = None

    def close(self):
        try:
            self.send("Browser.close", session=False, timeout=5)
        except Exception:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.process.stderr.close()
        for fd in (self._to_chrome, self._from_chrome):
            try:
                os.close(fd)
            except OSError:
                pass
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # ---- protocol
    def _read_message(self, deadline):
        while b"\0" not in self._buffer:
            if time.monotonic() > deadline:
                raise PageError("Chromium did not answer in time")
            chunk = os.read(self._from_chrome, 1 << 16)
            if not chunk:
                err = self.process.stderr.read().decode(errors="replace")[-2000:]
                raise PageError("Chromium ended: " + err)
            self._buffer += chunk
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def send(self, method, params=None, session=True, timeout=60):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self._to_chrome, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            answer = self._read_message(deadline)
            if answer.get("id") == self._next_id:
                if "error" in answer:
                    raise PageError(f"{method}: {answer['error']}")
                return answer.get("result", {})
            self.events.append(answer)

    # ---- page
    def open(self, url, timeout=60):
        """Loads `url` and returns once its load event has fired."""
        if not self.session:
            self._attach()
        self.events = [e for e in self.events if e.get("method") != "Page.loadEventFired"]
        self.send("Page.navigate", {"url": url})
        deadline = time.monotonic() + timeout
        while not any(e.get("method") == "Page.loadEventFired" for e in self.events):
            self.events.append(self._read_message(deadline))

    def _attach(self):
        targets = self.send("Target.getTargets", session=False)["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.session = self.send("Target.attachToTarget",
                                 {"targetId": page["targetId"], "flatten": True},
                                 session=False)["sessionId"]
        self.send("Page.enable")
        self.send("Runtime.enable")
        self.send("Network.enable")

    def evaluate(self, expression, timeout=60):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True},
                           timeout=timeout)
        if "exceptionDetails" in result:
            raise PageError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for(self, expression, timeout, poll=0.25):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                value = self.evaluate(expression)
            except PageError:
                value = None  # the page is still loading
            if value:
                return value
            time.sleep(poll)
        raise PageError(f"timed out after {timeout} s waiting for {expression}")

    def requested_urls(self):
        """Every URL the page asked for so far."""
        return [e["params"]["request"]["url"] for e in self.events
                if e.get("method") == "Network.requestWillBeSent"]

    def console_messages(self):
        lines = []
        for e in self.events:
            if e.get("method") == "Runtime.consoleAPICalled":
                args = e["params"].get("args", [])
                lines.append(" ".join(str(a.get("value", "")) for a in args))
            elif e.get("method") == "Runtime.exceptionThrown":
                lines.append(str(e["params"]["exceptionDetails"].get("text")))
        return lines

    def key(self, code, key, windows_code):
        for kind in ("rawKeyDown", "keyUp"):
            self.send("Input.dispatchKeyEvent", {"type": kind, "code": code, "key": key,
                                                 "windowsVirtualKeyCode": windows_code})
            time.sleep(0.1)

    def click(self, selector):
        box = self.evaluate(f"(() => {{ const r = document.querySelector('{selector}')"
                            ".getBoundingClientRect(); return [r.x + r.width / 2, "
                            "r.y + r.height / 2]; })()")
        for kind in ("mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent", {"type": kind, "x": box[0], "y": box[1],
                                                   "button": "left", "clickCount": 1})

    def screenshot(self, path, selector=None):
        params = {"format": "png"}
        if selector:
            r = self.evaluate(f"(() => {{ const r = document.querySelector('{selector}')"
                              ".getBoundingClientRect(); return [r.x + scrollX, r.y + scrollY, r.width, "
                              "r.height]; })()")
            params["clip"] = {"x": r[0], "y": r[1], "width": r[2], "height": r[3], "scale": 1}
        data = self.send("Page.captureScreenshot", params)["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
