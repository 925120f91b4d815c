#!/bin/sh
# cpack builds a Debian package named trasfo that holds the installed tree under /usr and
# depends on the curses and ALSA libraries the program needs.
# Usage: package_test.sh CPACK BUILD_DIR
set -u
cpack=$1
build=$2

if ! command -v dpkg-deb >/dev/null 2>&1; then
    echo "dpkg-deb is not available: no package to check"
    exit 77
fi

. "$(dirname "$0")/checks.sh"

make_work_directory

"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/log" 2>&1 || {
    cat "$work/log" >&2
    fail "cpack failed"
    exit 1
}
set -- "$work"/trasfo_*.deb
[ -f "$1" ] || {
    fail "no trasfo_*.deb in $(ls "$work")"
    exit 1
}
package=$1

[ "$(dpkg-deb -f "$package" Package)" = trasfo ] || fail "package name is not trasfo"
section=$(dpkg-deb -f "$package" Section)
case $section in
    electronics | science) ;;
    *) fail "section is '$section'" ;;
esac
dpkg-deb -f "$package" Maintainer | grep -q . || fail "no maintainer"

depends=$(dpkg-deb -f "$package" Depends)
for library in libc6 libstdc++6 libncursesw6 libtinfo6 libasound2; do
    printf '%s\n' "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qx -- "$library" ||
        fail "Depends lacks $library: $depends"
done

dpkg-deb -c "$package" >"$work/contents"
for entry in "-rwxr-xr-x ./usr/bin/trasfo" "-rwxr-xr-x ./usr/libexec/trasfo/lis" \
    "-rw-r--r-- ./usr/share/trasfo/velcor.dok" "-rw-r--r-- ./usr/share/doc/trasfo/README.md"; do
    mode=${entry%% *}
    path=${entry#* }
    awk -v mode="$mode" -v path="$path" '$1 == mode && $6 == path { found = 1 } END { exit !found }' \
        "$work/contents" || fail "package lacks $path with mode $mode"
done

[ "$failures" -eq 0 ] || exit 1
echo "package: $(basename "$package"), Depends: $depends"
