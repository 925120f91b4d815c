#!/bin/sh
# Sets up, builds and starts trasfo in the current directory.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/setup.sh" run
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$here/build" -j"$(nproc)" --target trasfo >/dev/null
if [ ! -e param.dat ] && [ ! -e PARAM.DAT ]; then
    printf ' 80 \r\n 1.35 \r\n 4.5 \r\n 1.3 \r\n' > param.dat
    echo "Scritto param.dat con i valori predefiniti 80, 1.35, 4.5 e 1.3."
fi
exec "$here/build/trasfo"
