#!/usr/bin/env bash
# Installs the Debian packages named, as root or else through sudo: the one install
# step of every setup script here. With no names it does nothing.
#   tools/install_packages.sh PACKAGE...
set -euo pipefail
[ $# -gt 0 ] || exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "install_packages.sh: needs root, or sudo, to install: $*" >&2
    exit 1
  fi
  as_root=(sudo)
fi
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@"
