#!/bin/sh
# Starts the game under Xvfb, checks its window, sends keys, and checks that it ends cleanly, both on
# Esc at the title and on a close request (SIGTERM) during the game. Xvfb has no window manager, so
# the desktop full screen keeps the window's size there; the script checks that the game survives the
# switch and comes back to a centred 800 x 600 window.
# Usage: xvfb_window_test.sh PATH/TO/tolvek        (exit 77: skipped)
set -u
game="$1"
if [ "${2:-}" != "--inside" ]; then
    for tool in Xvfb xdotool xwininfo; do
        command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
    done
    exec sh "$(dirname "$0")/with_xvfb.sh" 1024x768x24 sh "$0" "$game" --inside
fi

export SDL_VIDEODRIVER=x11
config="${XDG_CONFIG_HOME:-/tmp/tolvek-xvfb-$$}"
mkdir -p "$config/Tolvek"
export XDG_CONFIG_HOME="$config"
log="$config/tolvek.log"
tuning="$(dirname "$game")/Globals.txt"
# Ctrl+S writes the tuning file beside the game: whatever was there before comes back afterwards.
saved_tuning=""
if [ -e "$tuning" ]; then saved_tuning="$config/Globals.txt.saved"; cp "$tuning" "$saved_tuning"; fi
restore_tuning() {
    if [ -n "$saved_tuning" ]; then cp "$saved_tuning" "$tuning"; else rm -f "$tuning"; fi
}
fail() {
    echo "FAIL: $*"
    cat "$log" 2>/dev/null
    [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null
    restore_tuning
    # A game that could not open the display found no X server to test on: with_xvfb.sh tries a new one.
    grep -q "x11 not available" "$log" 2>/dev/null && exit 75
    exit 1
}

# Waits up to $2 seconds for a line of the game's log that matches $1: the wait ends at the line.
wait_for_line() {
    fifo="$config/log.fifo"
    rm -f "$fifo"
    mkfifo "$fifo" || return 1
    tail -n +1 -f "$log" >"$fifo" 2>/dev/null &
    tailer=$!
    timeout "$2" grep -q -m 1 "$1" <"$fifo"
    found=$?
    kill "$tailer" 2>/dev/null
    wait "$tailer" 2>/dev/null
    rm -f "$fifo"
    return $found
}

# Waits for the game's window and gives it the input focus (there is no window manager).
find_window() {
    wid=""
    i=0
    while [ $i -lt 100 ]; do
        wid=$(xdotool search --name '^Tolvek the monkey$' 2>/dev/null | head -n 1)
        [ -n "$wid" ] && break
        kill -0 "$pid" 2>/dev/null || fail "the game ended before its window appeared"
        sleep 0.1
        i=$((i + 1))
    done
    [ -n "$wid" ] || fail "no window captioned 'Tolvek the monkey'"
    # The loading stages run before the first frame; keys sent earlier wait until they end.
    if ! wait_for_line '^Done: ' 15; then
        kill -0 "$pid" 2>/dev/null || fail "the game ended while loading"
        fail "loading did not finish"
    fi
    sleep 0.5
    xdotool windowfocus --sync "$wid" >/dev/null 2>&1 || true
}

# Waits up to 15 s for the game to end and checks its exit status: the wait ends when the game does,
# or a watchdog ends the game.
expect_exit() {
    overdue="$config/overdue"
    rm -f "$overdue"
    (
        trap 'kill "$timer" 2>/dev/null; exit 0' TERM
        sleep 15 &
        timer=$!
        wait "$timer" && touch "$overdue" && kill -9 "$pid"
    ) >/dev/null 2>&1 &
    watchdog=$!
    wait "$pid"
    status=$?
    kill "$watchdog" 2>/dev/null
    [ -e "$overdue" ] && fail "the game did not end after $1"
    [ "$status" -eq 0 ] || fail "exit status $status after $1"
    grep -q 'Sanitizer' "$log" && fail "sanitizer report after $1"
    pid=""
}

# 1. Windowed (from the settings file): caption, a centred 800 x 600 client area, Esc on the title.
printf 'FullScreen=0\r\n' >"$config/Tolvek/TolvekData.cfg"
"$game" >"$log" 2>&1 &
pid=$!
find_window
check_windowed() {
    info=$(xdotool getwindowgeometry "$wid")
    echo "$info" | grep -q 'Geometry: 800x600' || fail "$1: client area is not 800x600: $info"
    echo "$info" | grep -q 'Position: 112,84' || fail "$1: window not centred on 1024x768: $info"
}
check_windowed "at start"
sleep 1
xdotool key --clearmodifiers Escape
# A slow build may still be fading in to the title, where Esc does nothing: once more then.
i=0
while kill -0 "$pid" 2>/dev/null && [ $i -lt 30 ]; do
    sleep 0.1
    i=$((i + 1))
done
kill -0 "$pid" 2>/dev/null && xdotool key --clearmodifiers Escape
expect_exit "Esc on the title"

# 2. Windowed: keys of the window (Ctrl and Enter also act on the title's menu, so the game moves on
# to its intro pages), then a close request during the game.
"$game" >"$log" 2>&1 &
pid=$!
find_window
sleep 1
xdotool key --clearmodifiers ctrl+d
xdotool key --clearmodifiers ctrl+d
# F2 steps the animation speed; Ctrl+S writes the nine tuning lines.
xdotool key --clearmodifiers F2
xdotool key --clearmodifiers ctrl+s
sleep 0.5
grep -q '^PlayerAnimSpeed=0.1010$' "$log" || fail "Ctrl+S did not print the tuning lines"
grep -q '^Gravity= 0.0450' "$tuning" || fail "Ctrl+S did not write $tuning"
restore_tuning
xdotool key --clearmodifiers alt+Return
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "the game ended on Alt+Enter"
xdotool key --clearmodifiers alt+Return
sleep 0.5
check_windowed "back from full screen"
xdotool mousemove --window "$wid" 400 300 click 1
sleep 0.5
kill -TERM "$pid"
expect_exit "a close request during the game"

# 2. Full screen (no settings file): a close request fades out, then the window closes.
rm -f "$config/Tolvek/TolvekData.cfg"
"$game" >"$log" 2>&1 &
pid=$!
find_window
sleep 1
kill -TERM "$pid"
expect_exit "a close request"
[ -e "$config/Tolvek/TolvekData.cfg" ] && fail "closing wrote the settings file"

# 3. Without its package: a player who started the game from a desktop sees the failure in a box
# captioned like the game, saying which file is missing and where it was looked for; OK ends the
# game with status 1.
alone="$config/without-package"
rm -rf "$alone"
mkdir -p "$alone"
cp "$game" "$alone/"
[ -e "$(dirname "$game")/libnqn.so" ] && cp "$(dirname "$game")/libnqn.so" "$alone/"
"$alone/$(basename "$game")" >"$log" 2>&1 &
pid=$!
box=""
i=0
while [ -z "$box" ] && [ $i -lt 100 ]; do
    kill -0 "$pid" 2>/dev/null || fail "the game ended without showing the failure"
    # The box is the game's other top-level window of that caption.
    box=$(xwininfo -root -children | grep '"Tolvek the monkey"' | grep -v ' 800x600+' | awk '{print $1}' | head -n 1)
    sleep 0.1
    i=$((i + 1))
done
[ -n "$box" ] || fail "no message box captioned 'Tolvek the monkey'"
xdotool windowfocus "$box" >/dev/null 2>&1
sleep 0.3
xdotool key Return
i=0
while kill -0 "$pid" 2>/dev/null && [ $i -lt 100 ]; do
    sleep 0.1
    i=$((i + 1))
done
kill -0 "$pid" 2>/dev/null && fail "the game did not end when the box was closed"
wait "$pid"
status=$?
pid=""
[ "$status" -eq 1 ] || fail "exit status $status without the package"
grep -q "File Missing 'Media.Plix'. It was looked for in .*without-package" "$log" ||
    fail "the failure does not say which file is missing and where"
rm -rf "$alone"
echo "PASS"
exit 0
