#!/usr/bin/env bash
# End-to-end runs of the player as a user meets it: window sizes, the aspect default, loop,
# the keys, SIGTERM and SIGINT, the loading bar in the pause, and the timedemo.
#   player.sh PROGRAM readme        1280x1024 screen: the README's example opens a 1280 x 720
#                                   window with the panel, at block 20.
#   player.sh PROGRAM window-size   a window of a size no mode lists; one too large for the
#                                   display and an unlisted full-screen size give code 2.
#   player.sh PROGRAM aspect        windowed without --aspect: a 4:3 window letterboxes the
#                                   16:9 picture, a 16:10 one less, a 16:9 one not at all.
#   player.sh PROGRAM loop          --loop from block 37.7: block 38 passes, block 0 shows.
#   player.sh PROGRAM keys          Space freezes and unfreezes, Right and Left jump a block,
#                                   q ends with code 0.
#   player.sh PROGRAM fullscreen    under a window manager: f to full screen and back.
#   player.sh PROGRAM signals       SIGTERM in the dialog and while loading, SIGINT while
#                                   running: code 0 each time.
#   player.sh PROGRAM pause-bar     the loading bar stands full in the pause before the music.
#   player.sh PROGRAM benchmark     --benchmark prints its table and last line, code 0.
# The panel's first line reads "time: %5.2f ...": its characters 6 to 10 are the demo time,
# each a 4 x 8 cell at columns 5i..5i+3 of the picture's top rows, lit pixels pure white.
# Comparing those cells (not reading them) shows whether the time moves and whether it has
# a tens digit. PLIX_FRAME_DIR, when set, receives the screenshots as PNG.
set -uo pipefail

program=$(realpath "$1")
mode=$2
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

use_leak_suppressions lsan_sdl.supp lsan_gtk.supp
export SDL_AUDIODRIVER=dummy
export NO_AT_BRIDGE=1

for tool in Xvfb xdotool xwd xwininfo ffmpeg python3; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup installs it)"
done
[ -f data/vika3.ogg ] || fail "data/ is not generated (build the data target)"

start() {
    "$program" "$@" </dev/null >"$work/stdout" 2>"$work/stderr" &
    demo_pid=$!
}

alive() {
    kill -0 "$demo_pid" 2>/dev/null
}

# wait_end SECONDS: waits for the program to end; its exit code, or fails after SECONDS.
wait_end() {
    for _ in $(seq $(($1 * 10))); do
        alive || break
        sleep 0.1
    done
    alive && fail "the program did not end within $1 s"
    wait "$demo_pid"
    local code=$?
    demo_pid=""
    return "$code"
}

# find_window NAME-REGEX: the window id, waiting up to 15 s while the program runs. The
# capability checks open a first window of the same title and close it again, so a window
# counts only once it is still the newest of that name half a second later.
find_window() {
    local id="" again=""
    for _ in $(seq 150); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n1)
        if [ -n "$id" ]; then
            sleep 0.5
            again=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n1)
            [ "$again" = "$id" ] && break
            id=""
        fi
        alive || break
        sleep 0.1
    done
    echo "$id"
}

focus() {
    xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus --sync "$1" >/dev/null 2>&1
}

# shot NAME: the screen as $work/NAME.rgb (three bytes a pixel, rows from the top).
shot() {
    # A busy machine now and then makes xwd give up; a second try then works.
    xwd -root -silent >"$work/$1.xwd" 2>"$work/xwd.err" || { sleep 0.5 && xwd -root -silent >"$work/$1.xwd"; } ||
        fail "xwd could not take a screenshot: $(cat "$work/xwd.err")"
    ffmpeg -nostdin -loglevel error -y -i "$work/$1.xwd" -f rawvideo -pix_fmt rgb24 "$work/$1.rgb" ||
        fail "ffmpeg could not read screenshot $1"
    if [ -n "${PLIX_FRAME_DIR:-}" ]; then
        mkdir -p "$PLIX_FRAME_DIR"
        ffmpeg -nostdin -loglevel error -y -i "$work/$1.xwd" "$PLIX_FRAME_DIR/player_$1.png"
    fi
}

