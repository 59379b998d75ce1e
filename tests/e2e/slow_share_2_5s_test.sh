#!/usr/bin/env bash
# A share that takes 2.5 s per request, within the disk rate (slow_share.sh): row 2 shows its
# figures at each of 6 samples.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/fuse_ns.sh"
source "$here/slow_share.sh"

share 2.5 6
finish
