#!/bin/sh
# Runs a command on an X server of its own: Xvfb picks a free display itself (-displayfd), so tests
# that run side by side, or beside other people's servers, never race for one as xvfb-run -a can.
# Usage: with_xvfb.sh WIDTHxHEIGHTxDEPTH COMMAND [ARGS]        (exit 77: no Xvfb)
screen="$1"
shift
command -v Xvfb >/dev/null 2>&1 || { echo "SKIP: Xvfb is not installed"; exit 77; }
# A server that never answers, or a command that exits 75 because its client could not open the
# display (another session's clean-up can take a fresh server's socket away), is tried again on a new
# server, three times in all.
attempt=1
while :; do
    out=$(mktemp)
    Xvfb -displayfd 1 -screen 0 "$screen" -nolisten tcp >"$out" 2>/dev/null &
    server=$!
    i=0
    while [ ! -s "$out" ] && [ $i -lt 100 ]; do
        kill -0 "$server" 2>/dev/null || break
        sleep 0.1
        i=$((i + 1))
    done
    display=$(head -n 1 "$out")
    rm -f "$out"
    status=75
    if [ -n "$display" ]; then
        # The number comes as soon as the server has its display; wait until it answers a client too.
        i=0
        while ! xwininfo -root -display ":$display" >/dev/null 2>&1 && [ $i -lt 100 ]; do
            kill -0 "$server" 2>/dev/null || break
            sleep 0.1
            i=$((i + 1))
        done
        if xwininfo -root -display ":$display" >/dev/null 2>&1; then
            DISPLAY=":$display" "$@"
            status=$?
        fi
    fi
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    if [ $status -ne 75 ] || [ $attempt -ge 3 ]; then
        break
    fi
    echo "the X server could not be used; trying again on a new one"
    attempt=$((attempt + 1))
done
if [ $status -eq 75 ]; then
    echo "FAIL: no X server could be used"
    exit 1
fi
exit $status