# time_cells NAME X Y: the lit masks of the panel's time characters (6 to 10) in screenshot
# NAME, the picture's top-left corner at (X, Y), as "tens units point tenths hundredths".
time_cells() {
    python3 - "$work/$1.rgb" "$screen_width" "$2" "$3" <<'PY'
import sys
path, width, left, top = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
data = open(path, "rb").read()
cells = []
for i in range(6, 11):
    mask = 0
    for row in range(8):
        for column in range(4):
            o = ((top + row) * width + left + 5 * i + column) * 3
            mask = mask << 1 | (data[o:o + 3] == b"\xff\xff\xff")
    cells.append("%08x" % mask)
print(" ".join(cells))
PY
}

# lit_row NAME ROW X0 X1: how many pixels of that row, columns [X0, X1), are not black.
lit_row() {
    python3 - "$work/$1.rgb" "$screen_width" "$2" "$3" "$4" <<'PY'
import sys
path, width, row, x0, x1 = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
data = open(path, "rb").read()
line = data[(row * width + x0) * 3:(row * width + x1) * 3]
print(sum(1 for i in range(0, len(line), 3) if line[i:i + 3] != b"\0\0\0"))
PY
}

# white_row NAME ROW X0 X1: how many pixels of that row, columns [X0, X1), are pure white.
white_row() {
    python3 - "$work/$1.rgb" "$screen_width" "$2" "$3" "$4" <<'PY'
import sys
path, width, row, x0, x1 = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
data = open(path, "rb").read()
line = data[(row * width + x0) * 3:(row * width + x1) * 3]
print(sum(1 for i in range(0, len(line), 3) if line[i:i + 3] == b"\xff\xff\xff"))
PY
}

# wait_time_moving NAME X Y: takes screenshots until the panel's time changes between two
# that both show it (the demo is running); fails after about 20 s.
wait_time_moving() {
    local before now
    shot "$1"
    before=$(time_cells "$1" "$2" "$3")
    local deadline=$((SECONDS + 20))
    while [ "$SECONDS" -lt "$deadline" ]; do
        sleep 0.5
        alive || fail "the demo ended while waiting for its time to move"
        shot "$1"
        now=$(time_cells "$1" "$2" "$3")
        # The units digit is always there once the panel is.
        if [ "$now" != "$before" ] && [ "$(echo "$now" | cut -d' ' -f2)" != 00000000 ] &&
            [ "$(echo "$before" | cut -d' ' -f2)" != 00000000 ]; then
            return 0
        fi
        before=$now
    done
    fail "the panel's time did not move within 20 s"
}

# wait_cell NAME FIELD OP VALUE WHAT: takes screenshots until field FIELD (1 tens, 2 units,
# ...) of the panel's time compares to VALUE (= or !=); fails after about 10 s saying WHAT.
wait_cell() {
    local cell deadline=$((SECONDS + 10))
    while [ "$SECONDS" -lt "$deadline" ]; do
        shot "$1"
        cell=$(time_cells "$1" 0 0 | cut -d' ' -f"$2")
        [ "$cell" "$3" "$4" ] && return 0
        alive || fail "the demo ended: $5"
        sleep 0.25
    done
    fail "$5"
}

# geometry WINDOW: "WIDTHxHEIGHT+X+Y" of the window's client area on the screen.
geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h "+" x "+" y}'
}

case "$mode" in
readme)
    screen_width=1280
    start_xvfb 1280x1024x24
    start --windowed --mode 1280x720 --aspect 16:9 --stats --start 20
    window=$(find_window 'VOXA: Ombravel')
    [ -n "$window" ] || fail "the README's example opened no window on a 1280 x 1024 screen"
    [ "$(geometry "$window")" = "1280x720+0+0" ] || fail "the window is $(geometry "$window"), not 1280x720 at 0,0"
    wait_time_moving readme 0 0
    [ "$(time_cells readme 0 0 | cut -d' ' -f1)" != 00000000 ] || fail "the panel shows no time from block 20 on"
    # The panel's backing: the row below the first line of text is dark across the text.
    [ "$(white_row readme 8 0 90)" -eq 0 ] || fail "the panel has no backing below its first line"
    focus "$window"
    xdotool key --clearmodifiers Escape
    wait_end 10 || fail "exit code $? after Esc, expected 0"
    echo "ok: the README's example runs in a 1280 x 720 window on a 1280 x 1024 screen"
    ;;
