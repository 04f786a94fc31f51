#!/bin/sh
# Installs the build into a temporary prefix the way the README says, checks the layout, the desktop
# entry and the AppStream metainfo, starts the installed game under Xvfb from an unrelated folder
# until its title screen shows, saves the tuning values with Ctrl+S (Ctrl also chooses the menu's
# item, so the game moves on), asks it to close, and checks that
# nothing under the prefix changed and the tuning file went to the settings folder. Then uninstalls.
# Usage: installed_game_test.sh BUILD_DIR SOURCE_DIR APP_ID        (exit 77: skipped)
set -u
build="$1"
source="$2"
app="$3"
if [ "${4:-}" != "--inside" ]; then
    for tool in Xvfb xdotool import compare appstreamcli desktop-file-validate; do
        command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
    done
    exec sh "$source/tests/platform/with_xvfb.sh" 1024x768x24 sh "$0" "$build" "$source" "$app" --inside
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tolvek-install.XXXXXX")
prefix="$work/prefix"
elsewhere="$work/elsewhere"
export XDG_CONFIG_HOME="$work/config"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
unset LD_LIBRARY_PATH
mkdir -p "$elsewhere" "$XDG_CONFIG_HOME"
log="$work/tolvek.log"
pid=""
# cmake --install rewrites the build's install manifest, which a player's own uninstall needs.
manifest="$build/install_manifest.txt"
[ -e "$manifest" ] && cp "$manifest" "$work/manifest.saved"
finish() {
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
    if [ -e "$work/manifest.saved" ]; then cp "$work/manifest.saved" "$manifest"; else rm -f "$manifest"; fi
    chmod -R u+w "$work" 2>/dev/null
    rm -rf "$work"
}
fail() {
    echo "FAIL: $*"
    cat "$log" 2>/dev/null
    # A game that could not open the display found no X server to test on: with_xvfb.sh tries a new one.
    status=1
    grep -q "x11 not available" "$log" 2>/dev/null && status=75
    finish
    exit $status
}

# 1. The layout.
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install failed"; }
for f in bin/tolvek bin/plix lib/tolvek/libnqn.so share/tolvek/Media.Plix share/doc/tolvek/README.md \
         "share/applications/$app.desktop" "share/metainfo/$app.metainfo.xml"; do
    [ -f "$prefix/$f" ] || fail "$f is not installed"
done
for size in 16 24 32 48 64 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$app.png"
    [ -f "$icon" ] || fail "no ${size}x${size} icon"
    [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "the ${size}x${size} icon has another size"
done
appstreamcli validate --no-net --strict "$prefix/share/metainfo/$app.metainfo.xml" >"$work/as.log" 2>&1 ||
    { cat "$work/as.log"; fail "appstreamcli rejects the metainfo"; }
desktop-file-validate "$prefix/share/applications/$app.desktop" || fail "desktop-file-validate rejects the desktop entry"
grep -q "^Icon=$app\$" "$prefix/share/applications/$app.desktop" || fail "the desktop entry names another icon"

# 2. The installed programs from another folder, with the prefix read-only as it would be for a player.
cd "$elsewhere" || fail "no folder to start from"
"$prefix/bin/tolvek" --version | grep -q '^tolvek ' || fail "--version"
"$prefix/bin/plix" check "$prefix/share/tolvek/Media.Plix" >"$work/plix.log" 2>&1 ||
    { cat "$work/plix.log"; fail "the installed plix cannot check the installed package"; }
grep -q 'NQN' "$work/plix.log" && { cat "$work/plix.log"; fail "the installed plix does not find the codec"; }
"$prefix/bin/plix" cat "$prefix/share/tolvek/Media.Plix" Media/UI/TitleScreen.jpg >"$work/title.jpg" || fail "plix cat"
chmod -R a-w "$prefix"
listing() { (cd "$prefix" && find . -printf '%p %s %T@ %m\n' | sort); }
listing >"$work/before.txt"

"$prefix/bin/tolvek" --windowed >"$log" 2>&1 &
pid=$!
wid=""
i=0
while [ $i -lt 150 ]; do
    kill -0 "$pid" 2>/dev/null || fail "the installed game ended while starting"
    [ -z "$wid" ] && wid=$(xdotool search --name '^Tolvek the monkey$' 2>/dev/null | head -n 1)
    grep -q '^Done: ' "$log" 2>/dev/null && [ -n "$wid" ] && break
    sleep 0.1
    i=$((i + 1))
done
[ -n "$wid" ] || fail "no window"
grep -q '^Done: ' "$log" || fail "loading did not finish"
grep -q 'NQN' "$log" && fail "the installed game does not find the codec"
# The title screen once the fade from the loading picture is over: the window shows the title's
# backdrop with the menu over it.
eval "$(xdotool getwindowgeometry --shell "$wid")"
i=0
shown=""
while [ $i -lt 40 ]; do
    import -window root -crop "800x600+$X+$Y" +repage "$work/shot.png" 2>/dev/null
    d=$(compare -metric RMSE "$work/shot.png" "$work/title.jpg" null: 2>&1 | sed 's/.*(\(.*\)).*/\1/')
    if awk "BEGIN { exit !($d < 0.08) }"; then shown=1; break; fi
    sleep 0.25
    i=$((i + 1))
done
[ -n "$shown" ] || fail "the title screen did not show (difference $d)"
xdotool windowfocus --sync "$wid" >/dev/null 2>&1 || true
xdotool key --clearmodifiers ctrl+s
i=0
while [ ! -f "$XDG_CONFIG_HOME/Tolvek/Globals.txt" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
[ -f "$XDG_CONFIG_HOME/Tolvek/Globals.txt" ] || fail "Ctrl+S did not write Globals.txt to the settings folder"
kill -TERM "$pid"
i=0
while kill -0 "$pid" 2>/dev/null && [ $i -lt 150 ]; do sleep 0.1; i=$((i + 1)); done
kill -0 "$pid" 2>/dev/null && fail "the game did not end on a close request"
wait "$pid"
status=$?
pid=""
[ "$status" -eq 0 ] || fail "exit status $status"

listing >"$work/after.txt"
diff "$work/before.txt" "$work/after.txt" || fail "the game changed files under its prefix"
[ -z "$(ls -A "$elsewhere")" ] || fail "the game wrote into the folder it was started from: $(ls -A "$elsewhere")"

# 3. Uninstall leaves nothing of the game's own.
chmod -R u+w "$prefix"
cmake -DMANIFEST="$manifest" -P "$source/cmake/Uninstall.cmake" >/dev/null || fail "uninstall failed"
left=$(find "$prefix" -type f)
[ -z "$left" ] || fail "uninstall left files: $left"
[ -e "$prefix/share/tolvek" ] && fail "uninstall left share/tolvek"
[ -e "$prefix/lib/tolvek" ] && fail "uninstall left lib/tolvek"
[ -e "$prefix/share/doc/tolvek" ] && fail "uninstall left share/doc/tolvek"
finish
echo "PASS"
exit 0
