#!/bin/sh
# The help viewer: CP437 conversion, UTF-8 passed through, the conversion to the locale's
# character set, the installed help when the document is missing here, and the choice of pager.
# Usage: viewer_test.sh BUILT_LIS BUILT_HELP_DOCUMENT
set -u
# Absolute paths: every case runs in a directory of its own.
lis=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
help=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")

. "$(dirname "$0")/checks.sh"

make_work_directory

# What the pager gets is compared byte for byte in a UTF-8 locale, unless a case says otherwise.
export LC_ALL=C.UTF-8

# The viewer looks in the current directory.
fresh_directory() {
    directory=$work/$1
    mkdir -p "$directory"
    printf '%s\n' "$directory"
}

# Runs lis DOCUMENT in DIRECTORY with PAGER=cat, into DIRECTORY/out.
view() {
    (cd "$1" && PAGER="cat" "$lis" "$2" >out 2>err)
}

same_bytes() {
    cmp -s "$1" "$2"
}

# --- An old DOS document: CP437 letters and frames, CR LF lines, an end-of-file mark.
dos=$(fresh_directory dos)
printf '\311\315\315\273\r\n\272 Perch\202 cos\215? \212 pi\227 gi\227, a 80\370 \272\r\n' >"$dos/vecchio.dok"
printf '\310\315\315\274\r\n\032' >>"$dos/vecchio.dok"
cat >"$dos/expected" <<'EOF'
╔══╗
║ Perché così? è più giù, a 80° ║
╚══╝
EOF
view "$dos" vecchio.dok || fail "CP437 document: lis failed: $(cat "$dos/err")"
same_bytes "$dos/out" "$dos/expected" || fail "CP437 document: not converted to UTF-8 text:
$(od -c "$dos/out" | head -n 8)"

# The same bytes under the help's own name in DOS upper case stand in for velcor.dok.
cp "$dos/vecchio.dok" "$dos/VELCOR.DOK"
view "$dos" velcor.dok || fail "VELCOR.DOK: lis failed: $(cat "$dos/err")"
same_bytes "$dos/out" "$dos/expected" || fail "VELCOR.DOK is not the document shown for velcor.dok"

# A less that passes its input on: lis leaves the showing of control characters to less.
mkdir "$work/passing"
printf '#!/bin/sh\nexec cat\n' >"$work/passing/less"
chmod +x "$work/passing/less"

# --- A UTF-8 document passes to less byte for byte, CR LF and all; so does plain ASCII.
for case in utf8 ascii; do
    here=$(fresh_directory "$case")
    if [ "$case" = utf8 ]; then
        printf 'Perch\303\251 \342\225\224\342\225\220\342\225\227\r\nPi\303\271 gi\303\271\n' >"$here/doc.dok"
    else
        printf 'Volt Primario 220\nSpire 1072\n' >"$here/doc.dok"
    fi
    (cd "$here" && PAGER="$work/passing/less" "$lis" doc.dok >out 2>err) ||
        fail "$case document: lis failed: $(cat "$here/err")"
    same_bytes "$here/out" "$here/doc.dok" || fail "$case document: changed on its way to the pager"
done
# Any other pager gets the CR LF line ends as plain line ends.
view "$work/utf8" doc.dok || fail "UTF-8 document under cat: lis failed"
printf 'Perch\303\251 \342\225\224\342\225\220\342\225\227\nPi\303\271 gi\303\271\n' >"$work/utf8/expected"
same_bytes "$work/utf8/out" "$work/utf8/expected" || fail "UTF-8 document under cat: CR LF kept"

# --- Control characters reach a pager other than less visibly, as ^[ for Esc: a document
# cannot set the terminal's title or colours. Tab and line feed stay; so do they under less.
controls=$(fresh_directory controls)
printf 'titolo\033]0;preso\007 colore\033[31m rosso\tfine\001\177 c1\302\233x\n' >"$controls/VELCOR.DOK"
printf 'titolo^[]0;preso^G colore^[[31m rosso\tfine^A^? c1M-^[x\n' >"$controls/expected"
for pager in more cat; do
    mkdir -p "$work/visible-$pager"
    printf '#!/bin/sh\nexec cat\n' >"$work/visible-$pager/$pager"
    chmod +x "$work/visible-$pager/$pager"
    (cd "$controls" && PAGER="$work/visible-$pager/$pager" "$lis" velcor.dok >out 2>err) ||
        fail "controls under $pager: lis failed: $(cat "$controls/err")"
    same_bytes "$controls/out" "$controls/expected" || fail "controls under $pager: not made visible:
