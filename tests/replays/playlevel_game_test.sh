#!/bin/sh
# Builds LAYOUT as level LEVEL into DIR with tolvek-playlevel, starts the game straight into it with DIR
# as its loose-file folder, and prints what the game says until the level plays.
# usage: playlevel_game_test.sh PLAYLEVEL GAME LAYOUT LEVEL DIR
set -e
playlevel=$1 game=$2 layout=$3 level=$4 dir=$5
rm -rf "$dir"
"$playlevel" --build-only "$layout" --level "$level" --out "$dir" --game "$game"
"$game" --windowed --loose-files "$dir" --level "$level" >"$dir/game.out" 2>&1 &
pid=$!
i=0
while [ $i -lt 300 ] && ! grep -q " playing" "$dir/game.out" && kill -0 $pid 2>/dev/null; do
  sleep 0.1
  i=$((i + 1))
done
kill $pid 2>/dev/null || true
wait $pid 2>/dev/null || true
cat "$dir/game.out"
