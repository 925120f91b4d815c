# What the product tests share, sourced by each: counting failures, and a work directory that
# is removed at the end.
failures=0
fail() {
    printf 'FAIL: %s\n' "$*" >&2
    failures=$((failures + 1))
}

make_work_directory() {
    work=$(mktemp -d)
    trap 'rm -rf -- "$work"' EXIT
}
