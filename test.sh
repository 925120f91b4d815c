#!/bin/sh
# Sets up, builds with warnings as errors and runs the whole test suite and the style checks,
# then runs the suite again in a build with AddressSanitizer and UndefinedBehaviorSanitizer;
# between the two, a short run of every fuzzer. The builds are the presets of CMakePresets.json.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/setup.sh" run test
jobs=$(nproc)
cd "$here"

run_suite() {
    preset=$1
    cmake --preset "$preset" -DTRASFO_WERROR=ON >/dev/null
    cmake --build --preset "$preset" -j"$jobs"
    ctest --preset "$preset" -j"$jobs"
}

run_suite build
"$here/scripts/check_style.sh" "$here/build"
"$here/fuzz/smoke.sh"
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_suite build-sanitize
echo "All tests passed."
