#!/usr/bin/env python3
"""Serves the page (build/web) on this machine with the headers its threads need.

The page's workers share the WebAssembly module's memory (SharedArrayBuffer), which a browser
allows only in a cross-origin isolated page: every response carries
Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy: require-corp. A static
host must send the same two headers (and .wasm as application/wasm).

    python3 emulator/frontends/page/serve.py [--port N] [--bind ADDRESS] [FOLDER]

--port 0 picks a free port. The first line on stdout is the page's address.
"""
import argparse
import functools
import http.server
import os
import sys


class IsolatedPageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".js": "text/javascript",
        ".wasm": "application/wasm",
    }

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        pass  # one line per file would bury the address


def main():
    parser = argparse.ArgumentParser(description="Serve the demo's page with cross-origin isolation.")
    parser.add_argument("--port", type=int, default=8080, help="port, 0 for any free one (default 8080)")
    parser.add_argument("--bind", default="127.0.0.1", help="address to listen on (default 127.0.0.1)")
    parser.add_argument("folder", nargs="?", default="build/web", help="the built page (default build/web)")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.folder, "index.html")):
        print(f"serve: {args.folder}/index.html not found: expected the built page (./setup.sh web)",
              file=sys.stderr)
        return 2
    handler = functools.partial(IsolatedPageHandler, directory=args.folder)
    try:
        server = http.server.ThreadingHTTPServer((args.bind, args.port), handler)
    except OSError as error:
        print(f"serve: cannot listen on {args.bind}:{args.port}: {error.strerror}", file=sys.stderr)
        return 2
    host, port = server.server_address[:2]
    print(f"http://{host}:{port}/", flush=True)
    print(f"serve: the page is at http://{host}:{port}/ (Ctrl+C ends)", file=sys.stderr, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
