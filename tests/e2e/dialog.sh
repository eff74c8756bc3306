#!/usr/bin/env bash
# End-to-end runs of the setup dialog and the command line.
#   dialog.sh PROGRAM dialog-run     Xvfb: the dialog appears first (screenshot), Esc leaves
#                                    it up, Enter starts the demo, Esc ends it with code 0.
#   dialog.sh PROGRAM dialog-exit    Xvfb: a click on Exit ends with code 0, no demo window.
#   dialog.sh PROGRAM dialog-keys    Xvfb: four Tabs from the mode list reach Exit (the lists,
#                                    Fullscreen, Loop, Exit); Enter on it ends with code 0.
#   dialog.sh PROGRAM cli-args       no display needed: bad arguments give the usage on
#                                    standard error and code 2; --help gives it on standard
#                                    output and code 0.
#   dialog.sh PROGRAM cli-display    Xvfb: an unlisted --mode gives code 2; options skip the
#                                    dialog; started elsewhere the program finds data/ beside
#                                    itself; a copy far from any data/ shows the missing file
#                                    in a message box and on standard error, and ends with
#                                    code 1 on the box's OK (Return), on SIGTERM and on SIGINT.
# No step waits longer than 30 s; one that would fails, saying what it waited for.
# PLIX_FRAME_DIR, when set, receives the screenshots as PNG (ffmpeg converts them).
set -uo pipefail

program=$(realpath "$1")
mode=$2
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

use_leak_suppressions lsan_sdl.supp lsan_gtk.supp
export SDL_AUDIODRIVER=dummy
# No accessibility bus under Xvfb; without this GTK warns that it cannot reach one.
export NO_AT_BRIDGE=1

# expect_code CODE PATTERN STREAM ARGS...: runs the program with ARGS, checks its exit code
# and that STREAM (stdout or stderr) contains PATTERN. A run longer than 30 s is ended.
expect_code() {
    local want=$1 pattern=$2 stream=$3
    shift 3
    timeout -k 5 30 "$program" "$@" >"$work/stdout" 2>"$work/stderr"
    local code=$?
    [ "$code" -eq 124 ] && [ "$want" -ne 124 ] && fail "'$*' did not end within 30 s"
    [ "$code" -eq "$want" ] || fail "'$*' gave exit code $code, expected $want"
    grep -q -- "$pattern" "$work/$stream" || fail "'$*' does not say \"$pattern\" on $stream"
}

if [ "$mode" = cli-args ]; then
    # Arguments are checked before anything else, so no display is needed.
    unset DISPLAY WAYLAND_DISPLAY
    while IFS='|' read -r args pattern; do
        # shellcheck disable=SC2086
        expect_code 2 "$pattern" stderr $args
        grep -q "^usage: ombravel" "$work/stderr" || fail "'$args' prints no usage"
    done <<'CASES'
--bogus|unknown option --bogus
--mode|--mode needs a value
--mode 1024|--mode takes WIDTHxHEIGHT
--mode 0x600|--mode takes WIDTHxHEIGHT
--mode 800x600x32|--mode takes WIDTHxHEIGHT
--aspect 5:4|--aspect takes 4:3, 16:10 or 16:9
--start soon|--start takes a block number
--start 39|--start takes a block number
--windowed=yes|--windowed takes no value
extra|unexpected argument
CASES
    expect_code 0 "^usage: ombravel" stdout --help
    expect_code 0 "^usage: ombravel" stdout --windowed --help
    [ -s "$work/stderr" ] && fail "--help wrote to standard error"
    echo "ok: bad arguments give code 2 and the usage; --help gives code 0"
    exit 0
fi

for tool in Xvfb xdotool xwd; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup installs it)"
done

start_xvfb 1024x768x24

# find_window NAME-REGEX: the window id, waiting up to 10 s while the program runs.
find_window() {
    local id=""
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n1)
        [ -n "$id" ] && break
        kill -0 "$demo_pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "$id"
}

screenshot() {
    xwd -root -silent >"$work/$1.xwd" || fail "xwd could not take a screenshot"
    local size
    size=$(stat -c %s "$work/$1.xwd")
    [ "$size" -gt $((1024 * 768 * 3)) ] || fail "screenshot $1 is empty ($size bytes)"
    if [ -n "${PLIX_FRAME_DIR:-}" ] && command -v ffmpeg >/dev/null; then
        mkdir -p "$PLIX_FRAME_DIR"
        ffmpeg -loglevel error -y -i "$work/$1.xwd" "$PLIX_FRAME_DIR/e2e_$1.png" || fail "ffmpeg could not convert $1"
    fi
}

# message_box: the id of a window named like the demo that is not the demo's own window
# (SDL's box has no class of its own; xdotool's search does not list it, xwininfo does).
message_box() {
    xwininfo -root -children 2>/dev/null | grep '"VOXA: Ombravel"' | grep -v '("ombravel"' | awk '{print $1}' | tail -n1
}

# find_message_box: message_box, waiting up to 10 s while the program runs.
find_message_box() {
    local id=""
    for _ in $(seq 100); do
        id=$(message_box)
        [ -n "$id" ] && break
        kill -0 "$demo_pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "$id"
}

# wait_end [SECONDS]: the program's exit code, once it has ended (10 s at most).
wait_end() {
    for _ in $(seq $((${1:-10} * 10))); do
        kill -0 "$demo_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$demo_pid" 2>/dev/null && fail "the program did not end within ${1:-10} s"
    wait "$demo_pid"
    local code=$?
    demo_pid=""
    return "$code"
}

