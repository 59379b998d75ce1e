# Set-up of the server rows' tests, sourced after lib.sh and remote_exporter.sh: Debian's
# Prometheus server started by the test on 127.0.0.1, with a configuration of the test's own (a
# data directory in E2E_ROOT, scrapes every second) over node exporters started as
# remote_exporter.sh starts them, each under an instance label of the test's choice.

need_tools prometheus

# add_machine INSTANCE [SCRAPE_INTERVAL]: one more exporter (start_exporter), scraped as INSTANCE
# ("web-01:9100"). Sets MACHINE_PID[INSTANCE] and MACHINE_PORT[INSTANCE].
declare -A MACHINE_PID MACHINE_PORT MACHINE_EVERY
add_machine() {
    start_exporter --collector.disable-defaults --collector.filesystem
    MACHINE_PID[$1]=$EXPORTER_PID
    MACHINE_PORT[$1]=$EXPORTER_PORT
    MACHINE_EVERY[$1]=${2:-1s}
}

# in_machine INSTANCE COMMAND...: runs the command in that exporter's mount namespace.
in_machine() {
    local instance=$1
    shift
    nsenter -t "${MACHINE_PID[$instance]}" -m -p "$@"
}

# machine_df INSTANCE FIELD MOUNT: df's FIELD (used, size, avail) of MOUNT on that machine.
machine_df() {
    in_machine "$1" df -B1 --output="$2" "$3" | tail -1 | tr -d ' '
}

# server_query PROMQL: the server's JSON answer to an instant query (over TLS, with basic auth
# as SERVER_USER says, "user:password", where SERVER_TLS is set).
server_query() {
    python3 - "$SERVER_PORT" "$1" "${SERVER_TLS:+https}" "${SERVER_USER-}" <<'PY' 2>/dev/null
import base64, ssl, sys, urllib.parse, urllib.request
port, query, tls, user = sys.argv[1:5]
request = urllib.request.Request("%s://127.0.0.1:%s/api/v1/query?%s"
                                 % (tls or "http", port, urllib.parse.urlencode({"query": query})))
if user:
    request.add_header("Authorization", "Basic " + base64.b64encode(user.encode()).decode())
context = ssl._create_unverified_context() if tls else None
sys.stdout.write(urllib.request.urlopen(request, timeout=2, context=context).read().decode())
PY
}

# start_server [ARG...]: Prometheus on a free port, scraping every machine added so far (its
# first scrapes come some 5 s later: it applies its targets every 5 s; wait_scraped waits for
# them). Sets SERVER_PORT, SERVER_PID and SERVER_QUERIES (its query log: one JSON line per query
# it was asked).
start_server() {
    local config="$E2E_ROOT/prometheus.yml" instance
    SERVER_PORT=$(free_port)
    SERVER_QUERIES="$E2E_ROOT/queries.log"
    {
        printf 'global:\n  scrape_interval: 1s\n  scrape_timeout: 900ms\n'
        printf '  query_log_file: %s\nscrape_configs:\n' "$SERVER_QUERIES"
        for instance in "${!MACHINE_PORT[@]}"; do
            printf '  - job_name: "%s"\n    scrape_interval: %s\n' "$instance" \
                "${MACHINE_EVERY[$instance]}"
            printf '    params: {"collect[]": [filesystem]}\n'
            printf '    static_configs:\n      - targets: ["127.0.0.1:%s"]\n' \
                "${MACHINE_PORT[$instance]}"
            printf '        labels: {instance: "%s"}\n' "$instance"
        done
    } >"$config"
    prometheus --config.file="$config" --storage.tsdb.path="$E2E_ROOT/tsdb" \
        --web.listen-address="127.0.0.1:$SERVER_PORT" "$@" >"$E2E_ROOT/prometheus.log" 2>&1 &
    SERVER_PID=$!
    E2E_PIDS+=("$SERVER_PID")
}

# wait_scraped: waits until the server has scraped each machine once.
wait_scraped() {
    all_scraped() {
        [ "$(server_query 'count(up == 1)' | grep -o '"value":\[[^]]*"[0-9]*"' |
            sed 's/.*"\([0-9]*\)"$/\1/')" = "${#MACHINE_PORT[@]}" ]
    }
    wait_for 20 all_scraped || {
        echo "FAIL - the server does not scrape the machines"
        tail -20 "$E2E_ROOT/prometheus.log"
        exit 1
    }
}

# rows_queries: how many rows' queries the server has been asked so far.
rows_queries() {
    grep -c vistrel_sample "$SERVER_QUERIES" 2>/dev/null || echo 0
}
