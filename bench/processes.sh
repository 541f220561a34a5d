#!/bin/sh
# Several patients at once, one process each: runs bench_model's default cycle in 1, 2,
# 4, ... processes side by side (up to the count given, by default the processor count)
# and prints the real-time factor of each process and their mean.
#   bench/processes.sh [build/release/bench/bench_model] [max processes]
set -eu
BENCH=${1:-build/release/bench/bench_model}
MAX=${2:-$(nproc)}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT

run() {
    n=$1
    i=0
    while [ "$i" -lt "$n" ]; do
        "$BENCH" --benchmark_filter='BM_DefaultCycle/path:2' --benchmark_min_time=3 \
            >"$OUT/$n.$i" 2>&1 &
        i=$((i + 1))
    done
    wait
    factors=$(cat "$OUT/$n".* | sed -n 's/.*realtime_factor=\([0-9.]*\).*/\1/p' | tr '\n' ' ')
    echo "$n $factors" | awk '{ s = 0; for (i = 2; i <= NF; ++i) s += $i;
        printf "%3d processes: real-time factor per process %s  mean %.1f\n", $1,
               substr($0, index($0, " ") + 1), s / (NF - 1) }'
}

n=1
while [ "$n" -lt "$MAX" ]; do
    run "$n"
    n=$((n * 2))
done
run "$MAX"
