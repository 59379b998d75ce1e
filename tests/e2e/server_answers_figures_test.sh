#!/usr/bin/env bash
# Bad answers of a Prometheus server, in what it says of a machine (see server_answers.sh): NaN,
# free bytes above the size, up == 0, a warning, an error (HTTP 422 with the API's JSON).
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/server_answers.sh"

answer nan "web: /srv/media: the answer gives NaN as its size"
answer below "web: /srv/media: the answer gives more free bytes than its size"
answer down "web is down (the server cannot reach it)"
answer warning "web: the server at 127.0.0.1:$port: the server warns: results truncated due to limit"
answer error "the server answers with an error: query processing would load too many samples"

close_main "$VPID" "$win"
expect "the close ends the program" "$STATUS" 0
expect "nothing on stderr" "$(cat "$VERR")" ""
finish
