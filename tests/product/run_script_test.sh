#!/bin/sh
# run.sh with stand-ins for the package set-up, cmake and the program: it asks for the run set
# only, builds the program alone in build-release/ with the tests and benchmarks off, shows each
# step, writes no param.dat (the build tree's copy of the usual parameters serves), and ends with
# the program's status.
# Usage: run_script_test.sh SOURCE_DIR
set -u
source=$1
. "$(dirname "$0")/checks.sh"

make_work_directory

# A tree of its own, so that nothing is built or written beside the real run.sh.
tree=$work/tree
mkdir -p "$tree/scripts" "$work/bin" "$work/here"
cp "$source/run.sh" "$tree/run.sh"
printf '#!/bin/sh\necho "$@" >"%s/setup-sets"\n' "$work" >"$tree/scripts/setup.sh"
# cmake: records each call; a build prints a progress line and leaves a program that says where
# it runs and ends with status 3.
cat >"$work/bin/cmake" <<EOF2
#!/bin/sh
echo "\$*" >>"$work/cmake-calls"
case \$1 in
    --build)
        echo "[100%] Built target trasfo"
        printf '#!/bin/sh\necho "trasfo in \$(pwd)"\nexit 3\n' >"\$2/trasfo"
        chmod +x "\$2/trasfo"
        ;;
esac
EOF2
chmod +x "$tree/scripts/setup.sh" "$work/bin/cmake"

(cd "$work/here" && PATH="$work/bin:$PATH" sh "$tree/run.sh" >"$work/out" 2>"$work/err")
status=$?

[ "$status" -eq 3 ] || fail "exit status $status, not the program's 3"
[ "$(cat "$work/setup-sets" 2>/dev/null)" = run ] ||
    fail "setup.sh asked for '$(cat "$work/setup-sets" 2>/dev/null)', not the run set alone"
configure=$(grep -e '^-S ' "$work/cmake-calls")
for wanted in "-B $tree/build-release" -DCMAKE_BUILD_TYPE=Release -DTRASFO_TESTS=OFF \
    -DTRASFO_BENCH=OFF; do
    case " $configure " in
        *" $wanted "*) ;;
        *) fail "configured without $wanted: $configure" ;;
    esac
done
grep -q -e "^--build $tree/build-release .*--target trasfo" "$work/cmake-calls" ||
    fail "the program alone is not built in build-release: $(cat "$work/cmake-calls")"

[ -e "$work/here/param.dat" ] && fail "param.dat written into the user's directory"

# The steps in order, the progress, then the program.
awk -v here="$work/here" '
    /^run.sh: preparo la compilazione/ && step == 0 { step = 1 }
    /^run.sh: compilo trasfo/ && step == 1 { step = 2 }
    /^\[100%\] Built target trasfo/ && step == 2 { step = 3 }
    /^run.sh: avvio trasfo in / && step == 3 { step = 4 }
    $0 == "trasfo in " here && step == 4 { step = 5 }
    END { exit step != 5 }' "$work/out" || fail "steps not shown in order:
$(cat "$work/out")"
[ -s "$work/err" ] && fail "something on stderr: $(cat "$work/err")"

# With a param.dat of its own, the directory keeps it and nothing is said about it.
printf ' 70 \r\n' >"$work/here/param.dat"
(cd "$work/here" && PATH="$work/bin:$PATH" sh "$tree/run.sh" >"$work/out" 2>"$work/err")
[ "$(cat "$work/here/param.dat")" = "$(printf ' 70 \r')" ] || fail "an existing param.dat changed"
grep -q "param.dat" "$work/out" && fail "param.dat mentioned though it was there: $(cat "$work/out")"

[ "$failures" -eq 0 ] || exit 1
echo "run.sh: the run set, the program alone in build-release, its steps shown"
