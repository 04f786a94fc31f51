#!/bin/sh
# Starts the game under Xvfb, checks its window, sends keys, and checks that it ends cleanly, both on
# Esc at the title and on a close request (SIGTERM) during the game. Xvfb has no window manager, so
# the game itself covers the display in full screen; the script checks that it does and that it comes
# back to a centred 800 x 600 window. Each step waits for what the next one needs (the game's trace
# lines on stderr, TOLVEK_TRACE: the screen it shows, the input focus, a mouse button; the window's
# geometry; the files it writes), each with a time limit that fails the test saying what was awaited.
# Usage: xvfb_window_test.sh PATH/TO/tolvek        (exit 77: skipped)
set -u
game="$1"
if [ "${2:-}" != "--inside" ]; then
    for tool in Xvfb xdotool xwininfo; do
        command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
    done
    exec sh "$(dirname "$0")/with_xvfb.sh" 1024x768x24 sh "$0" "$game" --inside
fi

export SDL_VIDEODRIVER=x11 TOLVEK_TRACE=1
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

# Waits up to $2 seconds for a line of the game's log that matches $1, from its line $3 on (the
# first by default): the wait ends at the line.
wait_for_line() {
    fifo="$config/log.fifo"
    rm -f "$fifo"
    mkfifo "$fifo" || return 1
    tail -n +"${3:-1}" -f "$log" >"$fifo" 2>/dev/null &
    tailer=$!
    timeout "$2" grep -q -m 1 "$1" <"$fifo"
    found=$?
    kill "$tailer" 2>/dev/null
    wait "$tailer" 2>/dev/null
    rm -f "$fifo"
    return $found
}

# The number of the log's next line, for a wait on what an action makes the game say.
next_line() {
    echo $(($(wc -l <"$log") + 1))
}

# Waits for a line as wait_for_line does (pattern, from line $3), and fails saying what was awaited ($2)
# when it does not come within 15 s or the game ends first.
expect_line() {
    wait_for_line "$1" 15 "${3:-1}" && return 0
    kill -0 "$pid" 2>/dev/null || fail "the game ended while waiting for $2"
    fail "no $2 within 15 s"
}

# Runs the command $2... every tenth of a second until it succeeds, for at most 10 s; then fails saying
# what was awaited ($1).
expect_soon() {
    what="$1"
    shift
    i=0
    until "$@"; do
        [ $i -lt 100 ] || fail "$what did not happen within 10 s"
        kill -0 "$pid" 2>/dev/null || fail "the game ended while waiting until $what"
        sleep 0.1
        i=$((i + 1))
    done
}

geometry_is() {
    info=$(xdotool getwindowgeometry "$wid")
    echo "$info" | grep -q "Position: $1 " && echo "$info" | grep -q "Geometry: $2\$"
}

# Waits for the game's window, its input focus (given here: there is no window manager) and the title.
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
    expect_line '^Done: ' "end of loading"
    expect_soon "the window is mapped" sh -c "xwininfo -id $wid | grep -q 'Map State: IsViewable'"
    timeout 10 xdotool windowfocus --sync "$wid" >/dev/null 2>&1
    expect_soon "the window has the input focus" sh -c "[ \"\$(xdotool getwindowfocus)\" = $wid ]"
    expect_line '^trace: focus gained$' "input focus in the game"
    # The title's menu (gsMenu), after the fade in from the loading picture: Esc and Enter act there.
    expect_line '^trace: screen 1$' "title screen"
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
xdotool key --clearmodifiers Escape
expect_exit "Esc on the title"

# 2. Windowed: keys of the window (held with Ctrl or Alt, they do not act on the title's menu), then a
# close request during the game.
"$game" >"$log" 2>&1 &
pid=$!
find_window
xdotool key --clearmodifiers ctrl+d
xdotool key --clearmodifiers ctrl+d
# F2 steps the animation speed; Ctrl+S writes the nine tuning lines, to the terminal and to the file
# (taken away first, so that only this save can make it).
rm -f "$tuning"
xdotool key --clearmodifiers F2
xdotool key --clearmodifiers ctrl+s
expect_line '^PlayerAnimSpeed=0.1010$' "tuning lines printed by Ctrl+S"
expect_soon "Ctrl+S wrote $tuning" grep -q '^Gravity= 0.0450' "$tuning"
restore_tuning
# Alt+Enter: the game covers the display; once more, and it is back in its window.
xdotool key --clearmodifiers alt+Return
expect_soon "the window covers the display after Alt+Enter" geometry_is 0,0 1024x768
xdotool key --clearmodifiers alt+Return
expect_soon "the window is back at 800 x 600 after Alt+Enter" geometry_is 112,84 800x600
check_windowed "back from full screen"
# A click on the menu starts the game: the close request comes on its first intro page.
from=$(next_line)
xdotool mousemove --window "$wid" 400 300 click 1
expect_line '^trace: mouse button 1$' "the click in the window" "$from"
expect_line '^trace: screen 13$' "first intro page after the click on the menu" "$from"
kill -TERM "$pid"
expect_exit "a close request during the game"
grep -q '^trace: screen 9$' "$log" || fail "the close request did not go through the game's exit screen"

# 3. Full screen (no settings file): a close request fades out, then the window closes.
rm -f "$config/Tolvek/TolvekData.cfg"
"$game" >"$log" 2>&1 &
pid=$!
find_window
kill -TERM "$pid"
expect_exit "a close request"
grep -q '^trace: screen 9$' "$log" || fail "the close request did not go through the game's exit screen"
[ -e "$config/Tolvek/TolvekData.cfg" ] && fail "closing wrote the settings file"

# 4. Without its package: a player who started the game from a desktop sees the failure in a box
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
timeout 10 xdotool windowfocus --sync "$box" >/dev/null 2>&1
expect_soon "the message box has the input focus" sh -c "[ \"\$(xdotool getwindowfocus)\" = $((box)) ]"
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
