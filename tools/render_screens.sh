#!/usr/bin/env bash
# Renders the program's screens to PNG with ansilove (8 x 16 CP437 VGA font, CGA
# colours): the intro, the viewer and the closing screen as the program shows them.
#   tools/render_screens.sh [--art] [BUILD_DIR] [OUT_DIR]
# --art draws the two pictures alone, from their bytes, without running the program.
set -euo pipefail

mode=()
if [ "${1:-}" = "--art" ]; then
  mode=(--art)
  shift
fi
build=${1:-build/default}
out=${2:-doc}

"$(dirname "$0")/setup.sh"
cmake --build "$build" --target qvxnfo_screen_shots >/dev/null
dumps=$(mktemp -d)
trap 'rm -rf "$dumps"' EXIT
"$build/tools/qvxnfo_screen_shots" "${mode[@]}" "$dumps"
mkdir -p "$out"
for dump in "$dumps"/*.bin; do
  ansilove -q -t bin -c 80 -o "$out/$(basename "$dump" .bin).png" "$dump"
  echo "$out/$(basename "$dump" .bin).png"
done
