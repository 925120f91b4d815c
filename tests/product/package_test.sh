#!/bin/sh
# cpack builds a Debian package named trasfo, with a Debian revision, that holds the installed
# tree under /usr with its manual pages, copyright file and changelog, depends on the curses and
# ALSA libraries the program needs, and has no error for lintian.
# Usage: package_test.sh CPACK BUILD_DIR VERSION
set -u
cpack=$1
build=$2
version=$3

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
case $(dpkg-deb -f "$package" Version) in
    "$version"-[0-9]*) ;;
    *) fail "version '$(dpkg-deb -f "$package" Version)' is not $version with a Debian revision" ;;
esac
section=$(dpkg-deb -f "$package" Section)
case $section in
    electronics | science) ;;
    *) fail "section is '$section'" ;;
esac
maintainer=$(dpkg-deb -f "$package" Maintainer)
case $maintainer in
    *"<"*@*.*">") ;;
    *) fail "maintainer '$maintainer' is no name with a mail address" ;;
esac

depends=$(dpkg-deb -f "$package" Depends)
for library in libc6 libstdc++6 libncursesw6 libtinfo6 libasound2; do
    printf '%s\n' "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qx -- "$library" ||
        fail "Depends lacks $library: $depends"
done

dpkg-deb -c "$package" >"$work/contents"
for entry in "-rwxr-xr-x ./usr/bin/trasfo" "-rwxr-xr-x ./usr/libexec/trasfo/lis" \
    "-rw-r--r-- ./usr/share/trasfo/velcor.dok" "-rw-r--r-- ./usr/share/trasfo/param.dat" \
    "-rw-r--r-- ./usr/share/doc/trasfo/README.md" \
    "-rw-r--r-- ./usr/share/doc/trasfo/LEGGIMI.md" "-rw-r--r-- ./usr/share/doc/trasfo/copyright" \
    "-rw-r--r-- ./usr/share/doc/trasfo/changelog.Debian.gz" \
    "-rw-r--r-- ./usr/share/man/man1/trasfo.1.gz" "-rw-r--r-- ./usr/share/man/it/man1/trasfo.1.gz"; do
    mode=${entry%% *}
    path=${entry#* }
    awk -v mode="$mode" -v path="$path" '$1 == mode && $6 == path { found = 1 } END { exit !found }' \
        "$work/contents" || fail "package lacks $path with mode $mode"
done

# The files themselves: the changelog names this version, the copyright is machine-readable.
dpkg-deb -x "$package" "$work/root"
gzip -dc "$work/root/usr/share/doc/trasfo/changelog.Debian.gz" 2>/dev/null | head -n 1 |
    grep -q "^trasfo ($(dpkg-deb -f "$package" Version)) " ||
    fail "changelog.Debian.gz does not start with this version"
head -n 1 "$work/root/usr/share/doc/trasfo/copyright" 2>/dev/null |
    grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "copyright is not in the machine-readable format"

if command -v lintian >/dev/null 2>&1; then
    # lintian warns when it runs as root; what it finds goes to stdout.
    lintian --fail-on error "$package" >"$work/lintian" 2>/dev/null ||
        fail "lintian finds errors:
$(cat "$work/lintian")"
else
    echo "lintian is not available: the package is not linted"
fi

[ "$failures" -eq 0 ] || exit 1
echo "package: $(basename "$package"), Depends: $depends"
