#!/bin/sh
# Runs one fuzzer for as long as one likes: until Ctrl-C, or for the time given to libFuzzer.
# What it learns stays in build-fuzz/corpus/NAME (started from the committed corpus), what it
# finds in build-fuzz/findings/.
#
#     fuzz/run.sh NAME [libFuzzer options]
#     fuzz/run.sh design_file -max_total_time=3600 -jobs=8 -workers=8
#
# NAME is read_number, number_text, design_file or parameter_file.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -eq 0 ] || [ ! -d "$root/fuzz/corpus/$1" ]; then
    echo "usage: fuzz/run.sh read_number|number_text|design_file|parameter_file [options]" >&2
    exit 2
fi
name=$1
shift
"$root/fuzz/build.sh"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi
corpus="$root/build-fuzz/corpus/$name"
findings="$root/build-fuzz/findings"
mkdir -p "$corpus" "$findings"
cd "$root/build-fuzz"
exec "$root/build-fuzz/fuzz_$name" -artifact_prefix="$findings/$name-" "$@" \
    "$corpus" "$root/fuzz/corpus/$name"
