#!/bin/sh
# cmake --install puts the program, its help viewer, the help, the usual parameters, the READMEs,
# the licence and the manual pages in place, under a prefix and under a staging DESTDIR, and the installed viewer finds the installed help.
# Usage: install_test.sh CMAKE BUILD_DIR SOURCE_DIR
set -u
cmake=$1
build=$2
source=$3

. "$(dirname "$0")/checks.sh"

make_work_directory

# The installed tree under ROOT: every file, the executables executable, the texts unchanged.
check_tree() {
    what=$1
    root=$2
    for program in bin/trasfo libexec/trasfo/lis; do
        if [ ! -f "$root/$program" ] || [ ! -x "$root/$program" ]; then
            fail "$what: $program missing or not executable"
        fi
    done
    cmp -s "$root/share/trasfo/velcor.dok" "$source/share/velcor.dok" ||
        fail "$what: share/trasfo/velcor.dok missing or not the help document"
    cmp -s "$root/share/trasfo/param.dat" "$source/share/param.dat" ||
        fail "$what: share/trasfo/param.dat missing or not the usual parameters"
    cmp -s "$root/share/doc/trasfo/README.md" "$source/README.md" ||
        fail "$what: share/doc/trasfo/README.md missing or not the README"
    cmp -s "$root/libexec/trasfo/lis" "$source/share/lis" ||
        fail "$what: libexec/trasfo/lis is not the viewer"
    cmp -s "$root/share/doc/trasfo/LEGGIMI.md" "$source/LEGGIMI.md" ||
        fail "$what: share/doc/trasfo/LEGGIMI.md missing or not the Italian README"
    cmp -s "$root/share/doc/trasfo/copyright" "$source/packaging/copyright" ||
        fail "$what: share/doc/trasfo/copyright missing or not the licence"
    for page in share/man/man1/trasfo.1.gz share/man/it/man1/trasfo.1.gz; do
        gzip -t "$root/$page" 2>/dev/null || fail "$what: $page missing or not compressed"
    done
}

# Under a prefix, and the installed viewer then shows the installed help from anywhere.
prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >"$work/log" 2>&1 ||
    fail "install into a prefix failed: $(cat "$work/log")"
check_tree "prefix" "$prefix"
mkdir "$work/elsewhere"
(cd "$work/elsewhere" && LC_ALL=C.UTF-8 PAGER="cat" PATH="$PATH:$prefix/libexec/trasfo" sh -c 'lis velcor.dok') \
    >"$work/shown" 2>"$work/err" || fail "installed viewer failed: $(cat "$work/err")"
cmp -s "$work/shown" "$prefix/share/trasfo/velcor.dok" ||
    fail "installed viewer does not show the installed help"

# Staged under DESTDIR for a prefix that must stay untouched.
staged_prefix=/opt/trasfo-install-test-$$
DESTDIR=$work/stage "$cmake" --install "$build" --prefix "$staged_prefix" >"$work/log" 2>&1 ||
    fail "staged install failed: $(cat "$work/log")"
check_tree "DESTDIR" "$work/stage$staged_prefix"
[ -e "$staged_prefix" ] && fail "staged install wrote into $staged_prefix itself"

[ "$failures" -eq 0 ] || exit 1
echo "install: prefix and DESTDIR layouts complete"
