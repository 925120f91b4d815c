#!/bin/sh
# Writes a manual page with its table of terminals filled in from the table of a Markdown guide
# (README.md for the English page, LEGGIMI.md for the Italian one), so that the guide holds the
# one copy: each row gives the terminals, then what trasfo does and what to do, the latter left
# out where it is nothing. The page's line ".\" terminals" stands for the rows.
# Usage: terminals_table.sh GUIDE.md PAGE-IN PAGE-OUT
set -eu
guide=$1
page_in=$2
page_out=$3

# The rows of the guide's table headed "| Terminal" (or "| Terminale"), as tbl text blocks.
rows=$(awk '
    # Markdown to roff: code in bold, the minus sign and hyphens in code as \-, quotes as
    # typographic ones, the accented letters of Italian as escapes.
    function roff(text,   before, inner) {
        gsub(/−/, "\\-", text)
        while (match(text, /`[^`]*`/)) {
            before = substr(text, 1, RSTART - 1)
            inner = substr(text, RSTART + 1, RLENGTH - 2)
            gsub(/-/, "\\-", inner)
            text = before "\\fB" inner "\\fP" substr(text, RSTART + RLENGTH)
        }
        while (match(text, /"[^"]*"/))
            text = substr(text, 1, RSTART - 1) "\\(lq" substr(text, RSTART + 1, RLENGTH - 2) "\\(rq" substr(text, RSTART + RLENGTH)
        gsub(/à/, "\\(`a", text); gsub(/è/, "\\(`e", text); gsub(/é/, "\\(\047e", text)
        gsub(/ì/, "\\(`i", text); gsub(/ò/, "\\(`o", text); gsub(/ù/, "\\(`u", text)
        return text
    }
    function trim(text) { gsub(/^[ \t]+|[ \t]+$/, "", text); return text }
    /^\| Terminal/ { inside = 1; next }
    inside && /^\|---/ { next }
    inside && /^\|/ {
        split($0, cell, "|")
        what = trim(cell[5])
        text = trim(cell[4]) (what == "nothing" || what == "nulla" ? "" : "; " what)
        printf "T{\n%s\nT}\tT{\n%s\nT}\n", roff(trim(cell[2])), roff(text)
        found = 1
        next
    }
    inside { exit }
    END { if (!found) exit 1 }' "$guide") || {
    echo "terminals_table.sh: no table of terminals in $guide" >&2
    exit 1
}

rows="$rows" awk '
    $0 == ".\\\" terminals" { print ENVIRON["rows"]; placed = 1; next }
    { print }
    END { if (!placed) exit 1 }' "$page_in" >"$page_out.new" || {
    echo "terminals_table.sh: $page_in has no line .\\\" terminals" >&2
    rm -f "$page_out.new"
    exit 1
}
mv "$page_out.new" "$page_out"
