#!/bin/sh
# The help document reads well in any 80-column terminal and pager: UTF-8 text, no tabs, no
# trailing blanks, no line wider than 78 columns.
# Usage: help_document_test.sh DOCUMENT
set -u
document=$1
. "$(dirname "$0")/checks.sh"

iconv -f UTF-8 -t UTF-8 <"$document" >/dev/null 2>&1 || fail "not valid UTF-8"
grep -n "$(printf '\t')" "$document" && fail "tabs (shown above)"
grep -n ' $' "$document" && fail "trailing blanks (shown above)"
# One line at a time so that the message names the line; wc -L counts characters in UTF-8.
line_number=0
while IFS= read -r line; do
    line_number=$((line_number + 1))
    width=$(printf '%s' "$line" | LC_ALL=C.UTF-8 wc -L)
    [ "$width" -le 78 ] || fail "line $line_number is $width columns wide"
done <"$document"

[ "$failures" -eq 0 ] || exit 1
echo "help document: $line_number lines, all within 78 columns"
