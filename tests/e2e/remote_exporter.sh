# Set-up of the remote rows' tests, sourced after lib.sh: Debian's node exporter started by the
# test on 127.0.0.1, in a private mount and PID namespace of its own, with tmpfs mounts at /srv,
# /srv/media and /srv/$LONG_MOUNT that nothing outside sees and that the test fills.

need_tools prometheus-node-exporter python3 nsenter df
need_mount_namespace tmpfs
unshare -m -p -f --mount-proc true 2>/dev/null ||
    skip "no private PID namespace here (unshare -p fails)"

MiB=1048576
# A mount point too long for a record with its host's name (also mounted by start_exporter).
LONG_MOUNT=a-mount-point-longer-than-a-record
export LONG_MOUNT

# free_port: a TCP port of 127.0.0.1 that nothing listens on now.
free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# exporter_answers: the exporter answers with its filesystems (over TLS, with basic auth as
# EXPORTER_USER says, "user:password", where EXPORTER_TLS is set).
exporter_answers() {
    python3 - "$EXPORTER_PORT" "${EXPORTER_TLS:+https}" "${EXPORTER_USER-}" <<'PY' 2>/dev/null
import base64, ssl, sys, urllib.request
port, tls, user = sys.argv[1:4]
request = urllib.request.Request("%s://127.0.0.1:%s/metrics" % (tls or "http", port))
if user:
    request.add_header("Authorization", "Basic " + base64.b64encode(user.encode()).decode())
context = ssl._create_unverified_context() if tls else None
body = urllib.request.urlopen(request, timeout=2, context=context).read()
sys.exit(0 if b'mountpoint="/srv/media"' in body else 1)
PY
}

# start_exporter [ARG...]: the exporter on a free port, ARGs added to its command line. Sets
# EXPORTER_PORT, and EXPORTER_PID to the exporter itself (PID 1 of its namespace).
start_exporter() {
    EXPORTER_PORT=$(free_port)
    unshare -m -p -f --mount-proc --propagation private sh -c '
        mount -t tmpfs -o size=4m e2e-srv /srv && mkdir /srv/media "/srv/$LONG_MOUNT" &&
            mount -t tmpfs -o size=10m e2e-media /srv/media &&
            mount -t tmpfs -o size=6m e2e-long "/srv/$LONG_MOUNT" || exit 1
        port=$1
        shift
        exec prometheus-node-exporter --web.listen-address="127.0.0.1:$port" "$@"' \
        sh "$EXPORTER_PORT" "$@" >"$E2E_ROOT/exporter.log" 2>&1 &
    local outer=$!
    E2E_PIDS+=("$outer")
    wait_for 10 pgrep -P "$outer" >/dev/null || { echo "FAIL - the exporter did not start"; exit 1; }
    EXPORTER_PID=$(pgrep -P "$outer")
    E2E_PIDS+=("$EXPORTER_PID")
    wait_for 15 exporter_answers || {
        echo "FAIL - the exporter does not answer"
        cat "$E2E_ROOT/exporter.log"
        exit 1
    }
}

# in_exporter COMMAND...: runs the command in the exporter's mount namespace.
in_exporter() {
    nsenter -t "$EXPORTER_PID" -m -p "$@"
}

# exporter_df FIELD MOUNT: df's FIELD (used, size) of MOUNT as the exporter's machine sees it.
exporter_df() {
    in_exporter df -B1 --output="$1" "$2" | tail -1 | tr -d ' '
}

# tls_web_config DIR USER PASSWORD: a certificate for 127.0.0.1 (DIR/cert.pem, DIR/key.pem) and
# the exporter's web configuration that serves TLS with it and asks for USER and PASSWORD
# (DIR/web.yml). Skips where openssl or a bcrypt hash cannot be made.
tls_web_config() {
    local dir=$1 hash
    need_tools openssl
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 \
        -addext subjectAltName=IP:127.0.0.1 -keyout "$dir/key.pem" -out "$dir/cert.pem" \
        >/dev/null 2>&1 || skip "openssl cannot make a certificate here"
    hash=$(python3 -W ignore -c 'import crypt, sys
print(crypt.crypt(sys.argv[1], crypt.mksalt(crypt.METHOD_BLOWFISH, rounds=16)))' "$3") &&
        [[ $hash == '$2'* ]] || skip "python3 cannot make a bcrypt hash here"
    printf 'tls_server_config:\n  cert_file: %s\n  key_file: %s\nbasic_auth_users:\n  %s: %s\n' \
        "$dir/cert.pem" "$dir/key.pem" "$2" "$hash" >"$dir/web.yml"
}
