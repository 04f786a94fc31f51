#!/bin/sh
# Runs the pointer test program on an X server of its own (Xvfb, 1280 x 720, so that the full screen
# is letterboxed), with XTEST input through xdotool. Usage: pointer_xvfb_test.sh PROGRAM [ARGS]
# (exit 77: skipped)
for tool in xvfb-run xdotool; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
exec xvfb-run -a -s '-screen 0 1280x720x24' "$@"
