#!/usr/bin/env bash
# Writes what a set of everyday runs print and store into OUT_DIR, so two builds can be
# compared byte for byte with `diff -r` (a change meant to keep every output, a faster
# kernel say, must leave no difference):
#   scripts/output-fingerprint.sh build/before/src/cli/quorvan-sim /tmp/before
#   scripts/output-fingerprint.sh build/release/src/cli/quorvan-sim /tmp/after
#   diff -r /tmp/before /tmp/after && echo identical
# Seven runs of 20 cycles (the default patient and six scenarios) as table, CSV and JSON
# lines; the step-end valves, the length-dependent activation in all four chambers and
# the shunt, whose laws the scenarios leave aside, as JSON lines; a study, the value
# files of a run and a saved patient, whose date of investigation (the save's clock, 8
# bytes after the version string) is blanked.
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
for run in default lvad dialysis; do
    source=()
    [[ $run == default ]] || source=(--scenario "$run")
    "$sim" "${source[@]}" --valves step-end --cycles 20 --format jsonl >"$out/$run.step-end.jsonl"
done
starling=()
for c in RA RV LA LV; do
    starling+=(--set "$c.FrankStarling=1.5")
done
"$sim" "${starling[@]}" --cycles 20 --format jsonl >"$out/frank-starling.jsonl"
"$sim" "${starling[@]}" --valves step-end --cycles 20 --format jsonl \
    >"$out/frank-starling.step-end.jsonl"
"$sim" --set 'Activate[1]=1' --cycles 20 --format jsonl >"$out/shunt.jsonl"
"$sim" --sweep LV.kChem=1.2e8:1.8e8:3 --sweep Frequency=60,90 --cycles 5 --format csv \
    --jobs 2 >"$out/study.csv"
(cd "$out" && "$sim" --cycles 2 --record values --save patient.ptn >/dev/null)
dd if=/dev/zero of="$out/patient.ptn" bs=1 seek=8 count=8 conv=notrunc status=none
