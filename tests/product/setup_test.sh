#!/bin/sh
# scripts/setup.sh as a user without root on a machine with nothing installed: each set names
# its own packages in the sudo line, with the Italian explanation and the English one, and fails;
# the run set holds nothing that only the tests need.
# Usage: setup_test.sh SOURCE_DIR
set -u
setup=$1/scripts/setup.sh
. "$(dirname "$0")/checks.sh"

make_work_directory

# Stand-ins: no package is installed, and the user is not root.
mkdir "$work/bin"
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\necho 1000\n' >"$work/bin/id"
chmod +x "$work/bin/dpkg-query" "$work/bin/id"

# SETS...: runs setup.sh, leaving the packages of its sudo line in $work/packages.
ask() {
    PATH="$work/bin:$PATH" sh "$setup" "$@" >"$work/out" 2>"$work/err"
    status=$?
    sed -n 's/^ *sudo apt-get install -y //p' "$work/err" | tr ' ' '\n' | sort >"$work/packages"
}

test_only="libgtest-dev libgmock-dev libbenchmark-dev tmux clang lintian mandoc"
for sets in "" "run" "run test"; do
    # shellcheck disable=SC2086
    ask $sets
    what="setup.sh ${sets:-with no set}"
    [ "$status" -eq 1 ] || fail "$what: exit status $status, not 1"
    grep -q "^Per continuare servono questi pacchetti Debian" "$work/err" ||
        fail "$what: no Italian explanation: $(cat "$work/err")"
    grep -q "^trasfo needs these Debian packages" "$work/err" ||
        fail "$what: no English explanation: $(cat "$work/err")"
    for package in cmake g++ libncurses-dev libasound2-dev less; do
        grep -qx -- "$package" "$work/packages" || fail "$what: does not ask for $package"
    done
    for package in $test_only; do
        if grep -qx -- "$package" "$work/packages"; then
            [ "$sets" = "run test" ] || fail "$what: asks for the test package $package"
        else
            [ "$sets" = "run test" ] && fail "$what: does not ask for $package"
        fi
    done
done

ask run nonsense
[ "$status" -eq 2 ] || fail "an unknown set: exit status $status, not 2"

[ "$failures" -eq 0 ] || exit 1
echo "setup: the run and test sets as asked"
