#!/bin/sh
# Builds the Debian package of trasfo into build-release/package: the program alone, optimised and
# stripped, without the tests and the benchmarks. With dpkg-dev installed, the program has
# Debian's hardening flags (fortified calls, relocations bound and made read-only at start-up)
# and the Depends field names the library versions it was built against. Arguments go to cmake,
# for instance -DTRASFO_PACKAGE_MAINTAINER="Name <address>".
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build-release
"$here/scripts/setup.sh" run

configure() {
    cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTRASFO_TESTS=OFF -DTRASFO_BENCH=OFF \
        "$@" >/dev/null
}
if command -v dpkg-buildflags >/dev/null 2>&1; then
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    configure "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
        "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)" "$@"
else
    configure "$@"
fi
cmake --build "$build" -j"$(nproc)"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$build/package"
