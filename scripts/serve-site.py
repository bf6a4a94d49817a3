#!/usr/bin/env python3
"""Serves a built site as a static host should: the .br or .gz beside a file
when the browser takes that encoding, an ETag on every file and
Cache-Control: no-cache, so that a browser asks again each time and gets a
304 for a file it has.

usage: serve-site.py [--port PORT] [--bind ADDRESS] SITE_DIR
(port 0 takes a free one; the first line printed names the address.)
"""
import argparse
import hashlib
import http.server
import os
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".wasm": "application/wasm",
    ".svg": "image/svg+xml",
    ".png": "image/png",
    ".ico": "image/vnd.microsoft.icon",
    ".txt": "text/plain",
}

# The encodings the build writes beside a file, in the order preferred:
# (Accept-Encoding token, file suffix).
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))

# Digests of the files served, by (path, mtime in ns, size): a file is read
# for its ETag only once until it changes.
g_etags = {}


def etag_of(path, stat):
    key = (path, stat.st_mtime_ns, stat.st_size)
    if key not in g_etags:
        with open(path, "rb") as f:
            g_etags[key] = '"%s"' % hashlib.sha256(f.read()).hexdigest()[:20]
    return g_etags[key]


def accepted(header):
    """The content codings that an Accept-Encoding header takes (q > 0)."""
    taken = set()
    for item in header.split(","):
        token, _, params = item.strip().partition(";")
        quality = 1.0
        name, _, value = params.strip().partition("=")
        if name.strip() == "q":
            try:
                quality = float(value)
            except ValueError:
                quality = 0.0
        if token and quality > 0:
            taken.add(token.strip().lower())
    return taken


def matches(if_none_match, etag):
    """Whether If-None-Match names etag (weak comparison, as for a GET)."""
    tags = [t.strip() for t in if_none_match.split(",")]
    return "*" in tags or any(t.removeprefix("W/") == etag for t in tags)


class SiteHandler(http.server.BaseHTTPRequestHandler):
    server_version = "randomsong-site"
    protocol_version = "HTTP/1.1"
    body_size = 0  # the bytes of body the response being sent carries

    def log_request(self, code="-", size="-"):
        """Logs the request with the body's size, as sent (0 for a 304)."""
        super().log_request(code, self.body_size)

    def do_GET(self):
        self.respond(with_body=True)

    def do_HEAD(self):
        self.respond(with_body=False)

    def local_path(self):
        """The file the request names under the site, or None outside it."""
        name = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        root = self.server.site
        path = os.path.realpath(os.path.join(root, name.lstrip("/")))
        if path != root and not path.startswith(root + os.sep):
            return None
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        return path

    def chosen_variant(self, path):
        """(file to send, its Content-Encoding or None, whether it has variants)."""
        taken = accepted(self.headers.get("Accept-Encoding", ""))
        variants = [(coding, path + suffix) for coding, suffix in ENCODINGS
                    if os.path.isfile(path + suffix)]
        for coding, variant in variants:
            if coding in taken:
                return variant, coding, True
        return path, None, bool(variants)

    def respond(self, with_body):
        path = self.local_path()
        if path is None or not os.path.isfile(path):
            self.send_plain(404, b"not found\n", with_body)
            return
        sent, coding, varies = self.chosen_variant(path)
        stat = os.stat(sent)
        etag = etag_of(sent, stat)
        status = 304 if matches(self.headers.get("If-None-Match", ""), etag) else 200
        self.body_size = stat.st_size if status == 200 and with_body else 0
        self.send_response(status)
        self.send_header("ETag", etag)
        self.send_header("Cache-Control", "no-cache")
        if varies:
            self.send_header("Vary", "Accept-Encoding")
        if status == 304:
            self.end_headers()
            return
        ext = os.path.splitext(path)[1]
        self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
        if coding:
            self.send_header("Content-Encoding", coding)
        self.send_header("Content-Length", str(stat.st_size))
        self.end_headers()
        if with_body:
            with open(sent, "rb") as f:
                self.wfile.write(f.read())

    def send_plain(self, status, body, with_body):
        self.body_size = len(body) if with_body else 0
        self.send_response(status)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if with_body:
            self.wfile.write(body)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("site")
    args = parser.parse_args()
    server = http.server.ThreadingHTTPServer((args.bind, args.port), SiteHandler)
    server.site = os.path.realpath(args.site)
    host, port = server.server_address[:2]
    print(f"serving {server.site} on http://{host}:{port}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
