# The tests' own notification service (notify_server.py) on the session bus the test started
# (start_a11y), for the tests that look at the notices. Sourced after lib.sh, with `here` the
# folder of the tests.

# start_service LOG [ARG...]: the test's notification service, logging to LOG, which `notices`
# names from then on, with notify_server.py's options ARG (--late SECONDS); SERVICE_PID is its
# pid. stop_service ends it, and its name leaves the bus with it.
start_service() {
    notices=$1
    : >"$notices"
    rm -f "$E2E_ROOT/server-ready"
    shift
    /usr/bin/python3 "$here/notify_server.py" serve "$notices" "$E2E_ROOT/server-ready" "$@" \
        2>>"$E2E_ROOT/server.log" &
    SERVICE_PID=$!
    E2E_PIDS+=("$SERVICE_PID")
    wait_for 10 test -s "$E2E_ROOT/server-ready" ||
        { echo "FAIL - the notification service did not start: $(cat "$E2E_ROOT/server.log")"; exit 1; }
}
stop_service() {
    kill "$SERVICE_PID"
    wait "$SERVICE_PID" 2>/dev/null
}
