#!/bin/sh
# The manual pages, English and Italian, as the build leaves them: compressed, free of lint
# for mandoc and for groff through man, with the version filled in and the usual sections.
# Usage: manual_test.sh BUILD_DIR VERSION
set -u
build=$1
version=$2
. "$(dirname "$0")/checks.sh"

if ! command -v mandoc >/dev/null 2>&1 && ! command -v man >/dev/null 2>&1; then
    echo "neither mandoc nor man is available: no manual page to check"
    exit 77
fi

make_work_directory

# check_page PAGE SECTION...: PAGE (compressed) reads, lints clean and has every SECTION.
check_page() {
    page=$1
    shift
    if ! gzip -dc "$page" >"$work/trasfo.1" 2>/dev/null; then
        fail "$page: missing or not compressed"
        return
    fi
    if command -v mandoc >/dev/null 2>&1; then
        # Warnings and worse; a style remark names no fault in the page.
        mandoc -T lint -W warning "$work/trasfo.1" >"$work/lint" 2>&1 ||
            fail "$page: mandoc finds faults: $(cat "$work/lint")"
    fi
    if command -v man >/dev/null 2>&1; then
        MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$work/trasfo.1" >"$work/shown" 2>"$work/warnings"
        [ -s "$work/warnings" ] && fail "$page: man warns: $(cat "$work/warnings")"
        grep -q "trasfo $version" "$work/shown" || fail "$page: no 'trasfo $version' in its footer"
    fi
    for section in "$@"; do
        grep -q "^\.SH \"*$section\"*\$" "$work/trasfo.1" || fail "$page: no section $section"
    done
}

check_page "$build/share/man/man1/trasfo.1.gz" NAME SYNOPSIS DESCRIPTION KEYS ENVIRONMENT \
    FILES "EXIT STATUS" TERMINALS NOTES
check_page "$build/share/man/it/man1/trasfo.1.gz" NOME SINTASSI DESCRIZIONE TASTI AMBIENTE \
    FILE "STATO DI USCITA" TERMINALI NOTE

# In plain ASCII an accented vowel reads as the vowel and an apostrophe; the terminals table has
# no blank row between its first and its last.
if command -v man >/dev/null 2>&1; then
    gzip -dc "$build/share/man/it/man1/trasfo.1.gz" >"$work/it.1"
    MANWIDTH=80 LC_ALL=C man -l "$work/it.1" 2>/dev/null | col -b >"$work/ascii"
    grep -q "piu'" "$work/ascii" || fail "Italian page in ASCII: no \"piu'\""
    sed -n '/^ *Terminale[[:space:]]/,/^ *console di Linux/p' "$work/ascii" | grep -q '^ *$' &&
        fail "Italian page: a blank row in the terminals table"
fi

[ "$failures" -eq 0 ] || exit 1
echo "manual: both pages lint clean"