window-size)
    screen_width=1024
    start_xvfb 1024x768x24
    start --windowed --size 1000x562 --stats
    window=$(find_window 'VOXA: Ombravel')
    [ -n "$window" ] || fail "a 1000 x 562 window did not open"
    [ "$(geometry "$window")" = "1000x562+0+0" ] || fail "the window is $(geometry "$window"), not 1000x562"
    wait_time_moving size 0 0
    # 1000 x 562 is 16:9 to the pixel: the picture fills the window from its top row to its last.
    [ "$(lit_row size 0 200 1000)" -gt 700 ] || fail "the picture does not reach the window's top row"
    [ "$(lit_row size 561 0 1000)" -gt 900 ] || fail "the picture does not reach the window's last row"
    [ "$(lit_row size 562 0 1000)" -eq 0 ] || fail "something is drawn below the window"
    kill -TERM "$demo_pid"
    wait_end 10 || fail "exit code $? after SIGTERM, expected 0"

    "$program" --windowed --size 1100x700 >"$work/stdout" 2>"$work/stderr"
    code=$?
    [ "$code" -eq 2 ] || fail "a window larger than the display gave code $code, expected 2"
    grep -q "a 1100 x 700 window does not fit the 1024 x 768 display" "$work/stderr" ||
        fail "no message about the window that does not fit"
    "$program" --size 1000x562 >"$work/stdout" 2>"$work/stderr"
    code=$?
    [ "$code" -eq 2 ] || fail "an unlisted full-screen size gave code $code, expected 2"
    grep -q "no listed display mode is 1000 x 562; listed sizes: 1024x768" "$work/stderr" ||
        fail "the full-screen message does not name the sizes there are"
    echo "ok: a window of an unlisted size opens; too large and unlisted full screen give code 2"
    ;;
aspect)
    screen_width=1024
    start_xvfb 1024x768x24
    # WIDTHxHEIGHT, then the first and last rows of the picture inside the window: 4:3 and
    # 16:10 letterbox the 16:9 picture to 75 % and 90 % of the height.
    while read -r size top bottom; do
        start --windowed --size "$size"
        window=$(find_window 'VOXA: Ombravel')
        [ -n "$window" ] || fail "no $size window"
        width=${size%x*}
        height=${size#*x}
        # The letterbox rounds to a row either way: the rows next to the edges decide.
        first=$((top + 1))
        last=$((bottom - 1))
        for _ in $(seq 60); do
            shot aspect
            [ "$(lit_row aspect "$first" 0 "$width")" -gt $((width / 2)) ] && break
            alive || fail "the $size demo ended early"
            sleep 0.25
        done
        [ "$(lit_row aspect "$first" 0 "$width")" -gt $((width / 2)) ] || fail "$size: no picture at row $first"
        [ "$(lit_row aspect "$last" 0 "$width")" -gt $((width / 2)) ] || fail "$size: no picture at row $last"
        if [ "$top" -gt 0 ]; then
            [ "$(lit_row aspect $((top - 2)) 0 "$width")" -eq 0 ] || fail "$size: no black bar above the picture"
            [ "$(lit_row aspect $((bottom + 2)) 0 "$width")" -eq 0 ] || fail "$size: no black bar below the picture"
        fi
        kill -TERM "$demo_pid"
        wait_end 10 || fail "exit code $? after SIGTERM, expected 0"
    done <<'SIZES'
800x600 75 524
800x500 25 474
960x540 0 539
SIZES
    echo "ok: without --aspect a window's picture takes the aspect of its shape"
    ;;
loop)
    screen_width=1024
    start_xvfb 1024x768x24
    start --windowed --mode 640x360 --stats --loop --start 37
    window=$(find_window 'VOXA: Ombravel')
    [ -n "$window" ] || fail "no demo window"
    # Block 37: the time has a tens digit, for the last 7.4 s of the tune, long enough for a
    # screenshot on a busy machine. After block 38 it must have none (block 0 on).
    seen_end=""
    deadline=$((SECONDS + 40))
    while [ "$SECONDS" -lt "$deadline" ]; do
        alive || fail "the demo ended at block 38 despite --loop"
        shot loop
        tens=$(time_cells loop 0 0 | cut -d' ' -f1)
        [ "$tens" != 00000000 ] && seen_end=yes
        [ -n "$seen_end" ] && [ "$tens" = 00000000 ] && [ "$(lit_row loop 2 0 20)" -gt 0 ] && break
        sleep 0.25
    done
    [ -n "$seen_end" ] || fail "the panel never showed block 37"
    [ "$tens" = 00000000 ] || fail "the time did not go back below block 10 within 40 s"
    sleep 2
    alive || fail "the demo ended after going round"
    kill -INT "$demo_pid"
    wait_end 10 || fail "exit code $? after SIGINT, expected 0"
    echo "ok: with --loop block 38 passes and the demo starts again from block 0"
    ;;
