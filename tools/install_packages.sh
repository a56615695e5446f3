#!/usr/bin/env bash
# Installs the Debian packages named that are not installed yet: the one install step
# of every setup script here, and of the README's first command. Nothing is asked
# when they are all there. As root it installs; otherwise through sudo, when sudo
# runs without a password, or when it may ask for one: a terminal to ask on and a
# user in the group that Debian's and Ubuntu's sudo let in. Where none of that holds,
# or the password is refused, one message names the packages and the command that
# installs them, and the exit status is 1.
#   tools/install_packages.sh PACKAGE...
set -euo pipefail

missing=()
for package in "$@"; do
  [ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)" = installed ] || missing+=("$package")
done
[ ${#missing[@]} -gt 0 ] || exit 0

refuse() {
  {
    echo "These Debian packages are needed and not installed: ${missing[*]}"
    echo "They cannot be installed from here ($1). As root, run:"
    echo "    apt-get update && apt-get install --no-install-recommends ${missing[*]}"
    echo "and then this command again."
  } >&2
  exit 1
}

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || refuse "this is not root, and sudo is not installed"
  if ! sudo -n true 2>/dev/null; then
    # sudo would ask for a password: only where a person can answer it, and only a
    # user whom sudo may let in, so that nobody else is asked in vain.
    { : </dev/tty; } 2>/dev/null || refuse "sudo asks for a password, and there is no terminal to ask on"
    id -nG | tr ' ' '\n' | grep -qxE 'sudo|admin|wheel' || refuse "$(id -un) is not in the sudo group"
    sudo -v || refuse "sudo refused the password"
  fi
  as_root=(sudo)
fi
echo "Installing ${missing[*]}" >&2
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
