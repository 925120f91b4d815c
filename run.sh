#!/bin/sh
# Sets up, builds and starts trasfo in the current directory. The program alone is built, without
# the tests and the benchmarks, in build-release/ beside this script.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$here/build-release

say() {
    printf 'run.sh: %s\n' "$*"
}

"$here/scripts/setup.sh" run

say "preparo la compilazione in $build"
mkdir -p "$build"
if ! cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTRASFO_TESTS=OFF \
    -DTRASFO_BENCH=OFF >"$build/configure.log" 2>&1; then
    cat "$build/configure.log" >&2
    say "la preparazione non è riuscita (vedi sopra)" >&2
    exit 1
fi
say "compilo trasfo"
cmake --build "$build" -j"$(nproc)" --target trasfo

# The build tree holds the usual parameters (share/trasfo/param.dat beside the program), read
# when this directory has no param.dat of its own.
say "avvio trasfo in $(pwd)"
exec "$build/trasfo"
