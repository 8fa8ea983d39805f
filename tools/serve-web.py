#!/usr/bin/env python3
"""Serves the page's folder (build-web/) on 127.0.0.1 and prints its URL.

tools/serve-web.py [DIR] [--port N]   (port 0, the default 8632 taken: any free)
Only files inside DIR are served; nothing is listed, nothing is written.
"""
import argparse
import functools
import http.server
import os
import sys


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript",
                             ".data": "application/octet-stream"})

    def list_directory(self, path):  # no folder listings
        self.send_error(404, "Not found")
        return None

    def end_headers(self):
        # The page is rebuilt in place: always ask for the current files.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        if os.environ.get("LUMENF_SERVE_QUIET") != "1":
            super().log_message(fmt, *args)


def make_server(directory, port):
    handler = functools.partial(PageHandler, directory=directory)
    try:
        return http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    except OSError:
        if port == 0:
            raise
        return http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)


def main():
    parser = argparse.ArgumentParser(description="Serve the Lumenflare page on 127.0.0.1.")
    parser.add_argument("dir", nargs="?", default="build-web")
    parser.add_argument("--port", type=int, default=8632)
    args = parser.parse_args()
    index = os.path.join(args.dir, "index.html")
    if not os.path.isfile(index):
        sys.exit(f"serve-web: {index} is missing: build the page first (make web)")
    server = make_server(os.path.abspath(args.dir), args.port)
    print(f"Lumenflare page: http://127.0.0.1:{server.server_address[1]}/index.html", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
