#!/bin/sh
# The style checks of the test command: clang-format over every C++ file of the tree, then
# clang-tidy (the checks of .clang-tidy) over the product code in src/, from the compilation
# database of a build directory. Fails on the first finding of either.
# Usage: scripts/check_style.sh [BUILD_DIR]   (build/ when none is given)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
format=$(command -v clang-format || command -v clang-format-14)
tidy=$(command -v run-clang-tidy || command -v run-clang-tidy-14)

cd "$root"
find src tests bench fuzz -name '*.cpp' -o -name '*.h' | sort | xargs "$format" --dry-run -Werror
echo "clang-format: every file as .clang-format lays it out"

log=$(mktemp)
trap 'rm -f "$log"' EXIT
# The database holds g++'s options; those clang does not know are left to g++.
if ! "$tidy" -p "$build" -quiet -j "$(nproc)" -extra-arg=-Wno-unknown-warning-option \
    "$root/src/" >"$log" 2>&1; then
    grep -E -A3 'warning:|error:' "$log" || tail -n 40 "$log"
    echo "clang-tidy: findings above"
    exit 1
fi
echo "clang-tidy: no findings in src/"
