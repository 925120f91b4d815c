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

default_parameters=""
if [ ! -e param.dat ] && [ ! -e PARAM.DAT ]; then
    printf ' 80 \r\n 1.35 \r\n 4.5 \r\n 1.3 \r\n' >param.dat
    default_parameters="scritto param.dat con i valori predefiniti 80, 1.35, 4.5 e 1.3 (tasto S per cambiarli)."
    say "$default_parameters"
fi
say "avvio trasfo in $(pwd)"

status=0
"$build/trasfo" || status=$?
# The form covered the line above at once: say it again where it can be read.
[ -z "$default_parameters" ] || say "$default_parameters"
exit "$status"
