#!/usr/bin/env python3
"""A node exporter that answers badly on purpose, on 127.0.0.1: each path is one kind of answer.

Prints "port N" once it listens. With --tls CERT KEY it speaks HTTPS; with --metrics FILE the
path /metrics serves that file's bytes as they are at each request (a test rewrites it to change
the figures).
"""
import argparse
import base64
import gzip
import http.server
import ssl
import sys
import time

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


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    metrics_file = None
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
        if path == "/metrics":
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
    parser.add_argument("--user", help="USER:PASSWORD that basic auth must give")
    args = parser.parse_args()
    Handler.metrics_file = args.metrics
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
