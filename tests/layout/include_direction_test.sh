#!/bin/sh
# The rooms of src/ depend one way, and the table below is the one place that says how. Two
# things are checked against it:
# - the includes, followed transitively: every file of a room, and of that room's tests in
#   tests/ROOM, reaches only the headers of its own room and of the rooms its line names;
# - the CMake link lines: a room's targets link only the rooms its line names, and every room
#   whose headers its translation units reach is among the rooms it links, directly or below.
# A room's internal headers (ROOM/internal/) stay with the room and its tests (the benchmarks and
# fuzzers look inside on purpose). Planted trees with one fault of each kind prove that the
# check sees them.
# Usage: include_direction_test.sh SOURCE_DIR
set -u
source_dir=$1

# Each room and the rooms it may see, bottom first. tests/ROOM sees what ROOM sees, the room
# itself and the test support, unless it has a line of its own; the tests of the whole program
# (a line with *) see everything.
rooms='console:
platform:console
design:console
calc:design
form:console design calc
edit:console design calc form
files:console design calc form
workshop:console design calc form
app:console design calc form edit files workshop platform
support:console design calc
tests/calc:calc design console support
tests/allocation:*
tests/app:*
tests/e2e:*
tests/product:*
tests/robustness:*'

# The targets of the build that are not named after a room, and the room each belongs to.
targets='trasfo_test_support:support
trasfo_allocation_counter:support
trasfo_test_session:app
trasfo_key_storm:app'

# Every file of the tree that may be included or may include, one path a line.
tree_files() {
    (cd "$1" && find src tests bench -type f \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null)
}

# Every quoted include of those files: FILE:LINE:NAME.
tree_includes() {
    (cd "$1" && tree_files . | xargs -r grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' |
        sed -E 's/^([^:]*):([0-9]+):.*"([^"]*)".*/\1:\2:\3/')
}

# The link lines of the rooms' CMakeLists.txt and of the room tests: ROOM FILE LINKED-TARGET.
tree_links() {
    tree=$1
    for list in "$tree"/src/*/CMakeLists.txt "$tree"/tests/CMakeLists.txt \
        "$tree"/tests/support/CMakeLists.txt; do
        [ -f "$list" ] || continue
        place=${list#"$tree"/}
        awk -v place="$place" '
            { sub(/#.*/, ""); text = text " " $0 }
            END {
                split(place, part, "/")
                while (match(text, /[A-Za-z_]+\([^)]*\)/)) {
                    call = substr(text, RSTART, RLENGTH)
                    text = substr(text, RSTART + RLENGTH)
                    name = substr(call, 1, index(call, "(") - 1)
                    gsub(/[()]/, " ", call)
                    n = split(call, word, /[[:space:]]+/)
                    first = 0
                    for (i = 1; i <= n; ++i) if (word[i] != "") { word[++first] = word[i] }
                    n = first
                    if (name == "add_library" || name == "add_executable") {
                        room = part[1] == "src" ? part[2] : ""
                        if (part[2] == "support") room = "support"
                        else if (room == "")
                            for (i = 3; i <= n; ++i)
                                if (word[i] ~ /\//) { split(word[i], dir, "/"); room = "tests/" dir[1]; break }
                        owner[word[2]] = room
                    } else if (name == "target_link_libraries") {
                        for (i = 3; i <= n; ++i)
                            if (word[i] ~ /^trasfo_/ && owner[word[2]] != "")
                                print owner[word[2]], place, word[i]
                    } else if (name == "trasfo_room_tests") {
                        libraries = 0
                        for (i = 3; i <= n; ++i) {
                            if (word[i] == "LIBRARIES") libraries = 1
                            else if (word[i] == "SOURCES") libraries = 0
                            else if (libraries && word[i] ~ /^trasfo_/)
                                print "tests/" word[2], place, word[i]
                        }
                        print "tests/" word[2], place, "trasfo_test_support"
                    }
                }
            }' "$list"
    done
}

