# Shared by the end-to-end scripts (sourced, not run): a scratch folder removed on exit
# with the demo and Xvfb stopped, a failure that shows the demo's standard error, the leak
# suppressions for the libraries the real program loads, and a private Xvfb.
# The sourcing script sets `program` first.

work=$(mktemp -d)
xvfb_pid=""
demo_pid=""
demo_kill_signal=TERM
cleanup() {
    [ -n "$demo_pid" ] && kill -"$demo_kill_signal" "$demo_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    [ -f "$work/stderr" ] && sed 's/^/  demo: /' "$work/stderr"
    exit 1
}

[ -x "$program" ] || fail "$program is not built"

e2e_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# use_leak_suppressions FILE...: the test run's suppressions plus these files of e2e/, so
# that under the sanitizers the leak report skips what SDL's (and GTK's) libraries keep.
use_leak_suppressions() {
    local files=("$e2e_dir/../lsan.supp")
    for f in "$@"; do
        files+=("$e2e_dir/$f")
    done
    cat "${files[@]}" >"$work/lsan.supp"
    export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/lsan.supp:print_suppressions=0"
}

# start_xvfb SCREEN [XVFB-ARGS...]: a private X server on a free display number (Xvfb
# picks it and reports it on a descriptor), exported as DISPLAY. -noreset: by default the
# server resets when its last client leaves, and a program started during the reset (the
# next run of a script) finds no display.
start_xvfb() {
    local screen=$1
    shift
    exec 3>"$work/displayfd"
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset "$@" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec 3>&-
    for _ in $(seq 100); do
        [ -s "$work/displayfd" ] && break
        sleep 0.1
    done
    [ -s "$work/displayfd" ] || fail "Xvfb did not start"
    export DISPLAY=":$(head -n1 "$work/displayfd")"
}
