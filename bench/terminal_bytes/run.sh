#!/bin/sh
# Builds the terminal-bytes benchmark in build/ (the optimised build of the other benchmarks) and
# runs it: the program on a pseudo-terminal, a fixed script of 1,000 keys, the bytes sent per key
# against the floor. Arguments go to the program: --show=N prints the bytes of the first N keys.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build"
"$root/scripts/setup.sh" run test
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target trasfo_terminal_bytes >/dev/null
echo "On a machine of $(nproc) cores."
"$build/bench/terminal_bytes/trasfo_terminal_bytes" "$@"
