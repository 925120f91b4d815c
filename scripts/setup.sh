#!/bin/sh
# Installs the Debian packages that building, running and testing trasfo need. As root it runs
# apt-get itself; otherwise it prints the line to run and fails.
set -eu

packages="cmake g++ make pkg-config libgtest-dev libgmock-dev libncurses-dev libasound2-dev
libbenchmark-dev tmux clang libclang-rt-14-dev dpkg-dev less"

missing=""
for package in $packages; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "trasfo needs these Debian packages; please run:" >&2
    echo "    sudo apt-get install -y$missing" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
# shellcheck disable=SC2086
apt-get install -y --no-install-recommends $missing || {
    apt-get update
    apt-get install -y --no-install-recommends $missing
}
