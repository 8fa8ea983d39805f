#!/usr/bin/env python3
"""The show in headless Chromium, served from build-web/ on 127.0.0.1:

- ?autoplay&deterministic&frames=3000 writes a frame log into the page that
  equals, line for line, the native --autoplay --headless --frames 3000
  --record frames.tsv;
- the realtime page shows the setup's title screen (a screenshot is kept
  in the output folder) and a key press moves its menu, with every file
  from the page's own server;
- the setup's configuration survives a reload (IndexedDB).

Exit status 77 (skipped) with the reason when Chromium or the page (and
emscripten to build it) is missing.

tests/web/web_page_test.py --native BUILD --web BUILD_WEB --out DIR
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium_page import Chromium, find_chromium  # noqa: E402

SKIP = 77
FRAMES = 3000
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
config = {}


class PageServer:
    """tools/serve-web.py on a free port of 127.0.0.1."""

    def __init__(self, directory):
        env = dict(os.environ, LUMENF_SERVE_QUIET="1")
        self.process = subprocess.Popen(
            [sys.executable, os.path.join(ROOT, "tools", "serve-web.py"), directory, "--port", "0"],
            stdout=subprocess.PIPE, env=env, text=True)
        line = self.process.stdout.readline()
        if "http://127.0.0.1:" not in line:
            self.process.kill()
            raise RuntimeError("the page server did not start: " + line)
        self.url = line.split()[-1].rsplit("/", 1)[0] + "/index.html"

    def close(self):
        self.process.terminate()
        self.process.wait()


def native_frame_log(frames, *args, timing=None):
    """frames.tsv of a native headless run in fresh folders."""
    work = tempfile.mkdtemp(prefix="lumenf-native-")
    try:
        command = [os.path.join(config["native"], "lumenf"), "--headless", "--frames", str(frames),
                   "--record", os.path.join(work, "record"), "--drive-c", os.path.join(work, "c"),
                   "--user-dir", os.path.join(work, "user"), *args]
        start = time.monotonic()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=600)
        if timing is not None:
            timing["native_s"] = time.monotonic() - start
        with open(os.path.join(work, "record", "frames.tsv")) as f:
            return f.read().splitlines()
    finally:
        shutil.rmtree(work, ignore_errors=True)


def page_frame_log(chromium, url, timeout=900):
    chromium.open(url)
    chromium.wait_for("document.getElementById('framelog').dataset.done", timeout)
    return chromium.evaluate("document.getElementById('framelog').textContent").splitlines()


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = PageServer(config["web"])

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def chromium(self):
        return Chromium(config["chromium"])

    def assertSameLog(self, native, page):
        self.assertEqual(native[0], page[0], "header")
        for i, (n, p) in enumerate(zip(native, page)):
            if n != p:
                self.fail(f"line {i} differs:\n  native {n}\n  page   {p}")
        self.assertEqual(len(native), len(page), "number of lines")

    def test_deterministic_frames_equal_native(self):
        timing = {}
        native = native_frame_log(FRAMES, "--autoplay", timing=timing)
        with self.chromium() as c:
            page = page_frame_log(c, f"{self.server.url}?autoplay&deterministic&frames={FRAMES}")
            status = c.evaluate("document.getElementById('framelog').dataset.status")
            run_ms = int(c.evaluate("document.body.dataset.runMs"))
            first_ms = int(c.evaluate("document.body.dataset.firstFrameMs"))
        self.assertEqual(status, "0")
        self.assertEqual(len(native), FRAMES + 1)
        self.assertSameLog(native, page)
        print(f"\n{FRAMES} frames: page {run_ms / 1000:.2f} s, native {timing['native_s']:.2f} s "
              f"({run_ms / 1000 / timing['native_s']:.1f} times as long); first frame "
              f"{first_ms} ms after the page was asked for", file=sys.stderr)

    def test_realtime_title_screen_and_menu_key(self):
        # The row of the menu's highlight bar (blue 0000AAh) on the canvas.
        bar_row = ("(() => { const c = document.getElementById('screen');"
                   " const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;"
                   " for (let y = 0; y < c.height; y++) for (let x = 0; x < c.width; x++) {"
                   "  const i = (y * c.width + x) * 4;"
                   "  if (d[i] === 0 && d[i + 1] === 0 && d[i + 2] === 170) return y; }"
                   " return -1; })()")
        with self.chromium() as c:
            c.open(self.server.url)
            c.wait_for("!document.getElementById('start').disabled", 120)
            c.click("#start")
            before = c.wait_for(f"(() => {{ const y = {bar_row}; return y >= 0 ? y + 1 : 0; }})()",
                                120) - 1
            time.sleep(0.5)
            c.screenshot(os.path.join(config["out"], "realtime-page.png"))
            c.screenshot(os.path.join(config["out"], "realtime-title.png"), "#stage")
            width = c.evaluate("document.getElementById('screen').width")
            self.assertEqual(width, 720, "the setup runs in text mode")
            c.key("ArrowDown", "ArrowDown", 40)
            after = c.wait_for(f"(() => {{ const y = {bar_row}; return y > {before} ? y : 0; }})()",
                               30)
            c.screenshot(os.path.join(config["out"], "realtime-after-down.png"), "#stage")
            self.assertGreater(after, before)
            # Everything came from the page's own server.
            origin = self.server.url.rsplit("/", 1)[0] + "/"
            urls = c.requested_urls()
            self.assertTrue(any(u.endswith("lumenf.wasm") for u in urls), urls)
            self.assertEqual([u for u in urls if not u.startswith(origin)], [])

    def test_setup_choice_survives_reload(self):
        # "-- x" skips the setup screens only once C:\LUMENF.CFG exists.
        skip_setup = "?deterministic&frames=200&args=x"
        with self.chromium() as c:
            first = page_frame_log(c, self.server.url + skip_setup)
            self.assertEqual(first[-1].split("\t")[2], "lumenf.001")
            page_frame_log(c, self.server.url + "?autoplay&deterministic&frames=5")
            c.wait_for("document.body.dataset.saved", 30)
            again = page_frame_log(c, self.server.url + skip_setup)
        self.assertEqual(again[-1].split("\t")[2], "lumenf.003")
        self.assertSameLog(native_frame_log(200, "--autoplay", "--", "x"), again)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--native", default=os.path.join(ROOT, "build"))
    parser.add_argument("--web", default=os.path.join(ROOT, "build-web"))
    parser.add_argument("--out", default=None)
    args, rest = parser.parse_known_args()
    chromium = find_chromium()
    if not chromium:
        print("SKIPPED: Chromium is missing (Debian package chromium)")
        return SKIP
    if not os.path.isfile(os.path.join(args.web, "lumenf.wasm")):
        if not shutil.which("emcc"):
            print("SKIPPED: emscripten is missing (Debian packages emscripten, node-acorn), "
                  "so there is no page to test")
            return SKIP
        print(f"{args.web}/lumenf.wasm is missing: build the page with make web")
        return 1
    config.update(native=os.path.abspath(args.native), web=os.path.abspath(args.web),
                  chromium=chromium, out=os.path.abspath(args.out or args.web + "/test-output"))
    os.makedirs(config["out"], exist_ok=True)
    program = unittest.main(argv=[sys.argv[0], "-v", *rest], exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