# Prints one line per finding; the tree at $1, the table of rooms in $2.
wrong_includes() {
    tree=$1
    table=$2
    {
        printf '%s\n' "$table" | sed 's/^/room /'
        printf '%s\n' "$targets" | sed 's/^/target /'
        for room_dir in "$tree"/src/*/ "$tree"/tests/*/; do
            [ -d "$room_dir" ] || continue
            case $room_dir in
                "$tree"/tests/layout/ | "$tree"/tests/support/) continue ;;
                "$tree"/src/*) echo "directory $(basename "$room_dir")" ;;
                *) echo "directory tests/$(basename "$room_dir")" ;;
            esac
        done
        tree_files "$tree" | sed 's/^/file /'
        tree_includes "$tree" | sed 's/^/include /'
        tree_links "$tree" | sed 's/^/link /'
    } | awk '
        function room_of(path, part) {
            split(path, part, "/")
            if (part[1] == "src") return part[2]
            if (part[1] == "tests") return part[2] == "support" ? "support" : "tests/" part[2]
            return part[1]
        }
        function dir_of(path) { sub(/\/[^\/]*$/, "", path); return path }
        function resolve(from, name,   candidate) {
            candidate = dir_of(from) "/" name
            if (candidate in exists) return candidate
            if (("src/" name) in exists) return "src/" name
            if (("tests/" name) in exists) return "tests/" name
            if (name in exists) return name
            return ""
        }
        # The rooms a room may see: its line, or for tests/ROOM that of ROOM with ROOM and the
        # support.
        function sees(room, other,   base) {
            if (other == room) return 1
            if (room in allowed) return allowed[room] == "*" || index(" " allowed[room] " ", " " other " ") > 0
            if (room ~ /^tests\//) {
                base = substr(room, 7)
                return other == base || other == "support" || sees(base, other)
            }
            return 0
        }
        function known(room) {
            return (room in allowed) || (room ~ /^tests\// && (substr(room, 7) in allowed))
        }
        # Whether the rooms linked by room reach other, through the link lines of the rooms below.
        function links_to(room, other, seen,   pair, parts) {
            if (room in seen) return 0
            seen[room] = 1
            for (pair in linked) {
                split(pair, parts, SUBSEP)
                if (parts[1] == room && (parts[2] == other || links_to(parts[2], other, seen))) return 1
            }
            return 0
        }
        $1 == "room" { line = substr($0, 6); split(line, kv, ":"); allowed[kv[1]] = kv[2]; next }
        $1 == "target" { split($2, kv, ":"); target_room[kv[1]] = kv[2]; next }
        $1 == "directory" { directories[$2] = 1; next }
        $1 == "file" { exists[$2] = 1; files[++file_count] = $2; next }
        $1 == "include" {
            line = substr($0, 9)
            split(line, part, ":")
            target = resolve(part[1], part[3])
            if (target != "") { edges[part[1]] = edges[part[1]] " " target; at[part[1], target] = part[2] }
            next
        }
        $1 == "link" {
            library = $4
            room = library in target_room ? target_room[library] : substr(library, 8)
            if (!(room in allowed) && room != "support") next
            if (room != $2) linked[$2, room] = 1
            if (!sees($2, room)) print $3 ": " $2 " links " room
            link_lines[$2] = 1
            next
        }
        END {
            for (directory in directories)
                if (!known(directory)) print directory ": a room the check does not know; give it its place in the table"
            for (f = 1; f <= file_count; ++f) {
                start = files[f]
                own = room_of(start)
                if (!known(own)) continue
                # Breadth first, so that each room is reported by its shortest chain.
                delete via
                delete reported
                queue[1] = start; head = 1; tail = 1; via[start] = ""
                while (head <= tail) {
                    current = queue[head++]
                    n = split(edges[current], next_files, " ")
                    for (i = 1; i <= n; ++i) {
                        reached = next_files[i]
                        if (reached in via) continue
                        via[reached] = current
                        queue[++tail] = reached
                        other = room_of(reached)
                        if (other == own || !known(other) || (other in reported)) continue
                        chain = reached
                        for (step = current; step != start; step = via[step]) chain = step " -> " chain
                        first = step == start && chain ~ / -> / ? substr(chain, 1, index(chain, " ") - 1) : reached
                        place = start ":" at[start, first]
                        if (!sees(own, other)) {
                            print place ": " own " reaches " other " through " chain
                            reported[other] = 1
                        } else if (start ~ /\.cpp$/ && (own in link_lines) && other != "support" &&
                                   !links_to(own, other, no_rooms)) {
                            print place ": " own " reaches " other " through " chain ", which it does not link"
                            reported[other] = 1
                        }
                        delete no_rooms
                    }
                }
            }
        }'
    grep -rnoE --include='*.h' --include='*.cpp' \
        '#[[:space:]]*include[[:space:]]+"[^"/]+/internal/' "$tree/src" "$tree/tests" 2>/dev/null |
        while IFS= read -r hit; do
            owner=$(printf '%s\n' "$hit" | sed -E 's/.*"([^"/]+)\/internal\/$/\1/')
            place=$(printf '%s\n' "$hit" | sed -E 's/^(.*:[0-9]+):.*/\1/')
            case "$place" in
                "$tree/src/$owner/"* | "$tree/tests/$owner/"*) ;;
                *) echo "${place#"$tree"/}: an internal header of $owner outside $owner" ;;
            esac
        done
}

