#!/usr/bin/env bash
# Installs what the screen tool and the renderer cross-check need, from Debian:
# ansilove, an independent renderer of CP437 ANSI streams and screen dumps, and
# libpng's headers, through which the cross-check reads ansilove's images.
set -euo pipefail

missing=()
command -v ansilove >/dev/null 2>&1 || missing+=(ansilove)
dpkg -s libpng-dev >/dev/null 2>&1 || missing+=(libpng-dev)
bash "$(dirname "$0")/install_packages.sh" "${missing[@]}" >/dev/null
