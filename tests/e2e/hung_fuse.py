#!/usr/bin/env python3
"""A FUSE filesystem whose server stops answering, or answers slowly, as a dead or a slow
network share looks to a program.

    hung_fuse.py MOUNTPOINT READY_FILE [DELAY_S [LOG_FILE]]

Mounts a FUSE filesystem at MOUNTPOINT through a raw /dev/fuse descriptor, answers the kernel's
FUSE_INIT and writes READY_FILE. Without DELAY_S it then reads nothing more: every later request
(stat, statfs, ...) waits for an answer that never comes, until this process is killed, which
aborts the connection and lets all waiting callers go with an error.

With DELAY_S it answers every request, one at a time, DELAY_S seconds after taking it: the root
is an empty directory whose attributes are never cached (so each stat asks again), statfs gives
1 GiB of which a quarter is in use, anything else fails. LOG_FILE, where given, gets one line
per request taken: the time (s since the start) and the request's name.
"""
import ctypes
import errno
import os
import signal
import struct
import sys
import time

FUSE_LOOKUP, FUSE_FORGET, FUSE_GETATTR, FUSE_STATFS = 1, 2, 3, 17
FUSE_INIT, FUSE_INTERRUPT, FUSE_DESTROY, FUSE_BATCH_FORGET = 26, 36, 38, 42
NAMES = {1: "lookup", 2: "forget", 3: "getattr", 14: "open", 17: "statfs", 22: "getxattr",
         27: "opendir", 28: "readdir", 29: "releasedir", 34: "access", 36: "interrupt",
         38: "destroy", 42: "batch_forget"}
IN_HEADER = struct.Struct("<IIQQIIII")  # len, opcode, unique, nodeid, uid, gid, pid, padding
OUT_HEADER = struct.Struct("<IiQ")  # len, error, unique
INIT_IN = struct.Struct("<IIII")  # major, minor, max_readahead, flags
# major, minor, max_readahead, flags, max_background, congestion_threshold, max_write,
# time_gran, max_pages, map_alignment, flags2, unused[7]
INIT_OUT = struct.Struct("<IIIIHHIIHHI7I")
# attr_valid, attr_valid_nsec, dummy; ino, size, blocks, atime, mtime, ctime, atimensec,
# mtimensec, ctimensec, mode, nlink, uid, gid, rdev, blksize, flags
ATTR_OUT = struct.Struct("<QIIQQQQQQIIIIIIIIII")
# blocks, bfree, bavail, files, ffree, bsize, namelen, frsize, padding, spare[6]
STATFS_OUT = struct.Struct("<QQQQQIIII6I")
BLOCK = 4096


def reply(fd, unique, body=b"", error=0):
    try:
        os.write(fd, OUT_HEADER.pack(OUT_HEADER.size + len(body), error, unique) + body)
    except OSError:
        pass  # the caller was interrupted meanwhile


def answer_slowly(fd, delay, log):
    start = time.monotonic()
    while True:
        try:
            request = os.read(fd, 1 << 20)
        except OSError as error:
            if error.errno == errno.EINTR:
                continue
            return  # unmounted
        opcode, unique = IN_HEADER.unpack_from(request)[1:3]
        if log:
            log.write("%.3f %s\n" % (time.monotonic() - start, NAMES.get(opcode, opcode)))
            log.flush()
        if opcode in (FUSE_FORGET, FUSE_BATCH_FORGET, FUSE_INTERRUPT):
            continue  # no answer is expected
        if opcode == FUSE_DESTROY:
            reply(fd, unique)
            return
        time.sleep(delay)
        if opcode == FUSE_GETATTR:
            body = ATTR_OUT.pack(0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0o40755, 2, 0, 0, 0,
                                 BLOCK, 0)
            reply(fd, unique, body)
        elif opcode == FUSE_STATFS:
            blocks = (1 << 30) // BLOCK
            free = blocks * 3 // 4
            reply(fd, unique, STATFS_OUT.pack(blocks, free, free, 100, 90, BLOCK, 255, BLOCK, 0,
                                              *([0] * 6)))
        elif opcode == FUSE_LOOKUP:
            reply(fd, unique, error=-errno.ENOENT)
        else:
            reply(fd, unique, error=-errno.ENOSYS)


def main():
    mountpoint, ready = sys.argv[1], sys.argv[2]
    delay = float(sys.argv[3]) if len(sys.argv) > 3 else None
    fd = os.open("/dev/fuse", os.O_RDWR)
    libc = ctypes.CDLL(None, use_errno=True)
    options = f"fd={fd},rootmode=40000,user_id=0,group_id=0".encode()
    name = b"vistrel-slow" if delay is not None else b"vistrel-hung"
    if libc.mount(name, mountpoint.encode(), b"fuse", 0, options) != 0:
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
    signal.signal(signal.SIGTERM, signal.SIG_DFL)
    if delay is not None:
        log = open(sys.argv[4], "a") if len(sys.argv) > 4 else None
        answer_slowly(fd, delay, log)
        return
    # From here on nothing is answered.
    while True:
        signal.pause()


if __name__ == "__main__":
    main()
