#!/usr/bin/env bash
# End-to-end runs of the real program.
#   run_demo.sh PROGRAM display     Xvfb + dummy audio: runs a few seconds, takes a
#                                   screenshot, checks the black bars of the full-screen
#                                   4:3 picture, presses Esc, expects exit code 0.
#   run_demo.sh PROGRAM seek        Xvfb: PageDown held until past block 38; the demo must
#                                   end by itself with exit code 0.
#   run_demo.sh PROGRAM nodisplay   no DISPLAY/WAYLAND_DISPLAY: expects the "no display"
#                                   message and exit code 1.
set -uo pipefail

program=$1
mode=$2
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Under the sanitizers, the leak report must skip what SDL's own libraries keep, on top of
# the suppressions the test run already uses.
use_leak_suppressions lsan_sdl.supp

if [ "$mode" = nodisplay ]; then
    timeout -k 5 30 env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy "$program" 2>"$work/stderr"
    code=$?
    [ "$code" -eq 124 ] && fail "without a display the program did not end within 30 s"
    [ "$code" -eq 1 ] || fail "exit code $code without a display, expected 1"
    grep -q "VOXA: Ombravel: error: no display: there is no X11 or Wayland display" "$work/stderr" ||
        fail "no clear 'no display' message"
    grep -q "DISPLAY and WAYLAND_DISPLAY are unset" "$work/stderr" || fail "the message does not say what is unset"
    echo "ok: no display gives exit code 1 and the message"
    exit 0
fi

for tool in Xvfb xdotool xwd; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup installs it)"
done
[ -f data/vika3.ogg ] || fail "data/ is not generated (build the data target)"

# The screenshot's colours, three bytes a pixel from the top row down. The screen's pixels
# are 32 bits with the top byte unused, and ffmpeg reads that byte as alpha; converting to
# plain RGB drops it, so what is compared is what the screen shows.
screen_rgb() {
    ffmpeg -loglevel error -y -i "$work/screen.xwd" -f rawvideo -pix_fmt rgb24 "$work/screen.rgb" ||
        fail "ffmpeg could not read the screenshot"
}

# Number of bytes that are not zero in rows [first, first + count) of the screenshot.
lit_bytes() {
    tail -c +$(($1 * 1024 * 3 + 1)) "$work/screen.rgb" | head -c $(($2 * 1024 * 3)) | tr -d '\000' | wc -c
}

# Full screen at 4:3 on the 1024x768 screen, the 16:9 picture is rows 96 to 671 and the bars
# above and below it must be black. The check waits for a frame of the running demo: its
# colour lift leaves no pixel of the picture black, while the frames before the music are
# black all over.
check_letterbox() {
    for _ in $(seq 40); do
        screen_rgb
        [ "$(lit_bytes 96 1)" -gt 0 ] && [ "$(lit_bytes 671 1)" -gt 0 ] && break
        kill -0 "$demo_pid" 2>/dev/null || fail "the demo ended before its frames were seen"
        sleep 0.25
        xwd -root -silent >"$work/screen.xwd" || fail "xwd could not take a screenshot"
    done
    [ "$(lit_bytes 96 1)" -gt 0 ] && [ "$(lit_bytes 671 1)" -gt 0 ] ||
        fail "no demo frame filling rows 96 to 671 within 10 s (none drawn, or the picture is out of place)"
    local top bottom
    top=$(lit_bytes 0 96)
    bottom=$(lit_bytes 672 96)
    [ "$top" -eq 0 ] && [ "$bottom" -eq 0 ] ||
        fail "the letterbox bars are not black ($top lit bytes above the picture, $bottom below)"
}

start_xvfb 1024x768x24

SDL_AUDIODRIVER=dummy "$program" --no-dialog --aspect 4:3 2>"$work/stderr" &
demo_pid=$!

# Start-up includes a two-second pause before the music; give it time to run frames.
window=""
for _ in $(seq 100); do
    window=$(xdotool search --name "VOXA: Ombravel" 2>/dev/null | tail -n1)
    [ -n "$window" ] && break
    kill -0 "$demo_pid" 2>/dev/null || break
    sleep 0.1
done
[ -n "$window" ] || fail "no demo window appeared"
sleep 5
kill -0 "$demo_pid" 2>/dev/null || fail "the demo ended before Esc was pressed"

xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowfocus "$window" >/dev/null 2>&1

if [ "$mode" = seek ]; then
    # Each press seeks to the start of the next block. The seek lands on whole milliseconds,
    # a fraction before the block starts, so a second press handled before the clock has
    # moved on targets the same block again: press at a human pace, and keep pressing
    # until the demo has ended (at most 80 presses for the 38 blocks).
    for _ in $(seq 80); do
        kill -0 "$demo_pid" 2>/dev/null || break
        xdotool key --clearmodifiers Next
        sleep 0.1
    done
else
    xwd -root -silent >"$work/screen.xwd" || fail "xwd could not take a screenshot"
    size=$(stat -c %s "$work/screen.xwd")
    [ "$size" -gt $((1024 * 768 * 3)) ] || fail "screenshot is empty ($size bytes)"
    check_letterbox
    xdotool key --clearmodifiers Escape
fi
for _ in $(seq 100); do
    kill -0 "$demo_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$demo_pid" 2>/dev/null; then
    fail "the demo did not end within 10 s of the last key"
fi
wait "$demo_pid"
code=$?
demo_pid=""
[ "$code" -eq 0 ] || fail "exit code $code at the end, expected 0"
if [ "$mode" = seek ]; then
    echo "ok: seeking past block 38 ended the demo with exit code 0"
else
    echo "ok: ran, screenshot $size bytes, Esc ended it with exit code 0"
fi
