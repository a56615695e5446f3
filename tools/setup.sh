#!/usr/bin/env bash
# Installs what the screen tool and the renderer cross-check need, from Debian:
# ansilove, an independent renderer of CP437 ANSI streams and screen dumps, and
# libpng's headers, through which the cross-check reads ansilove's images.
set -euo pipefail

missing=()
command -v ansilove >/dev/null 2>&1 || missing+=(ansilove)
dpkg -s libpng-dev >/dev/null 2>&1 || missing+=(libpng-dev)
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "tools/setup.sh: needs root to install: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}" >/dev/null
