#!/usr/bin/env bash
# Installs what the screen tool and the renderer cross-check need: Debian's ansilove,
# an independent renderer of CP437 ANSI streams and screen dumps.
set -euo pipefail

if command -v ansilove >/dev/null 2>&1; then
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "tools/setup.sh: run as root to install ansilove" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq ansilove >/dev/null
