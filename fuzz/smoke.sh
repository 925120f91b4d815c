#!/bin/sh
# The fuzzers' smoke run, for the test command: each fuzzer over the committed corpus, then a
# fixed number of new inputs, about 30 seconds in all. Stops at the first finding and keeps its
# input in build-fuzz/findings/.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/fuzz/build.sh"
# Files made by the fuzzers go to memory where the machine has it there: no disk syncs.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi
findings="$root/build-fuzz/findings"
mkdir -p "$findings"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

smoke() {
    name=$1
    runs=$2
    mkdir -p "$work/$name"
    # New inputs go to the first directory, so the committed corpus stays as it is.
    if ! "$root/build-fuzz/fuzz_$name" -runs="$runs" -artifact_prefix="$findings/$name-" \
        "$work/$name" "$root/fuzz/corpus/$name" >"$work/$name.log" 2>&1; then
        tail -n 40 "$work/$name.log"
        echo "fuzz_$name found a fault; its input is in $findings"
        exit 1
    fi
    echo "fuzz_$name: $(grep '^Done' "$work/$name.log"), no finding"
}

smoke read_number 60000
smoke number_text 15000
smoke design_file 8000
smoke parameter_file 5000
smoke input_decoder 20000
