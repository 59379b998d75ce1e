# Shared by the end-to-end tests of hard saves (hard_saves_test.sh, slowed_saves_test.sh): a
# window resized before its close, and what the close must have stored. Sourced after lib.sh.

bytes() { echo "$(stat -c %s "$1") bytes, md5 $(md5sum <"$1" | cut -c1-8)"; }
stored_size() { echo "$(record "$1" 10)/$(record "$1" 11)"; }

# resized_start DIR [WRAPPER...]: starts the program, gives its window a new size and sets WIN,
# WIDTH and HEIGHT (outer, px). PID is the program's (VPID may be a tracer's).
resized_start() {
    local dir=$1
    shift
    start_vistrel "$dir" "$@"
    PID=$VPID
    if [ $# -gt 0 ] && [ "$1" = strace ]; then
        wait_for 10 eval 'PID=$(pgrep -P "$VPID" -x vistrel)' || return 1
    fi
    WIN=$(main_window "$PID") || return 1
    settled_geometry "$WIN" >/dev/null
    xdotool windowsize "$WIN" "${SIZE_W:-420}" "${SIZE_H:-390}"
    read -r _ _ WIDTH HEIGHT < <(settled_geometry "$WIN")
}

# saved_in_place WHAT DIR [WRAPPER...]: the resized window closes with exit 0 and the file holds
# the new size, its other records as they were.
expect_saved() {
    local what=$1 file=$2
    echo "    bytes: $what: $(bytes "$file"), size $(stored_size "$file")"
    expect "$what: exit status" "$STATUS" 0
    expect "$what: the new size is stored" "$(stored_size "$file")" \
        " $((HEIGHT * 15))/ $((WIDTH * 15))"
    expect "$what: the rest as it was" "$(record "$file" 6)/$(record "$file" 16)" " 4096/ 250"
}

fail_case() {
    echo "FAIL - $1"
    E2E_FAILS=$((E2E_FAILS + 1))
    [ -n "${VERR-}" ] && cat "$VERR"
}

# --- saves slowed down with strace ------------------------------------------------------------------

# slowed MICROSECONDS: the wrapper that holds the program's first fsync(), the new file's.
slowed() { echo strace -f -o /dev/null -e trace=fsync -e "inject=fsync:delay_enter=$1:when=1"; }
temp_names() { find "$1" -maxdepth 1 -name '.monitor.dat.??????' -printf '%f\n' | sort; }
temps() { temp_names "$1" | wc -l; }
# new_temp DIR BEFORE: a temporary file is there that was not among BEFORE.
new_temp() { [ -n "$(comm -13 <(echo "$2") <(temp_names "$1"))" ]; }
