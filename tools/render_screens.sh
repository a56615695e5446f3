#!/usr/bin/env bash
# Renders the program's screens to PNG with ansilove (8 x 16 CP437 VGA font, CGA
# colours): the intro, the viewer and the closing screen as the program shows them,
# taken from the machine by the tests' screen dump after Space and Escape.
#   tools/render_screens.sh [--art] [BUILD_DIR] [OUT_DIR]
# --art draws the two pictures alone, from their bytes, without running the program.
# BUILD_DIR is a build with the tests (build/default by default).
set -euo pipefail

mode=program
if [ "${1:-}" = "--art" ]; then
  mode=art
  shift
fi
build=${1:-build/default}
out=${2:-doc}

bash "$(dirname "$0")/install_packages.sh" ansilove
dumps=$(mktemp -d)
trap 'rm -rf "$dumps"' EXIT
if [ $mode = art ]; then
  cmake --build "$build" --target qvxnfo_screen_shots >/dev/null
  "$build/tools/qvxnfo_screen_shots" "$dumps"
else
  cmake --build "$build" --target screen_dump >/dev/null
  dump=$build/tests/e2e/screen_dump
  space=20:39 escape=1b:01
  "$dump" --bin > "$dumps/intro.bin"
  "$dump" --bin $space > "$dumps/viewer.bin"
  "$dump" --bin $space $escape > "$dumps/outro.bin"
fi
mkdir -p "$out"
for dump in "$dumps"/*.bin; do
  ansilove -q -t bin -c 80 -o "$out/$(basename "$dump" .bin).png" "$dump"
  echo "$out/$(basename "$dump" .bin).png"
done
