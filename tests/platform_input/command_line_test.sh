#!/bin/sh
# The game's command line as a player meets it: --help and --version print and exit 0 before any
# window opens; an unknown option prints one line of usage on stderr and exits 2.
# Usage: command_line_test.sh PATH/TO/tolvek
set -u
game="$1"
out=$(mktemp)
err=$(mktemp)
fail() { echo "FAIL: $*"; echo "stdout:"; cat "$out"; echo "stderr:"; cat "$err"; rm -f "$out" "$err"; exit 1; }
# No display at all: these must not need one.
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER

"$game" --help >"$out" 2>"$err"; status=$?
[ $status -eq 0 ] || fail "--help exits $status"
grep -q -- '--windowed' "$out" && grep -q -- '--fullscreen' "$out" && grep -q 'Keys.txt' "$out" || fail "--help text"
[ -s "$err" ] && fail "--help writes to stderr"

"$game" --version >"$out" 2>"$err"; status=$?
[ $status -eq 0 ] || fail "--version exits $status"
grep -qx 'tolvek [0-9][0-9.]*' "$out" || fail "--version text"

for bad in --bogus -x level1 --windowed=1; do
    "$game" $bad >"$out" 2>"$err"; status=$?
    [ $status -eq 2 ] || fail "$bad exits $status"
    [ "$(wc -l <"$err")" -eq 1 ] || fail "$bad: not one line on stderr"
    grep -q "unknown option '$bad'; usage: tolvek" "$err" || fail "$bad: usage line"
    [ -s "$out" ] && fail "$bad writes to stdout"
done
rm -f "$out" "$err"
echo "PASS"
