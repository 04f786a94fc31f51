#!/bin/sh
# Without a display the game must end at once with status 1 and one line that names the cause and the
# fix, whichever way SDL fails to find one. Usage: no_display_test.sh PATH/TO/tolvek
game="$1"
for driver in x11 ""; do
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER="$driver" XDG_RUNTIME_DIR=/tmp \
        timeout 20 "$game" 2>&1 >/dev/null)
    status=$?
    [ "$status" -eq 1 ] || { echo "FAIL: driver '$driver': exit status $status"; echo "$out"; exit 1; }
    echo "$out" | grep -q '^tolvek: no display could be opened (.*xvfb-run' ||
        { echo "FAIL: driver '$driver': no clear message"; echo "$out"; exit 1; }
done
echo PASS
