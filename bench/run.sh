#!/bin/sh
# Builds the benchmarks in build/ (the optimised build that the test command uses too) and runs
# them: each one five times, reported as mean, median and spread per operation. Arguments go to
# Google Benchmark, for instance --benchmark_filter=key_press.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
"$root/scripts/setup.sh" run test
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target trasfo_bench >/dev/null
echo "On a machine of $(nproc) cores."
"$build/bench/trasfo_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@"
# The bytes the real terminal is sent per key: bench/terminal_bytes/run.sh.
