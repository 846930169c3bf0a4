#!/usr/bin/env python3
"""A stand-in for the aviation weather service's METAR endpoint, on 127.0.0.1 only.

    weather_server.py [--cert FILE --key FILE] [--log FILE]

Listens on a free port of 127.0.0.1 (over TLS with --cert and --key) and prints the port on a
line of its own when it is ready. Each request is added to --log as one JSON line (path, query
and User-Agent) before it is answered. The first part of the path names what is answered:

  /normal           six reports around Frankfurt, as answers/normal.json holds them
  /many             601 reports (a grid over the whole map around 50.03,8.57 and one station in
                    every answer), those in the asked bbox, at most 400, as the service answers
  /empty            an empty array
  /status/CODE      that HTTP status (404, 500)
  /silent           no answer: the connection stays open until the client gives up (60 s at most)
  /cut              half of the normal answer, its Content-Length the whole one's
  /not-json         a web page instead of JSON
  /huge             30 MB of reports, their length announced
  /huge-unannounced 30 MB of reports, no length announced
  /redirect-file    a redirect to file:///etc/passwd
  /redirect-http    a redirect to http://127.0.0.1:PORT/normal
  /redirect-https   a redirect to https://127.0.0.1:PORT/normal
Anything else is 404.
"""

import argparse
import http.server
import json
import os
import select
import ssl
import sys
import threading
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
NORMAL = open(os.path.join(HERE, "answers", "normal.json"), "rb").read()
HUGE_BYTES = 30 * 1024 * 1024
LIMIT = 400
LOG_LOCK = threading.Lock()


def report(code, lat, lon):
    return {"icaoId": code, "obsTime": 1797166200, "reportTime": "2026-12-13 12:50:00",
            "rawOb": "METAR %s 131250Z 27010KT 9999 SCT030 10/05 Q1015" % code,
            "lat": lat, "lon": lon, "name": "Grid station %s" % code}


# 24 rows of 25 stations from 46.5N to 53.5N and 3E to 14E, all on the map around 50.03,8.57, and
# EDDF, which every answer holds, as a station on the line between two quarters would be.
GRID = [report("M%03d" % (row * 25 + column), round(46.5 + row * 7 / 23, 3),
               round(3 + column * 11 / 24, 3))
        for row in range(24) for column in range(25)]
SHARED = report("EDDF", 50.033, 8.571)


def many(bbox):
    try:
        south, west, north, east = (float(edge) for edge in bbox.split(","))
    except ValueError:
        return []
    inside = [r for r in GRID if south <= r["lat"] <= north and west <= r["lon"] <= east]
    return ([SHARED] + inside)[:LIMIT]


def huge_answer():
    """A valid JSON array of reports, a little over 30 MB."""
    piece = json.dumps(report("H000", 50.0, 8.5)).encode()
    return b"[" + b",".join([piece] * (HUGE_BYTES // len(piece) + 1)) + b"]"


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "WeatherStandIn/1"

    def log_message(self, *args):
        pass

    def record(self, parsed):
        if not self.server.log_path:
            return
        entry = {"path": parsed.path, "query": parsed.query,
                 "user_agent": self.headers.get("User-Agent", "")}
        with LOG_LOCK, open(self.server.log_path, "a") as log:
            log.write(json.dumps(entry) + "\n")
            log.flush()

    def answer(self, status, body, content_type="application/json", length=None):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)

    def redirect(self, target):
        self.send_response(302)
        self.send_header("Location", target)
        self.send_header("Content-Length", "0")
        self.send_header("Connection", "close")
        self.end_headers()

    def wait_for_client_to_leave(self):
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            readable, _, _ = select.select([self.connection], [], [], 0.5)
            if readable:
                try:
                    if not self.connection.recv(1024):
                        return
                except (OSError, ssl.SSLError):
                    return

    def do_GET(self):
        parsed = urllib.parse.urlsplit(self.path)
        self.record(parsed)
        query = urllib.parse.parse_qs(parsed.query)
        parts = parsed.path.strip("/").split("/")
        scenario = parts[0]
        port = self.server.server_address[1]
        if scenario == "normal":
            self.answer(200, NORMAL)
        elif scenario == "many":
            self.answer(200, json.dumps(many(query.get("bbox", [""])[0])).encode())
        elif scenario == "empty":
            self.answer(200, b"[]")
        elif scenario == "status" and len(parts) == 2 and parts[1].isdigit():
            self.answer(int(parts[1]), b"<html><body>No</body></html>", "text/html")
        elif scenario == "silent":
            self.wait_for_client_to_leave()
        elif scenario == "cut":
            self.answer(200, NORMAL[: len(NORMAL) // 2], length=len(NORMAL))
        elif scenario == "not-json":
            self.answer(200, b"<html><body>Service unavailable</body></html>", "text/html")
        elif scenario in ("huge", "huge-unannounced"):
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            body = huge_answer()
            if scenario == "huge":
                self.send_header("Content-Length", str(len(body)))
            self.send_header("Connection", "close")
            self.end_headers()
            try:
                for start in range(0, len(body), 65536):
                    self.wfile.write(body[start:start + 65536])
            except (OSError, ssl.SSLError):
                pass  # the client stops reading what it refuses
        elif scenario == "redirect-file":
            self.redirect("file:///etc/passwd")
        elif scenario == "redirect-http":
            self.redirect("http://127.0.0.1:%d/normal" % port)
        elif scenario == "redirect-https":
            self.redirect("https://127.0.0.1:%d/normal" % port)
        else:
            self.answer(404, b"<html><body>Not found</body></html>", "text/html")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # a client refusing the certificate, or leaving early, is what some tests do


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--log")
    arguments = parser.parse_args()
    server = Server(("127.0.0.1", 0), Handler)
    server.log_path = arguments.log
    if arguments.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(arguments.cert, arguments.key)
        # The handshake happens in the request's thread, so a client that refuses the
        # certificate holds up no other.
        server.socket = context.wrap_socket(server.socket, server_side=True,
                                            do_handshake_on_connect=False)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