keys)
    screen_width=1024
    start_xvfb 1024x768x24
    start --windowed --mode 640x360 --stats --start 20
    window=$(find_window 'VOXA: Ombravel')
    [ -n "$window" ] || fail "no demo window"
    wait_time_moving keys 0 0
    focus "$window"

    # Right jumps to the next block, Left back: the units digit changes, and back.
    shot before
    units=$(time_cells before 0 0 | cut -d' ' -f2)
    xdotool key --clearmodifiers Right
    wait_cell right 2 != "$units" "Right did not jump to the next block"
    xdotool key --clearmodifiers Left
    wait_cell left 2 = "$units" "Left did not jump back to the block before"

    # Space freezes: the time stands (once the frame in flight is shown); Space again: it moves.
    xdotool key --clearmodifiers space
    frozen=""
    shot frozen
    for _ in $(seq 10); do
        sleep 1
        previous=$(time_cells frozen 0 0)
        shot frozen
        if [ "$(time_cells frozen 0 0)" = "$previous" ]; then
            frozen=$previous
            break
        fi
    done
    [ -n "$frozen" ] || fail "Space did not freeze the time"
    sleep 2
    shot frozen
    [ "$(time_cells frozen 0 0)" = "$frozen" ] || fail "the frozen time moved"
    alive || fail "the demo ended after Space"
    xdotool key --clearmodifiers space
    wait_time_moving keys 0 0

    xdotool key --clearmodifiers q
    wait_end 10 || fail "exit code $? after q, expected 0"
    echo "ok: Space freezes and goes on, Right and Left jump a block, q ends with code 0"
    ;;
fullscreen)
    # A window manager that keeps the EWMH full-screen state (and needs no more packages).
    command -v herbstluftwm >/dev/null || fail "herbstluftwm is missing (scripts/setup installs it)"
    command -v xprop >/dev/null || fail "xprop is missing (scripts/setup installs it)"
    screen_width=1024
    start_xvfb 1024x768x24
    herbstluftwm >"$work/wm.log" 2>&1 &
    wm_pid=$!
    trap 'kill "$wm_pid" 2>/dev/null; cleanup' EXIT
    sleep 1
    start --windowed --mode 1024x768
    window=$(find_window 'VOXA: Ombravel')
    [ -n "$window" ] || fail "no demo window"
    sleep 4 # loading and the pause: keys count from the frame loop on
    # The capability checks' first window has the same title and is gone by now: look again.
    window=$(find_window 'VOXA: Ombravel')
    [ -n "$window" ] || fail "no demo window after loading"
    state() { xprop -id "$window" _NET_WM_STATE; }
    state | grep -q FULLSCREEN && fail "the window starts in full screen"
    focus "$window"
    xdotool key --clearmodifiers f
    for _ in $(seq 75); do
        state | grep -q FULLSCREEN && break
        sleep 0.2
    done
    state | grep -q FULLSCREEN || fail "f did not switch to full screen"
    [ "$(geometry "$window")" = "1024x768+0+0" ] || fail "full screen is $(geometry "$window")"
    xdotool key --clearmodifiers f
    for _ in $(seq 75); do
        state | grep -q FULLSCREEN || break
        sleep 0.2
    done
    state | grep -q FULLSCREEN && fail "f again did not go back to the window"
    [ "$(geometry "$window" | cut -d+ -f1)" = "1024x768" ] || fail "the window came back as $(geometry "$window")"
    alive || fail "the demo ended while switching"
    xdotool key --clearmodifiers Escape
    wait_end 10 || fail "exit code $? after Esc, expected 0"
    echo "ok: f switches to full screen and back"
    ;;
