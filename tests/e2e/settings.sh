# Settings files written from the shell: 30-byte records, a little-endian 16-bit length, the
# text, then the rest of the record. Sourced by tests/e2e/lib.sh, scripts/test.d/fuzz.sh and
# bench/process_bench.sh, so that the three write the same bytes.

# The texts that a start without a usable file writes into records 2 to 17.
DEFAULT_TEXTS=("/" "/" "/" "/" " 1" " 1" " 1" " 1" " 6045" " 5790" " 0" " 0" " 0" " 0" " 500" " 3")

# default_text N: the default text of record N (2..17).
default_text() {
    echo -n "${DEFAULT_TEXTS[$(($1 - 2))]}"
}

# one_record TEXT [FILL]: a 30-byte record: little-endian length, the text, then the rest of
# the record as zero bytes or as the byte FILL (two hex digits).
one_record() {
    printf "\\x$(printf %02x "${#1}")\\x00%s" "$1"
    if [ -n "${2-}" ]; then
        head -c $((28 - ${#1})) /dev/zero | tr '\0' "\\$(printf %03o "0x$2")"
    else
        head -c $((28 - ${#1})) /dev/zero
    fi
}

# write_settings FILE [N=TEXT...]: record 1 as zero bytes, records 2 to 17 with the defaults
# except where N=TEXT says otherwise, and any further records named (N > 17; gaps are empty).
write_settings() {
    local file=$1 n last=17 arg
    shift
    local -A text=()
    for n in $(seq 2 17); do text[$n]=$(default_text "$n"); done
    for arg in "$@"; do
        n=${arg%%=*}
        text[$n]=${arg#*=}
        [ "$n" -gt "$last" ] && last=$n
    done
    {
        head -c 30 /dev/zero
        for n in $(seq 2 "$last"); do one_record "${text[$n]-}"; done
    } >"$file"
}
