#!/bin/sh
# Builds LAYOUT as level LEVEL into DIR with tolvek-playlevel and has tolvek-bot play it from DIR's
# loose files to its win; the bot proves the win it found by replaying it.
# usage: bot_layout_test.sh PLAYLEVEL GAME BOT PACKAGE LAYOUT LEVEL DIR
set -e
playlevel=$1 game=$2 bot=$3 package=$4 layout=$5 level=$6 dir=$7
rm -rf "$dir"
"$playlevel" --build-only "$layout" --level "$level" --out "$dir" --game "$game"
"$bot" --package "$package" --loose-files "$dir" --out "$dir/replays" "$level"
