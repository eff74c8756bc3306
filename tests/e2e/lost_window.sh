#!/usr/bin/env bash
# The running demo loses its window or its display under Xvfb.
#   lost_window.sh PROGRAM destroyed MODETOOL   another client destroys the demo window
#   lost_window.sh PROGRAM killed MODETOOL      the server closes the demo's connection
# Either way the program must end within a few seconds with exit code 1 and one line of
# its own on standard error, not Xlib's text, and never hang. The desktop is set to a
# mode smaller than the screen's largest, so the full-screen demo switches the display;
# after the end the desktop mode must be back.
set -uo pipefail

program=$1
mode=$2
modetool=$3
desktop=1024x768
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
demo_kill_signal=KILL
[ -x "$modetool" ] || fail "$modetool is not built"
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup installs it)"
done
[ -f data/vika3.ogg ] || fail "data/ is not generated (build the data target)"
case "$mode" in
destroyed) action=windowclose expected="the demo window is gone" ;;
killed) action=windowkill expected="lost the connection to the display" ;;
*) fail "unknown mode $mode" ;;
esac

use_leak_suppressions lsan_sdl.supp

# The server does not reset when the last client goes, so the desktop mode set below stays.
start_xvfb 1280x1024x24
"$modetool" set "$desktop" || fail "could not set the desktop to $desktop"

# The dialog's defaults without the dialog: full screen in the first listed mode.
SDL_AUDIODRIVER=dummy "$program" --no-dialog 2>"$work/stderr" &
demo_pid=$!

# The first window is replaced by the demo window during start-up: wait until the frames
# run (the music starts after a two-second pause), then take the window that is left.
for _ in $(seq 100); do
    xdotool search --name "VOXA: Ombravel" >/dev/null 2>&1 && break
    kill -0 "$demo_pid" 2>/dev/null || break
    sleep 0.1
done
sleep 4
kill -0 "$demo_pid" 2>/dev/null || fail "the demo ended before its window was taken away"
window=$(xdotool search --name "VOXA: Ombravel" 2>/dev/null | tail -n1)
[ -n "$window" ] || fail "no demo window appeared"
running=$("$modetool" get)

xdotool "$action" "$window" >/dev/null 2>&1
# A few seconds at most; a hung program is killed and fails the test.
for _ in $(seq 50); do
    kill -0 "$demo_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$demo_pid" 2>/dev/null; then
    kill -KILL "$demo_pid" 2>/dev/null
    fail "the demo did not end within 5 s of losing its $([ "$mode" = killed ] && echo display || echo window)"
fi
wait "$demo_pid"
code=$?
demo_pid=""
[ "$code" -eq 1 ] || fail "exit code $code, expected 1"
grep -q "^VOXA: Ombravel: error: $expected" "$work/stderr" || fail "no message of our own saying '$expected'"
grep -q -e "X Error of failed request" -e "XIO:" "$work/stderr" && fail "Xlib's own text was printed"
after=$("$modetool" get)
if [ "$running" != "$desktop" ]; then
    [ "$after" = "$desktop" ] || fail "the display stayed in $after after the end, expected the desktop's $desktop"
    restored="the display mode $running went back to $desktop"
else
    restored="the run did not switch the display mode (windowed), so there was none to restore"
fi
echo "ok: $mode: exit code 1 with '$(grep -m1 "^VOXA: Ombravel: error:" "$work/stderr")'"
echo "ok: $restored"
exit 0
