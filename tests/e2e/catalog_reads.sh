# The drive catalog is read again only when the mount table changed or a mount that did not
# answer in time has answered, once per change, however slow or many the mounts (in a private
# mount namespace, fuse_ns.sh, none of them watched by a row). The program is given `settle`
# seconds after its start, then watched for `span` seconds, three times the 2 s at which the
# catalog used to be read again; the CPU it took meanwhile is shown for the record. Shared by catalog_reads_fuse_test.sh and catalog_reads_tmpfs_test.sh; sourced
# after lib.sh and fuse_ns.sh.

settle=5 span=6
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
read_bytes() { awk '/^rchar:/ {print $2}' "/proc/$1/io"; }

fuse_ns_start
start_x