$(od -c "$controls/out" | head -n 6)"
done
(cd "$controls" && PAGER="$work/passing/less" "$lis" velcor.dok >out 2>err) ||
    fail "controls under less: lis failed"
same_bytes "$controls/out" "$controls/VELCOR.DOK" || fail "controls under less: changed by lis"

# --- The encoding is decided from the first 64 KiB: a byte that is no UTF-8 after them stays as
# it is, while the same byte within them makes the document code page 437.
sniff=$(fresh_directory sniff)
head -c 70000 /dev/zero | tr '\000' 'a' >"$sniff/late.dok"
printf '\202\n' >>"$sniff/late.dok"
(cd "$sniff" && PAGER="$work/passing/less" "$lis" late.dok >out 2>err) || fail "late byte: lis failed"
same_bytes "$sniff/out" "$sniff/late.dok" || fail "late byte: the document was converted"
printf 'a\202\n' >"$sniff/early.dok"
(cd "$sniff" && PAGER="$work/passing/less" "$lis" early.dok >out 2>err) || fail "early byte: lis failed"
[ "$(cat "$sniff/out")" = "a$(printf '\303\251')" ] || fail "early byte: not taken as code page 437"

# --- A document of a gigabyte of NUL bytes reaches the pager at once, through a pipe: a pager
# that takes ten bytes ends the showing. The timeout only guards against a hang.
giant=$(fresh_directory giant)
truncate -s 1G "$giant/VELCOR.DOK" 2>/dev/null || dd if=/dev/zero of="$giant/VELCOR.DOK" bs=1 count=0 seek=1G 2>/dev/null
(cd "$giant" && PAGER='head -c 10' timeout 120 "$lis" velcor.dok >out 2>err) ||
    fail "giant document: lis failed or hung: $(cat "$giant/err")"
[ "$(cat "$giant/out")" = "^@^@^@^@^@" ] || fail "giant document: not its first bytes, made visible: $(od -c "$giant/out" | head -n 3)"

# --- In a locale whose character set is not UTF-8, the text in that set, transliterated.
# The help itself under LANG=C: a vowel and an apostrophe for an accented one, no byte above 127.
posix=$(fresh_directory posix)
(cd "$posix" && unset LC_ALL && LANG=C PAGER="cat" "$lis" velcor.dok >out 2>err) ||
    fail "LANG=C: lis failed: $(cat "$posix/err")"
grep -q "PagGiu'" "$posix/out" || fail "LANG=C: the help does not read PagGiu'"
LC_ALL=C grep -n '[^ -~]' "$posix/out" | head -n 3 | grep . &&
    fail "LANG=C: bytes above 127 reach the pager (shown above)"
[ "$(wc -l <"$posix/out")" -eq "$(wc -l <"$help")" ] || fail "LANG=C: lines lost in the conversion"

