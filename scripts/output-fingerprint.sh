#!/usr/bin/env bash
# Writes what a set of everyday runs print and store into OUT_DIR, so two builds can be
# compared byte for byte with `diff -r` (a change meant to keep every output, a faster
# kernel say, must leave no difference):
#   scripts/output-fingerprint.sh build/before/src/cli/quorvan-sim /tmp/before
#   scripts/output-fingerprint.sh build/release/src/cli/quorvan-sim /tmp/after
#   diff -r /tmp/before /tmp/after && echo identical
# Seven runs of 20 cycles (the default patient and six scenarios) as table, CSV and JSON
# lines, a study, the value files of a run and a saved patient, whose date of
# investigation (the save's clock, 8 bytes after the version string) is blanked.
set -euo pipefail
sim=$(realpath "$1")
out=$2
rm -rf "$out"
mkdir -p "$out"
runs=(default healthy heart-failure aortic-stenosis mitral-regurgitation lvad dialysis)
for run in "${runs[@]}"; do
    source=()
    [[ $run == default ]] || source=(--scenario "$run")
    for format in table csv jsonl; do
        "$sim" "${source[@]}" --cycles 20 --format "$format" >"$out/$run.$format"
    done
done
"$sim" --sweep LV.kChem=1.2e8:1.8e8:3 --sweep Frequency=60,90 --cycles 5 --format csv \
    --jobs 2 >"$out/study.csv"
(cd "$out" && "$sim" --cycles 2 --record values --save patient.ptn >/dev/null)
dd if=/dev/zero of="$out/patient.ptn" bs=1 seek=8 count=8 conv=notrunc status=none
