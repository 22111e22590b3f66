# shellcheck shell=bash
# Sourced by the install and package tests: compares a list of installed files (paths under
# the prefix, one a line, on stdin) with install_layout.txt.
check_layout() {
    local expected=$1 actual missing extra
    actual=$(sort -u)
    missing=$(grep -v '^#' "$expected" | sort | comm -23 - <(echo "$actual"))
    extra=$(comm -13 <(grep -v '^#' "$expected" | sort) <(echo "$actual"))
    [[ -z $missing && -z $extra ]] && return 0
    [[ -n $missing ]] && echo "FAIL: not installed:"$'\n'"$missing"
    [[ -n $extra ]] && echo "FAIL: installed but not in the layout:"$'\n'"$extra"
    return 1
}