signals)
    screen_width=1024
    start_xvfb 1024x768x24
    start
    dialog=$(find_window '^VOXA$')
    [ -n "$dialog" ] || fail "no setup dialog appeared"
    kill -TERM "$demo_pid"
    wait_end 5 || fail "exit code $? after SIGTERM in the dialog, expected 0"
    [ -z "$(xdotool search --name 'VOXA: Ombravel' 2>/dev/null)" ] || fail "a demo window was made"

    start --windowed --mode 640x360
    window=$(find_window 'VOXA: Ombravel')
    [ -n "$window" ] || fail "no demo window"
    kill -TERM "$demo_pid" # loading or the pause, well before the music
    wait_end 10 || fail "exit code $? after SIGTERM while starting, expected 0"

    start --windowed --mode 640x360 --stats
    wait_time_moving signals 0 0
    kill -INT "$demo_pid"
    wait_end 10 || fail "exit code $? after SIGINT while running, expected 0"
    echo "ok: SIGTERM in the dialog and while starting, SIGINT while running: code 0"
    ;;
pause-bar)
    screen_width=1024
    start_xvfb 1024x768x24
    start --windowed --mode 640x360
    window=$(find_window 'VOXA: Ombravel')
    [ -n "$window" ] || fail "no demo window"
    # The 0.1 high bar is rows 162 to 197 of the 360-row picture; full, it is white across.
    full=""
    for _ in $(seq 60); do
        shot pause
        if [ "$(white_row pause 180 0 640)" -eq 640 ]; then
            full=yes
            break
        fi
        [ "$(lit_row pause 5 0 640)" -gt 0 ] && break # the demo runs already
        alive || fail "the demo ended early"
        sleep 0.1
    done
    [ -n "$full" ] || fail "no full loading bar was seen before the demo ran"
    [ "$(lit_row pause 100 0 640)" -eq 0 ] || fail "something besides the bar is on screen in the pause"
    sleep 1
    shot pause2
    [ "$(white_row pause2 180 0 640)" -eq 640 ] || [ "$(lit_row pause2 5 0 640)" -gt 0 ] ||
        fail "the bar went before the demo started"
    kill -TERM "$demo_pid"
    wait_end 10 || fail "exit code $? after SIGTERM, expected 0"
    echo "ok: the loading bar stands full in the pause before the music"
    ;;
benchmark)
    screen_width=1024
    start_xvfb 1024x768x24
    start --benchmark --windowed --mode 640x360 --start 37.85
    wait_end 30 || fail "exit code $? from --benchmark, expected 0"
    out="$work/stdout"
    grep -q "^benchmark: 640x360 windowed at 16:9, blocks 37.85 to 38 on a 60 fps grid of demo time$" "$out" ||
        fail "no header line: $(head -n1 "$out")"
    grep -Eq "^  \[28.75, 38\) +swarm +[0-9]+ +[0-9.]+ +[0-9.]+$" "$out" || fail "no row for the swarm's window"
    grep -Eq "^average [0-9.]+ fps, slowest 1 % of the frames [0-9.]+ fps$" "$out" || fail "no average line"
    last=$(tail -n1 "$out")
    [[ "$last" =~ ^benchmark:\ ([0-9]+)\ frames\ in\ [0-9.]+\ s,\ [0-9.]+\ fps\ average$ ]] ||
        fail "the last line is \"$last\""
    # Blocks 37.85 to 38 are 1.11 s of demo time: 66 or 67 frames of the 60 fps grid.
    frames=${BASH_REMATCH[1]}
    [ "$frames" -ge 66 ] && [ "$frames" -le 67 ] || fail "$frames frames, expected 66 or 67"
    grep -qi "audio\|sound" "$work/stderr" && fail "the timedemo spoke of sound: $(cat "$work/stderr")"
    echo "ok: --benchmark draws the grid's frames and prints the table and the last line"
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
