#!/bin/sh
# Builds the Debian package of trasfo into build-release/package: the program alone, optimised and
# stripped, without the tests and the benchmarks. With dpkg-dev installed, its Depends field
# names the library versions the program was built against.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build-release
"$here/scripts/setup.sh" run
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTRASFO_TESTS=OFF -DTRASFO_BENCH=OFF \
    "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$build/package"
