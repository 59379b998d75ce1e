#!/usr/bin/env bash
# A share that takes 4 s per request, longer than the disk rate (slow_share.sh): row 2 shows its
# figures at each of 12 samples, three of the share's answers and more.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/fuse_ns.sh"
source "$here/slow_share.sh"

share 4 12
finish
