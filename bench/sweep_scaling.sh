#!/bin/sh
# A study's speed-up on several cores: the same sweep of POINTS points of CYCLES cycles
# each, run with --jobs 1 and with --jobs N (by default the usable cores, as quorvan-sim
# counts them), timed as whole runs; prints the wall times, the speed-up and the
# efficiency per core, and checks that both runs printed the same rows.
#   bench/sweep_scaling.sh [quorvan-sim] [jobs] [points] [cycles]
set -eu
SIM=${1:-build/release/src/cli/quorvan-sim}
JOBS=${2:-}
POINTS=${3:-64}
CYCLES=${4:-20}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT

if [ -z "$JOBS" ]; then
    JOBS=$(nproc)
fi
STUDY="--sweep LV.kChem=1.2e8:1.8e8:$POINTS --cycles $CYCLES --format csv"

seconds() {
    start=$(date +%s.%N)
    "$SIM" $STUDY --jobs "$1" >"$OUT/$1.csv"
    end=$(date +%s.%N)
    awk "BEGIN { print $end - $start }"
}

one=$(seconds 1)
many=$(seconds "$JOBS")
cmp -s "$OUT/1.csv" "$OUT/$JOBS.csv" || { echo "the rows differ between --jobs 1 and --jobs $JOBS" >&2; exit 1; }
awk -v one="$one" -v many="$many" -v jobs="$JOBS" -v points="$POINTS" -v cycles="$CYCLES" 'BEGIN {
    printf "%d points x %d cycles: --jobs 1 %.1f s, --jobs %d %.1f s\n", points, cycles, one, jobs, many
    printf "speed-up %.2f, efficiency per core %.2f\n", one / many, one / many / jobs }'
