#!/bin/sh
# Sets up, builds with warnings as errors and runs the whole test suite, then runs it again in
# a build with AddressSanitizer and UndefinedBehaviorSanitizer; between the two, a short run of
# every fuzzer.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/setup.sh" run test
jobs=$(nproc)

run_suite() {
    build=$1
    shift
    cmake -S "$here" -B "$build" "$@" >/dev/null
    cmake --build "$build" -j"$jobs"
    ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 300
}

run_suite "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRASFO_WERROR=ON
"$here/fuzz/smoke.sh"
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_suite "$here/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DTRASFO_SANITIZE=ON -DTRASFO_WERROR=ON
echo "All tests passed."