# The old DOS document in ASCII, where frames have no likeness, and in a Latin-1 locale (told by a
# stand-in for locale(1), as such locales are seldom installed), which keeps the accents.
mkdir "$work/latin1"
printf '#!/bin/sh
echo ISO-8859-1
' >"$work/latin1/locale"
chmod +x "$work/latin1/locale"
for case in "C:ASCII" "latin1:Latin-1"; do
    name=${case##*:}
    if [ "${case%%:*}" = C ]; then
        printf "? Perche' cosi'? e' piu' giu', a 80? ?\\n" >"$dos/wanted"
        setting="LANG=C"
    else
        printf '? Perch\351 cos\354? \350 pi\371 gi\371, a 80\260 ?\n' >"$dos/wanted"
        setting="PATH=$work/latin1:$PATH"
    fi
    (cd "$dos" && unset LC_ALL && env "$setting" PAGER="cat" "$lis" vecchio.dok >out 2>err) ||
        fail "CP437 document in $name: lis failed: $(cat "$dos/err")"
    sed -n 2p "$dos/out" >"$dos/second"
    same_bytes "$dos/second" "$dos/wanted" || fail "CP437 document in $name: not its letters:
$(od -c "$dos/second" | head -n 4)"
done

# --- A document that is not here: the installed help, however lis is reached.
empty=$(fresh_directory empty)
view "$empty" velcor.dok || fail "missing document: lis failed: $(cat "$empty/err")"
same_bytes "$empty/out" "$help" || fail "missing document: the installed velcor.dok is not shown"

view "$empty" altro.dok || fail "missing other document: lis failed"
same_bytes "$empty/out" "$help" || fail "missing other document: the installed velcor.dok is not shown"

# As trasfo runs it: "lis velcor.dok" through sh, its directory at the end of PATH.
helpers=$(dirname "$lis")
(cd "$empty" && PAGER="cat" PATH="$PATH:$helpers" sh -c 'lis velcor.dok' >out 2>err) ||
    fail "through PATH: lis failed: $(cat "$empty/err")"
same_bytes "$empty/out" "$help" || fail "through PATH: the installed velcor.dok is not shown"

# Through a symbolic link of the user's own.
mkdir "$work/bin"
ln -s "$lis" "$work/bin/lis"
(cd "$empty" && PAGER="cat" "$work/bin/lis" velcor.dok >out 2>err) ||
    fail "through a link: lis failed: $(cat "$empty/err")"
same_bytes "$empty/out" "$help" || fail "through a link: the installed velcor.dok is not shown"

# Without an installed copy beside it: a message and status 3, nothing on stdout.
mkdir -p "$work/lone/libexec/trasfo"
cp "$lis" "$work/lone/libexec/trasfo/lis"
(cd "$empty" && PAGER="cat" "$work/lone/libexec/trasfo/lis" velcor.dok >out 2>err)
status=$?
[ "$status" -eq 3 ] || fail "no document anywhere: status $status, not 3"
[ -s "$empty/out" ] && fail "no document anywhere: something was shown"
grep -q 'velcor.dok' "$empty/err" || fail "no document anywhere: no message naming the document"

# --- The pager: $PAGER as a shell command line, else less, else more, else cat.
pager=$(fresh_directory pager)
printf 'riga uno\nriga due\n' >"$pager/doc.dok"
(cd "$pager" && PAGER='sed -n 2p' "$lis" doc.dok >out 2>err) || fail "PAGER with arguments: failed"
[ "$(cat "$pager/out")" = "riga due" ] || fail "PAGER with arguments: not run as a command line"

# A pager that cannot be run: a message and status 4, whether it is missing or fails to start.
for missing in nessuno "sh -c 'exit 127'" "sh -c 'exit 126'"; do
    (cd "$pager" && PAGER=$missing "$lis" doc.dok >out 2>err)
    status=$?
    [ "$status" -eq 4 ] || fail "PAGER=$missing: status $status, not 4"
    grep -q 'visualizzatore' "$pager/err" || fail "PAGER=$missing: no message about the pager"
done

# A PATH holding only what lis needs, plus stand-in pagers that say who they are.
tools=$work/tools
mkdir "$tools"
for tool in sh iconv tr mktemp rm cat dirname readlink sort head locale wc sed fold; do
    ln -s "$(command -v "$tool")" "$tools/$tool"
done
# A stand-in pager says who it is, then shows the first line it was given.
stand_in_pager() {
    printf '#!/bin/sh\nprintf "%%s " %s\nhead -n 1\n' "$1" >"$2/$1"
    chmod +x "$2/$1"
}
for pagers in "less more" "more" ""; do
    expected=${pagers%% *}
    [ -n "$expected" ] || expected="cat"
    path=$work/path-${expected}
    mkdir "$path"
    for p in $pagers; do
        stand_in_pager "$p" "$path"
    done
    (cd "$pager" && unset PAGER && PATH="$path:$tools" "$lis" doc.dok >out 2>err) ||
        fail "pagers '$pagers': lis failed: $(cat "$pager/err")"
    case $expected in
        cat) [ "$(cat "$pager/out")" = "$(cat "$pager/doc.dok")" ] ;;
        *) [ "$(cat "$pager/out")" = "$expected riga uno" ] ;;
    esac || fail "pagers '$pagers': $expected was not the one used: $(cat "$pager/out")"
done
(cd "$pager" && PAGER='' PATH="$work/path-more:$tools" "$lis" doc.dok >out 2>err)
[ "$(cat "$pager/out")" = "more riga uno" ] || fail "an empty PAGER is not taken as none"

[ "$failures" -eq 0 ] || exit 1
echo "viewer: all cases passed"
