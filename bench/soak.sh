#!/bin/sh
# The soak: random keys on the whole program (a million unless told otherwise), first in the
# optimised build, where the peak memory and the time per key of the first and the last ten
# thousand keys tell whether anything grows, then under AddressSanitizer and
# UndefinedBehaviorSanitizer, which stop at the first finding and look for leaks at the end.
#
#     bench/soak.sh [keys [seed]]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/setup.sh" run test

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j"$jobs" --target trasfo_soak >/dev/null
# The sanitizers on an optimised build: the same checks, several times the keys per second.
cmake -S "$root" -B "$root/build-soak" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRASFO_SANITIZE=ON \
    -DTRASFO_TESTS=OFF >/dev/null
cmake --build "$root/build-soak" -j"$jobs" --target trasfo_soak >/dev/null

echo "On a machine of $jobs cores."
echo "== optimised build"
"$root/build/bench/trasfo_soak" "$@"
echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
# A small quarantine, so that the peak memory shows the program and not freed memory held back:
# the main loop itself allocates nothing, so a larger one would fill slowly over the whole run.
ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$root/build-soak/bench/trasfo_soak" "$@"
