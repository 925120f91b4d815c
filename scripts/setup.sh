#!/bin/sh
# Installs the Debian packages of the sets named on the command line (run when none is named):
#   run   what building and running trasfo need
#   test  what the test suite, the benchmarks, the fuzzers and the package checks need on top
# As root it runs apt-get itself; otherwise it prints the line to run and fails.
#
#     scripts/setup.sh            # the run set
#     scripts/setup.sh run test   # everything
set -eu

run_packages="cmake g++ make pkg-config libncurses-dev libasound2-dev less"
test_packages="libgtest-dev libgmock-dev libbenchmark-dev tmux clang libclang-rt-14-dev
clang-format clang-tidy dpkg-dev lintian mandoc valgrind strace"

[ $# -gt 0 ] || set -- run
packages=""
for set_name in "$@"; do
    case $set_name in
        run) packages="$packages $run_packages" ;;
        test) packages="$packages $test_packages" ;;
        *)
            echo "setup.sh: unknown package set '$set_name' (run, test)" >&2
            exit 2
            ;;
    esac
done

missing=""
for package in $packages; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Per continuare servono questi pacchetti Debian; installarli con il comando:" >&2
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
