#!/bin/sh
# The rooms of src/ depend one way: a room includes only its own headers and those of the rooms
# below it, and a room's internal headers (ROOM/internal/) stay with the room and its tests (and
# the benchmarks and fuzzers, which look inside on purpose). Reads every #include "..." of the tree; a second, planted tree with one wrong
# include proves that the check sees it.
# Usage: include_direction_test.sh SOURCE_DIR
set -u
source_dir=$1

# Each room and the rooms it may include, bottom first.
rooms='console:
platform:console
design:console
calc:design
form:console design calc
edit:console design calc form
files:console design calc form
workshop:console design calc form
app:console design calc form edit files workshop platform'

allowed_for() {
    printf '%s\n' "$rooms" | sed -n "s/^$1://p"
}

# Prints one line per include that breaks the direction; the tree at $1.
wrong_includes() {
    tree=$1
    for room_dir in "$tree"/src/*/; do
        room=$(basename "$room_dir")
        if ! printf '%s\n' "$rooms" | grep -q "^$room:"; then
            echo "src/$room: a room the check does not know; give it its place in the table"
            continue
        fi
        allowed="$room $(allowed_for "$room")"
        grep -rnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"/]+/' "$room_dir" |
            while IFS= read -r hit; do
                included=$(printf '%s\n' "$hit" | sed -E 's/.*"([^"/]+)\/$/\1/')
                place=$(printf '%s\n' "$hit" | sed -E 's/^(.*:[0-9]+):.*/\1/')
                case " $allowed " in
                    *" $included "*) ;;
                    *) echo "$place: $room includes $included" ;;
                esac
            done
    done
    grep -rnoE --include='*.h' --include='*.cpp' \
        '#[[:space:]]*include[[:space:]]+"[^"/]+/internal/' "$tree/src" "$tree/tests" 2>/dev/null |
        while IFS= read -r hit; do
            owner=$(printf '%s\n' "$hit" | sed -E 's/.*"([^"/]+)\/internal\/$/\1/')
            place=$(printf '%s\n' "$hit" | sed -E 's/^(.*:[0-9]+):.*/\1/')
            case "$place" in
                "$tree/src/$owner/"* | "$tree/tests/$owner/"*) ;;
                *) echo "$place: an internal header of $owner outside $owner" ;;
            esac
        done
}

failures=0
found=$(wrong_includes "$source_dir")
if [ -n "$found" ]; then
    printf '%s\n' "$found" >&2
    echo "FAIL: includes against the direction of the rooms (above)" >&2
    failures=$((failures + 1))
fi

# A planted tree: calc reaching up to the form, and a room test using the platform's insides.
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
mkdir -p "$work/src/calc" "$work/src/form" "$work/tests/calc"
printf '#include "calc/calc.h"\n#include "form/form.h"\n' >"$work/src/calc/calculation.cpp"
printf '#include "calc/calc.h"\n' >"$work/src/form/form.cpp"
printf '#include "platform/internal/tone.h"\n' >"$work/tests/calc/tone_test.cpp"
planted=$(wrong_includes "$work")
printf '%s\n' "$planted" | grep -q 'calc/calculation.cpp:2: calc includes form' ||
    { echo "FAIL: the planted upward include was not seen" >&2; failures=$((failures + 1)); }
printf '%s\n' "$planted" | grep -q 'tests/calc/tone_test.cpp:1: an internal header of platform' ||
    { echo "FAIL: the planted internal include was not seen" >&2; failures=$((failures + 1)); }
[ "$(printf '%s\n' "$planted" | grep -c .)" -eq 2 ] ||
    { echo "FAIL: the planted tree gave other findings: $planted" >&2; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] || exit 1
echo "includes: every room includes only itself and the rooms below it"
