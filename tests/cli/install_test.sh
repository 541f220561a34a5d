#!/bin/sh
# `cmake --install` puts the batch runner in bin/ beside the desktop program (where that
# is built) and the shipped lessons in share/quorvan/lessons, and the README's study job
# line runs with what was installed; the Python package is left to `make python` and pip.
#   install_test.sh BUILD_DIR
set -eu
build_dir=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log"; exit 1; }
rm -f "$prefix.log"
[ -x "$prefix/bin/quorvan-sim" ] || { echo "no bin/quorvan-sim"; exit 1; }
PATH="$prefix/bin:$PATH"
version=$(quorvan-sim --version)
if [ -x "$prefix/bin/quorvan" ]; then
    [ "$(quorvan --version)" = "quorvan ${version#quorvan-sim }" ] ||
        { echo "quorvan --version: $(quorvan --version), quorvan-sim: $version"; exit 1; }
fi
for lesson in contractility valve-disease rotary-pump; do
    [ -f "$prefix/share/quorvan/lessons/$lesson.qlesson" ] || { echo "no lesson $lesson"; exit 1; }
done
[ ! -e "$prefix/quorvan" ] || { echo "the Python package went into the prefix"; exit 1; }
cd "$prefix"
SLURM_CPUS_PER_TASK=2 SLURM_ARRAY_TASK_ID=1 SLURM_ARRAY_TASK_COUNT=3
quorvan-sim --sweep LV.kChem=1.0e8:1.64e8:2 --sweep Frequency=60:120:3 --cycles 1 \
    --format csv --jobs "$SLURM_CPUS_PER_TASK" \
    --shard "$SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT" >"shard-$SLURM_ARRAY_TASK_ID.csv"
[ "$(wc -l <"shard-1.csv")" -eq 3 ] || { cat "shard-1.csv"; exit 1; }
echo "installed: $version"
