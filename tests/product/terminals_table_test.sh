#!/bin/sh
# The table of terminals is written twice, in the README and in LEGGIMI.md, each in its reader's
# language; the manual pages get theirs from those at build time. All four must tell the same:
# for each terminal, whether only the keypad's + and - step in trasfo or the main keyboard's too,
# and the same notes (Ctrl+M saves, Esc at once, xfce4-terminal's F1, tmux's escape-time, the
# keypad's line feed, PgUp and PgDn). A planted copy with one row changed proves that the
# comparison sees it.
# Usage: terminals_table_test.sh SOURCE_DIR BUILD_DIR
set -u
source_dir=$1
build_dir=$2
. "$(dirname "$0")/checks.sh"

make_work_directory

# The facts of one table, a line per terminal, sorted: NAME RULE NOTE...
# Reads rows on standard input as NAMES<tab>IN-TRASFO<tab>OTHER-CELLS.
facts() {
    awk -F '\t' '
        function note(pattern, name) { if (text ~ pattern) notes = notes " " name }
        {
            names = $1; in_trasfo = $2; text = $2 " " $3
            rule = "?"
            if (in_trasfo ~ /(keypad|tastierino)/) rule = "keypad"
            if (in_trasfo ~ /(main keyboard|tastiera principale)/) rule = "both"
            notes = ""
            note("Ctrl\\+M", "ctrl_m")
            note("Esc (acts at once|agisce subito)", "esc_at_once")
            note("Disable help window shortcut key", "xfce_f1")
            note("escape(\\\\)?-time", "escape_time")
            note("(line feed|a capo)", "line_feed")
            note("(PgUp|PagSu)", "page_keys")
            padded = " " names " "
            gsub(/,/, " ", padded)
            n = 0
            if (padded ~ / xterm /) found[++n] = "xterm"
            if (padded ~ /kitty/) found[++n] = "kitty"
            if (padded ~ /WezTerm/) found[++n] = "WezTerm"
            if (padded ~ / foot /) found[++n] = "foot"
            if (padded ~ /Ghostty/) found[++n] = "Ghostty"
            if (padded ~ /alacritty/) found[++n] = padded ~ /(before|prima)/ ? "alacritty<0.13" : "alacritty>=0.13"
            if (padded ~ /GNOME Terminal/) found[++n] = "GNOME-Terminal"
            if (padded ~ /xfce4-terminal/) found[++n] = "xfce4-terminal"
            if (padded ~ /VTE/) found[++n] = "VTE"
            if (padded ~ /Konsole/) found[++n] = "Konsole"
            if (padded ~ / st /) found[++n] = "st"
            if (padded ~ /urxvt/) found[++n] = "urxvt"
            if (padded ~ /tmux/) found[++n] = "tmux"
            if (padded ~ / screen /) found[++n] = "screen"
            if (padded ~ /Linux/) found[++n] = "Linux-console"
            for (i = 1; i <= n; ++i) print found[i], rule notes
        }' | sort
}

# The rows of the Markdown table headed "| Terminal" or "| Terminale": names, the "In trasfo"
# cell, the "What you do" cell.
markdown_rows() {
    awk '
        /^\| Terminal/ { inside = 1; next }
        inside && /^\|---/ { next }
        inside && /^\|/ {
            n = split($0, cell, "|")
            print cell[2] "\t" cell[4] "\t" cell[5]
            next
        }
        { inside = 0 }' "$1"
}

# The rows of the table (.TS to .TE) of the manual page on standard input: names, the one text
# cell, nothing.
manual_rows() {
    awk '
        /^\.TS/ { inside = 1; format = 1; next }
        /^\.TE/ { inside = 0; next }
        !inside { next }
        format { if ($0 ~ /\.$/) format = 0; next }
        {
            line = $0
            while (line != "") {
                if (block) {
                    if (line ~ /^T\}/) {
                        block = 0
                        line = substr(line, 3)
                        if (line ~ /^\t/) { line = substr(line, 2); continue }
                        emit()
                        line = ""
                    } else {
                        cells[count] = cells[count] " " line
                        line = ""
                    }
                } else if (line ~ /^T\{/) {
                    block = 1; cells[++count] = ""; line = ""
                } else {
                    tab = index(line, "\t")
                    cells[++count] = tab ? substr(line, 1, tab - 1) : line
                    line = tab ? substr(line, tab + 1) : ""
                    if (!tab) emit()
                }
            }
        }
        function emit() {
            print cells[1] "\t" cells[2] "\t"
            count = 0
            delete cells
        }'
}

markdown_rows "$source_dir/README.md" | facts >"$work/README.md"
markdown_rows "$source_dir/LEGGIMI.md" | facts >"$work/LEGGIMI.md"
gzip -dc "$build_dir/share/man/man1/trasfo.1.gz" | manual_rows | facts >"$work/trasfo.1"
gzip -dc "$build_dir/share/man/it/man1/trasfo.1.gz" | manual_rows | facts >"$work/it-trasfo.1"

grep -q '^xterm keypad$' "$work/README.md" && grep -q '^Konsole both$' "$work/README.md" &&
    ! grep -q ' ? ' "$work/README.md" ||
    fail "README.md: the table of terminals was not read: $(cat "$work/README.md")"
for copy in LEGGIMI.md trasfo.1 it-trasfo.1; do
    diff "$work/README.md" "$work/$copy" >"$work/difference" ||
        fail "$copy tells other than README.md about the terminals (< README, > $copy):
$(cat "$work/difference")"
done

# A planted copy of LEGGIMI.md where st has moved to the keypad-only rule.
sed 's/^| Konsole, st |/| Konsole |/; s/^| xterm |/| xterm, st |/' "$source_dir/LEGGIMI.md" \
    >"$work/planted.md"
markdown_rows "$work/planted.md" | facts >"$work/planted"
diff "$work/README.md" "$work/planted" | grep -q '^> st keypad$' ||
    fail "the planted change of st's row was not seen"

[ "$failures" -eq 0 ] || exit 1
echo "terminals: the README, LEGGIMI.md and both manual pages tell the same"
