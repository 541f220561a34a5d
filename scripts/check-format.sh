#!/usr/bin/env bash
# Checks that every C++ file of the project reads as .clang-format lays it out, or only
# the files named. Lists each misformatted file and exits 1; fix with `make format`.
set -euo pipefail
cd "$(dirname "$0")/.."

if (($# > 0)); then
    files=("$@")
else
    mapfile -t files < <(git ls-files -- '*.cpp' '*.h' 2>/dev/null ||
        find src tests bench python web -name '*.cpp' -o -name '*.h')
fi

if ! command -v clang-format >/dev/null; then
    echo "check-format: clang-format is not installed (make deps installs it)" >&2
    exit 1
fi

bad=()
for file in "${files[@]}"; do
    clang-format --dry-run -Werror --style=file "$file" >/dev/null 2>&1 || bad+=("$file")
done

if ((${#bad[@]} > 0)); then
    printf 'check-format: not formatted as .clang-format says: %s\n' "${bad[@]}" >&2
    echo "check-format: run 'make format' to lay them out" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files formatted"
