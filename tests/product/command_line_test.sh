#!/bin/sh
# The built program answers --help, --version and a bad option by itself, without a terminal:
# its exit status, where the text goes and how it starts, in a UTF-8 and in a POSIX locale.
# Usage: command_line_test.sh TRASFO VERSION
set -u
trasfo=$1
version=$2
. "$(dirname "$0")/checks.sh"

make_work_directory

# ARGUMENTS...: runs trasfo with no terminal and no input, into $work/out and $work/err.
answer() {
    "$trasfo" "$@" </dev/null >"$work/out" 2>"$work/err"
    status=$?
}

# expect WHAT STATUS STREAM FIRST_LINE [ARGUMENTS...]: STREAM (out or err) starts with
# FIRST_LINE and the other stream is empty.
expect() {
    what=$1
    wanted_status=$2
    stream=$3
    first=$4
    shift 4
    answer "$@"
    [ "$status" -eq "$wanted_status" ] || fail "$what: exit status $status, not $wanted_status"
    [ "$(head -n 1 "$work/$stream")" = "$first" ] ||
        fail "$what: $stream starts with '$(head -n 1 "$work/$stream")', not '$first'"
    other=out
    [ "$stream" = out ] && other=err
    [ -s "$work/$other" ] && fail "$what: something on std$other: $(cat "$work/$other")"
}

for locale in C.UTF-8 C; do
    export LC_ALL=$locale
    expect "--help ($locale)" 0 out "Uso: trasfo [OPZIONE]... [NOME]" --help
    expect "-h ($locale)" 0 out "Uso: trasfo [OPZIONE]... [NOME]" -h
    expect "--version ($locale)" 0 out "trasfo $version" --version
    expect "-V ($locale)" 0 out "trasfo $version" -V
    expect "a bad option ($locale)" 2 err \
        'trasfo: opzione sconosciuta: --nessuna; usare "trasfo --help" per l'"'"'aiuto' --nessuna
    expect "a second operand ($locale)" 2 err \
        'trasfo: argomento non previsto: altro.dat; usare "trasfo --help" per l'"'"'aiuto' \
        progetto.dat altro.dat
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "a second operand ($locale): not one line"
done

# The help names the keys, the files, the variables and the manual; in a POSIX locale its
# accented letters are plain ones, never raw UTF-8 bytes.
LC_ALL=C answer --help
for wanted in "Esc" "param.dat" "TRASFO_PIU_MENO" "TRASFO_AUDIO_DEVICE" "ESCDELAY" "PAGER" \
    "man trasfo" "PagGiu'" "TRASFO_OFFICINA" "TRASFO_COLORI" "--classico" "XDG_CONFIG_HOME" \
    "NOME-avvolgimenti.txt" "indice di ingombro"; do
    grep -q -- "$wanted" "$work/out" || fail "--help under LC_ALL=C lacks '$wanted'"
done
LC_ALL=C grep -q '[^ -~]' "$work/out" && fail "--help under LC_ALL=C has bytes outside ASCII"
LC_ALL=C.UTF-8 answer --help
grep -q "PagGiù" "$work/out" || fail "--help under LC_ALL=C.UTF-8 lacks 'PagGiù'"

[ "$failures" -eq 0 ] || exit 1
echo "command line: --help, --version and refusals as expected"
