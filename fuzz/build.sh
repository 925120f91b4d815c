#!/bin/sh
# Builds the fuzzers with clang into build-fuzz/ (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" run test
compiler=$(command -v clang++ || command -v clang++-14)
cmake -S "$root/fuzz" -B "$root/build-fuzz" -DCMAKE_CXX_COMPILER="$compiler" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build-fuzz" -j"$(nproc)" >/dev/null