failures=0
fail() {
    echo "FAIL: $1" >&2
    failures=$((failures + 1))
}

found=$(wrong_includes "$source_dir" "$rooms")
if [ -n "$found" ]; then
    printf '%s\n' "$found" >&2
    fail "includes or link lines against the direction of the rooms (above)"
fi

# A planted tree of four rooms, one fault of each kind. Its own table: calc sees the design
# only, not the console below it.
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
planted_rooms='console:
design:console
calc:design
form:console design calc
tests/calc:calc design console support'
mkdir -p "$work/src/console/internal" "$work/src/design" "$work/src/calc" "$work/src/form" \
    "$work/tests/calc"
plant() { printf "$2" >"$work/$1"; }
plant src/console/console.h '#pragma once\n'
plant src/console/internal/file.h '#pragma once\n'
plant src/design/design.h '#include "console/console.h"\n'
plant src/design/design.cpp '#include "design/design.h"\n'
plant src/design/CMakeLists.txt 'add_library(trasfo_design STATIC design.cpp)
target_link_libraries(trasfo_design PUBLIC trasfo_console)\n'
plant src/calc/calc.h '#include "design/design.h"\n'
plant src/calc/calculation.cpp '#include <cmath>\n#include "calc/calc.h"\n'
plant src/calc/CMakeLists.txt 'add_library(trasfo_calc STATIC calculation.cpp)
target_link_libraries(trasfo_calc PUBLIC trasfo_design
    trasfo_form)  # reaching up\n'
plant src/form/form.h '#include "calc/calc.h"\n'
plant src/form/form.cpp '#include "form/form.h"\n#include "console/internal/file.h"\n'
plant src/form/CMakeLists.txt 'add_library(trasfo_form STATIC form.cpp)
target_link_libraries(trasfo_form PUBLIC trasfo_console)\n'
plant tests/calc/display_test.cpp '#include "calc/calc.h"\n#include "form/form.h"\n'
plant tests/CMakeLists.txt 'trasfo_room_tests(calc SOURCES calc/display_test.cpp
    LIBRARIES trasfo_calc)\n'
planted=$(wrong_includes "$work" "$planted_rooms")

# Each planted fault and the finding that must name it: a transitive leak, a link line that
# reaches up, one that leaves out a room the sources reach, a test reaching up, an internal
# header outside its room.
expected='src/calc/calculation.cpp:2: calc reaches console through src/calc/calc.h -> src/design/design.h -> src/console/console.h
src/calc/calc.h:1: calc reaches console through src/design/design.h -> src/console/console.h
src/calc/CMakeLists.txt: calc links form
src/form/form.cpp:1: form reaches calc through src/form/form.h -> src/calc/calc.h, which it does not link
src/form/form.cpp:1: form reaches design through src/form/form.h -> src/calc/calc.h -> src/design/design.h, which it does not link
tests/calc/display_test.cpp:2: tests/calc reaches form through src/form/form.h
src/form/form.cpp:2: an internal header of console outside console'
printf '%s\n' "$expected" | while IFS= read -r finding; do
    printf '%s\n' "$planted" | grep -qxF "$finding" || echo "$finding"
done >"$work/missed"
if [ -s "$work/missed" ]; then
    sed 's/^/  not seen: /' "$work/missed" >&2
    fail "the planted tree's faults were not all seen; it gave: $planted"
fi
others=$(printf '%s\n' "$planted" | grep -vxF "$expected")
[ -z "$others" ] || fail "the planted tree gave other findings: $others"

[ "$failures" -eq 0 ] || exit 1
echo "includes and link lines: every room reaches only itself and the rooms its line names"
