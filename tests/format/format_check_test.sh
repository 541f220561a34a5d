#!/usr/bin/env bash
# The format check passes a laid-out file and fails, naming it, on one that is not.
# Usage: format_check_test.sh CHECK_SCRIPT WORK_DIR (WORK_DIR inside the repository, so
# the repository's .clang-format applies).
set -euo pipefail
check=$1
work=$2
mkdir -p "$work"
good="$work/Good.cpp"
bad="$work/Bad.cpp"
printf 'int Sum(int a, int b) {\n    return a + b;\n}\n' >"$good"
printf 'int Sum(int a,int b){return a+b;}\n' >"$bad"

"$check" "$good" >/dev/null || { echo "FAIL: a formatted file was refused"; exit 1; }
if output=$("$check" "$good" "$bad" 2>&1); then
    echo "FAIL: a misformatted file passed"
    exit 1
fi
grep -q "Bad.cpp" <<<"$output" || { echo "FAIL: the message does not name the file: $output"; exit 1; }
grep -q "Good.cpp" <<<"$output" && { echo "FAIL: the message names a formatted file: $output"; exit 1; }
echo "PASS"
