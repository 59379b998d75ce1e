#!/usr/bin/env python3
"""A node exporter that answers badly on purpose, on 127.0.0.1: each path is one kind of answer.

Prints "port N" once it listens. With --tls CERT KEY it speaks HTTPS; with --metrics FILE the
path /metrics serves that file's bytes as they are at each request (a test rewrites it to change
the figures). With --api FILE it is a Prometheus server too: /api/v1/query answers as the word in
FILE says at each request (see API_MODES), for one machine, web:9100, with one filesystem,
/srv/media.
"""
import argparse
import base64
import gzip
import http.server
import json
import ssl
import sys
import time
import urllib.parse

GOOD = (
    "# HELP node_filesystem_size_bytes Filesystem size in bytes.\n"
    "# TYPE node_filesystem_size_bytes gauge\n"
    'node_filesystem_size_bytes{device="/dev/sda1",fstype="ext4",mountpoint="/"} 1.0502754304e+11\n'
    'node_filesystem_free_bytes{device="/dev/sda1",fstype="ext4",mountpoint="/"} 5.5734882304e+10\n'
    'node_filesystem_avail_bytes{device="/dev/sda1",fstype="ext4",mountpoint="/"} 5.0342895616e+10\n'
    'node_filesystem_size_bytes{device="/dev/sdb1",fstype="xfs",mountpoint="/srv/media"} 4000000000000\n'
    'node_filesystem_free_bytes{device="/dev/sdb1",fstype="xfs",mountpoint="/srv/media"} 1000000000000\n'
    'node_filesystem_avail_bytes{device="/dev/sdb1",fstype="xfs",mountpoint="/srv/media"} 999000000000\n'
)
NAN = GOOD.replace("4000000000000", "NaN")
BELOW = GOOD.replace("1000000000000", "4000000000001")
TWICE = GOOD + GOOD.splitlines(keepends=True)[6]
LARGE = GOOD + "# padding to beyond the limit of 4 MiB\n" * ((5 << 20) // 40 + 1)


def fleet(count):
    """A machine of many disks: "/", "/srv-old" and /srv/data1 to /srv/dataCOUNT, each a device
    of its own, in no order a list could take as it comes."""
    mounts = ["/srv/data%d" % i for i in range(count, 0, -1)] + ["/srv-old", "/"]
    lines = []
    for i, mount in enumerate(mounts):
        labels = 'device="/dev/vd%d",fstype="ext4",mountpoint="%s"' % (i, mount)
        for series, value in (("size", 4e12), ("free", 1e12), ("avail", 9.99e11)):
            lines.append("node_filesystem_%s_bytes{%s} %r\n" % (series, labels, value))
    return "".join(lines)


def api_vector(results, **extra):
    return json.dumps(dict(status="success", data=dict(resultType="vector", result=results), **extra))


def api_answer(mode, query):
    """The status and body of the API's answer to `query` in `mode`."""
    now = time.time()
    fs = dict(instance="web:9100", job="node", mountpoint="/srv/media", fstype="xfs",
              device="/dev/sdb1")
    if "max by" in query:  # the listing
        return 200, api_vector([dict(metric=fs, value=[now, "4000000000000"])])
    figures = {"size": "4000000000000", "free": "1000000000000", "avail": "999000000000"}
    up = "1"
    if mode == "nan":
        figures["size"] = "NaN"
    elif mode == "below":
        figures["free"] = "4000000000001"
    elif mode == "down":
        up = "0"
    machine = dict(instance="web:9100", job="node")
    results = [dict(metric=dict(machine, __name__="up"), value=[now, up]),
               dict(metric=dict(machine, vistrel_sample="time"), value=[now, "%.3f" % (now - 0.5)])]
    for name, value in figures.items():
        metric = dict(fs, __name__="node_filesystem_%s_bytes" % name)
        results.append(dict(metric=metric, value=[now, value]))
    if mode == "warning":
        return 200, api_vector(results, warnings=["results truncated due to limit"])
    if mode == "error":
        return 422, json.dumps(dict(status="error", errorType="execution",
                                    error="query processing would load too many samples"))
    if mode == "garbage":
        return 200, "<html><body>Prometheus Time Series Collection</body></html>\n"
    if mode == "other-json":
        return 200, json.dumps(dict(status="success", data=dict(resultType="matrix", result=[])))
    if mode == "huge":
        return 200, api_vector(results + [dict(metric=dict(fs, pad="x" * 1000), value=[now, "1"])] * 5000)
    if mode == "http-error":
        return 503, "<html>Service Unavailable</html>\n"
    return 200, api_vector(results)


API_MODES = ("good", "nan", "below", "down", "warning", "error", "garbage", "other-json", "huge",
             "http-error", "slow")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    metrics_file = None
    api_file = None
    user = None

    def log_message(self, *args):
        pass

    def send(self, status, body, headers=(), length=True):
        data = body if isinstance(body, bytes) else body.encode()
        self.send_response(status)
        self.send_header("Content-Type", "text/plain; version=0.0.4")
        for name, value in headers:
            self.send_header(name, value)
        if length:
            self.send_header("Content-Length", str(len(data)))
        else:
            self.send_header("Connection", "close")
        self.end_headers()
        try:
            self.wfile.write(data)
        except (BrokenPipeError, ConnectionResetError):
            pass
        if not length:
            self.close_connection = True

    def do_GET(self):
        path = self.path.split("?", 1)[0]
        if Handler.user is not None:
            expected = "Basic " + base64.b64encode(Handler.user.encode()).decode()
            if self.headers.get("Authorization") != expected:
                self.send(401, "Unauthorized\n", [("WWW-Authenticate", 'Basic realm="x"')])
                return
        if Handler.api_file and path.endswith("/api/v1/query"):
            with open(Handler.api_file) as f:
                mode = f.read().strip()
            if mode == "slow":
                time.sleep(60)
            query = urllib.parse.parse_qs(self.path.partition("?")[2]).get("query", [""])[0]
            status, body = api_answer(mode, query)
            self.send(status, body)
        elif path == "/metrics":
            body = GOOD
            if Handler.metrics_file:
                with open(Handler.metrics_file, "rb") as f:
                    body = f.read()
            self.send(200, body)
        elif path == "/query":  # an answer only to the filesystem collector's query
            query = self.path.partition("?")[2]
            if query == "collect%5B%5D=filesystem":
                self.send(200, GOOD)
            else:
                self.send(404, "")
        elif path.startswith("/fleet/"):  # /fleet/COUNT: a machine with COUNT data disks
            self.send(200, fleet(int(path[len("/fleet/"):])))
        elif path == "/nan":
            self.send(200, NAN)
        elif path == "/below":
            self.send(200, BELOW)
        elif path == "/twice":
            self.send(200, TWICE)
        elif path == "/garbage":
            self.send(200, "<html><body>Node Exporter</body></html>\n")
        elif path == "/large":
            self.send(200, LARGE)
        elif path == "/large-unsized":
            self.send(200, LARGE, length=False)
        elif path == "/gzip":
            self.send(200, gzip.compress(GOOD.encode()), [("Content-Encoding", "gzip")])
        elif path == "/redirect":  # to a good answer, here
            port = self.server.server_address[1]
            self.send(302, "", [("Location", "http://127.0.0.1:%d/metrics" % port)])
        elif path == "/endless":  # an answer that never ends, without a length
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            try:
                while True:
                    self.wfile.write(b"# more\n" * 8192)
            except (BrokenPipeError, ConnectionResetError):
                self.close_connection = True
        elif path == "/slow":
            time.sleep(60)
            self.send(200, GOOD)
        else:
            self.send(404, "not found\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    parser.add_argument("--metrics")
    parser.add_argument("--api", help="FILE whose word says how the API answers")
    parser.add_argument("--user", help="USER:PASSWORD that basic auth must give")
    args = parser.parse_args()
    Handler.metrics_file = args.metrics
    Handler.api_file = args.api
    Handler.user = args.user
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if args.tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(*args.tls)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("port", server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