start() {
    "$program" "$@" >"$work/stdout" 2>"$work/stderr" &
    demo_pid=$!
}

case "$mode" in
dialog-run)
    start
    dialog=$(find_window '^VOXA$')
    [ -n "$dialog" ] || fail "no setup dialog appeared"
    [ -z "$(xdotool search --name 'VOXA: Ombravel' 2>/dev/null)" ] || fail "a demo window is open before Run"
    screenshot dialog
    xdotool windowactivate --sync "$dialog" >/dev/null 2>&1 || xdotool windowfocus --sync "$dialog"
    xdotool key --clearmodifiers Escape
    sleep 1
    kill -0 "$demo_pid" 2>/dev/null || fail "Esc ended the program from the dialog"
    [ -n "$(xdotool search --onlyvisible --name '^VOXA$' 2>/dev/null)" ] || fail "Esc closed the dialog"
    xdotool key --clearmodifiers Return
    window=$(find_window 'VOXA: Ombravel')
    [ -n "$window" ] || fail "Enter did not start the demo"
    [ -z "$(xdotool search --onlyvisible --name '^VOXA$' 2>/dev/null)" ] || fail "the dialog stays on screen"
    sleep 4
    kill -0 "$demo_pid" 2>/dev/null || fail "the demo ended before Esc was pressed"
    screenshot demo
    xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowfocus "$window" >/dev/null 2>&1
    xdotool key --clearmodifiers Escape
    wait_end || fail "exit code $? after Esc in the demo, expected 0"
    echo "ok: dialog first, Enter ran the demo, Esc ended it with code 0"
    ;;
dialog-exit | dialog-keys)
    start
    dialog=$(find_window '^VOXA$')
    [ -n "$dialog" ] || fail "no setup dialog appeared"
    if [ "$mode" = dialog-exit ]; then
        # Exit sits at (213, 171) of the client area, 51 x 24 pixels.
        xdotool mousemove --window "$dialog" 238 183 click 1
    else
        xdotool windowactivate --sync "$dialog" >/dev/null 2>&1 || xdotool windowfocus --sync "$dialog"
        for _ in 1 2 3 4; do
            xdotool key --clearmodifiers Tab
            sleep 0.2
        done
        xdotool key --clearmodifiers Return
    fi
    for _ in $(seq 50); do
        [ -n "$(xdotool search --name 'VOXA: Ombravel' 2>/dev/null)" ] && fail "a demo window was made after Exit"
        kill -0 "$demo_pid" 2>/dev/null || break
        sleep 0.1
    done
    wait_end || fail "exit code $? after Exit, expected 0"
    [ -s "$work/stderr" ] && fail "Exit printed something on standard error"
    echo "ok: Exit ended with code 0 and no demo window"
    ;;
cli-display)
    # Xvfb has one mode, 1024 x 768.
    expect_code 2 "no listed display mode is 1600 x 1200" stderr --mode 1600x1200
    grep -q "1024x768" "$work/stderr" || fail "the message does not list the sizes there are"

    # From another directory, with options: no dialog, the data/ the build made.
    cd "$work" || fail "no work directory"
    start --windowed --mode 1024x768 --aspect 16:9 --stats --start 3
    window=$(find_window 'VOXA: Ombravel')
    [ -n "$window" ] || fail "the options did not start the demo from another directory"
    [ -z "$(xdotool search --name '^VOXA$' 2>/dev/null)" ] || fail "the dialog was shown despite the options"
    sleep 5
    kill -0 "$demo_pid" 2>/dev/null || fail "the demo ended early"
    screenshot stats
    xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowfocus "$window" >/dev/null 2>&1
    xdotool key --clearmodifiers Escape
    wait_end || fail "exit code $? after Esc, expected 0"

    # A copy of the program with no data/ beside it or above it: the fatal error is shown
    # in a box and written on standard error while the box is up; the box's OK ends the
    # program with code 1, and so do SIGTERM and SIGINT while it is up.
    mkdir -p "$work/far/bin"
    cp "$program" "$work/far/bin/ombravel"
    program="$work/far/bin/ombravel"
    cd "$work/far" || fail "no work directory"
    line="VOXA: Ombravel: error: error opening file: data/"
    for ending in OK TERM INT; do
        start --no-dialog --windowed
        box=$(find_message_box)
        [ -n "$box" ] || fail "no message box appeared for the missing data file"
        grep -q "^$line" "$work/stderr" || fail "standard error does not say \"$line...\" while the box is up"
        if [ "$ending" = OK ]; then
            screenshot box
            xdotool windowfocus --sync "$box" >/dev/null 2>&1 || fail "the message box cannot take the focus"
            xdotool key --clearmodifiers Return
        else
            kill -"$ending" "$demo_pid"
        fi
        wait_end 5
        code=$?
        [ "$code" -eq 1 ] || fail "exit code $code after $ending on the message box, expected 1"
        [ -z "$(message_box)" ] || fail "the message box stays on screen after $ending"
        [ "$(grep -c "^VOXA: Ombravel: error:" "$work/stderr")" -eq 1 ] || fail "the error is not one line"
    done
    echo "ok: unlisted mode gives code 2; options skip the dialog; data/ found from elsewhere;"
    echo "ok: missing data shows a box and one line on standard error; OK, SIGTERM and SIGINT end with code 1"
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
