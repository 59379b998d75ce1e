#!/usr/bin/env bash
# Bad answers of a Prometheus server as a whole (see server_answers.sh): an HTTP error page,
# garbage, JSON that is not the API's instant vector, an answer over 4 MiB, no answer at all.
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/server_answers.sh"

answer http-error "web: the server at 127.0.0.1:$port: HTTP 503"
answer garbage "the answer is not the server's JSON"
answer other-json "the server's answer is no instant vector"
answer huge "web: the server at 127.0.0.1:$port: answer too large"
answer slow "web: the server at 127.0.0.1:$port is not responding"

close_main "$VPID" "$win"
expect "the close ends the program" "$STATUS" 0
expect "nothing on stderr" "$(cat "$VERR")" ""
finish
