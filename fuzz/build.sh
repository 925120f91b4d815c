#!/bin/sh
# Builds the fuzzers with clang into build-fuzz/ (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer): the build-fuzz preset of the project.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" run test
compiler=$(command -v clang++ || command -v clang++-14)
# A build-fuzz/ configured for another source tree is configured afresh; what the fuzzers found
# and learnt there stays.
cache="$root/build-fuzz/CMakeCache.txt"
if [ -f "$cache" ] && ! grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$root" "$cache"; then
    rm -rf "$cache" "$root/build-fuzz/CMakeFiles"
fi
cd "$root"
cmake --preset build-fuzz -DCMAKE_CXX_COMPILER="$compiler" \
    -DCMAKE_C_COMPILER="$(dirname "$compiler")/$(basename "$compiler" | sed 's/++//')" >/dev/null
cmake --build --preset build-fuzz -j"$(nproc)" >/dev/null
