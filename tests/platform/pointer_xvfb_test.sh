#!/bin/sh
# Runs the pointer test program on an X server of its own (Xvfb, 1280 x 720, so that the full screen
# is letterboxed), with XTEST input through xdotool. Usage: pointer_xvfb_test.sh PROGRAM [ARGS]
# (exit 77: skipped)
command -v xdotool >/dev/null 2>&1 || { echo "SKIP: xdotool is not installed"; exit 77; }
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
exec sh "$(dirname "$0")/with_xvfb.sh" 1280x720x24 "$@"
