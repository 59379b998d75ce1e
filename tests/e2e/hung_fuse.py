#!/usr/bin/env python3
"""A FUSE filesystem whose server stops answering, as a dead network share looks to a program.

    hung_fuse.py MOUNTPOINT READY_FILE

Mounts a FUSE filesystem at MOUNTPOINT through a raw /dev/fuse descriptor, answers the kernel's
FUSE_INIT, writes READY_FILE and then reads nothing more: every later request (stat, statfs,
...) waits for an answer that never comes, until this process is killed, which aborts the
connection and lets all waiting callers go with an error.
"""
import ctypes
import os
import signal
import struct
import sys

FUSE_INIT = 26
IN_HEADER = struct.Struct("<IIQQIIII")  # len, opcode, unique, nodeid, uid, gid, pid, padding
OUT_HEADER = struct.Struct("<IiQ")  # len, error, unique
INIT_IN = struct.Struct("<IIII")  # major, minor, max_readahead, flags
# major, minor, max_readahead, flags, max_background, congestion_threshold, max_write,
# time_gran, max_pages, map_alignment, flags2, unused[7]
INIT_OUT = struct.Struct("<IIIIHHIIHHI7I")


def main():
    mountpoint, ready = sys.argv[1], sys.argv[2]
    fd = os.open("/dev/fuse", os.O_RDWR)
    libc = ctypes.CDLL(None, use_errno=True)
    options = f"fd={fd},rootmode=40000,user_id=0,group_id=0".encode()
    if libc.mount(b"vistrel-hung", mountpoint.encode(), b"fuse", 0, options) != 0:
        err = ctypes.get_errno()
        sys.exit(f"hung_fuse: mount {mountpoint}: {os.strerror(err)}")

    request = os.read(fd, 1 << 20)
    length, opcode, unique = IN_HEADER.unpack_from(request)[:3]
    if opcode != FUSE_INIT:
        sys.exit(f"hung_fuse: first request is opcode {opcode}, not FUSE_INIT")
    major, minor = INIT_IN.unpack_from(request, IN_HEADER.size)[:2]
    body = INIT_OUT.pack(7, min(minor, 31), 0, 0, 1, 1, 4096, 1, 1, 0, 0, *([0] * 7))
    os.write(fd, OUT_HEADER.pack(OUT_HEADER.size + len(body), 0, unique) + body)

    with open(ready, "w") as f:
        f.write(f"{os.getpid()}\n")
    # From here on nothing is answered.
    signal.signal(signal.SIGTERM, signal.SIG_DFL)
    while True:
        signal.pause()


if __name__ == "__main__":
    main()
