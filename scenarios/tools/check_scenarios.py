#!/usr/bin/python3
"""Runs teaching scenarios with quorvan-sim until settled, measures them and checks their
targets.

    check_scenarios.py [--sim PATH] [--dir SCENARIOS] [--work DIR] [--jobs N]
                       [--markdown] [--json FILE] [NAME...]

Each scenario (SCENARIOS/NAME.scenario, every one when no NAME is given) is run from the
built-in patient with its `set:` lines until settled (`settle:` tolerance and limit) and
saved; the saved patient is then run once more for 1 + period cycles with --record, and
the last `period` cycles (the repeating unit) are measured: the indices and exact extremes
from the JSONL report, the flows and pressures from the value files. The quantities are
those of scenarios/README.md. A target `Q OP FACTOR * OTHER` compares with FACTOR times
the same quantity of scenario OTHER, which is measured too. The exit status is 0 when
every target holds, 1 otherwise, 2 on a usage error.
"""

import argparse
import concurrent.futures
import json
import math
import os
import re
import subprocess
import sys

import numpy as np

MMHG_PER_PA = 0.0075  # the runner's and the info bar's factor
ML_PER_M3 = 1e6
LPM_PER_M3S = 60000.0

# Compartments and connections by the model's numbering.
RA, RV, PA, LA, LV, AO, IRP, ORP, RP, DIALYSIS_PUMP = 0, 1, 2, 6, 7, 8, 14, 15, 16, 19
VESSEL_COUNT = 14  # the heart chambers and vessels: compartments 0..13
VALVES = {"Tricuspid": 0, "Pulmonary": 1, "Mitral": 6, "Aortic": 7}
F_LV_AO, F_AO_SAA, F_AO_HAA, F_ORP_AO, F_SAA_DIALYSIS = 7, 8, 12, 16, 23
DRIFT_BEATS = 300
COMPARTMENTS = ["RA", "RV", "Pa", "Paa", "Pc", "PV", "LA", "LV", "Ao", "Saa", "Sc", "Sv", "Haa",
                "Hv"]


class Scenario:
    def __init__(self, path):
        self.path = path
        self.name = None
        self.title = None
        self.text = None
        self.sets = []
        self.tol = 1e-6
        self.limit = 1000
        self.targets = []  # (quantity, op, value or factor, other scenario or None)
        self._read()

    def _read(self):
        fields = []
        with open(self.path, encoding="utf-8") as f:
            for raw in f:
                line = raw.rstrip("\r\n")
                if line.startswith("#") or not line.strip():
                    continue
                if line.startswith(" "):
                    if not fields:
                        raise ValueError(f"{self.path}: continuation line before any field")
                    key, value = fields[-1]
                    fields[-1] = (key, value + " " + line.strip())
                    continue
                key, sep, value = line.partition(":")
                if not sep:
                    raise ValueError(f"{self.path}: not a 'key: value' line: {line!r}")
                fields.append((key.strip(), value.strip()))
        for key, value in fields:
            if key == "name":
                self.name = value
            elif key == "title":
                self.title = value
            elif key == "text":
                self.text = value
            elif key == "set":
                if "=" not in value:
                    raise ValueError(f"{self.path}: set needs NAME=VALUE: {value!r}")
                self.sets.append(value)
            elif key == "settle":
                tol, limit = value.split()
                self.tol, self.limit = float(tol), int(limit)
            elif key == "target":
                self.targets.append(parse_target(value, self.path))
            elif key == "graphs":
                pass  # the graph windows the program opens it with
            else:
                raise ValueError(f"{self.path}: unknown field {key!r}")
        for key in ("name", "title", "text"):
            if getattr(self, key) is None:
                raise ValueError(f"{self.path}: no {key}")


TARGET = re.compile(r"^(\S+)\s+(>=|<=)\s+(\S+)(?:\s*\*\s*(\S+))?$")


def parse_target(text, path):
    m = TARGET.match(text)
    if not m:
        raise ValueError(f"{path}: a target is 'QUANTITY >=|<= VALUE [* SCENARIO]': {text!r}")
    quantity, op, number, other = m.groups()
    return quantity, op, float(number), other


def run(cmd, allowed=(0,)):
    result = subprocess.run(cmd, capture_output=True, text=True)
    if result.returncode not in allowed:
        raise RuntimeError(
            f"{' '.join(cmd)}: status {result.returncode}: {result.stderr.strip()}")
    return result.stdout


def read_values(path):
    """A value file's rows (its header line, the column names, left out)."""
    return np.loadtxt(path, delimiter=";", skiprows=1)


def measure(sim, scenario, work):
    os.makedirs(work, exist_ok=True)
    patient = os.path.join(work, scenario.name + ".ptn")
    sets = [arg for s in scenario.sets for arg in ("--set", s)]
    study = json.loads(
        run([sim, *sets, f"--until-settled={scenario.tol:g}", "--cycles", str(scenario.limit),
             "--format", "jsonl", "--save", patient], allowed=(0, 4, 5)))
    if study["status"] == "not finite":
        raise RuntimeError(f"{scenario.name}: the model's values stopped being finite")
    # Not settled: the last cycle run is measured and the run counts as a failed target.
    period = study["period"] if study["settled"] else 1

    record = os.path.join(work, scenario.name + ".rec")
    for leftover in os.listdir(record) if os.path.isdir(record) else []:
        os.remove(os.path.join(record, leftover))
    # The first recorded cycle is left out: the first row of a run has no pressures yet.
    rows = [json.loads(line) for line in
            run([sim, patient, "--cycles", str(period + 1), "--format", "jsonl",
                 "--record", record]).splitlines()]
    cycles = rows[1:]
    cycle_length = (cycles[-1]["start"] - rows[0]["start"]) / period
    start, end = cycles[0]["start"], cycles[-1]["start"] + cycle_length
    flow = read_values(os.path.join(record, "flow.dat"))
    pressure = read_values(os.path.join(record, "pressure.dat"))
    t = flow[:, 0]
    # The files print times with six digits: the cycle's first row may read a little early.
    keep = t >= start - 1e-4
    t, flow, pressure = t[keep], flow[keep, 1:], pressure[keep, 1:]
    t[0] = start
    # Each sample stands for the time to the next one (the last: to the cycle's end).
    dt = np.diff(np.append(t, end))
    span = end - start
    beats = len(cycles)

    def mean(x):
        return float(np.sum(x * dt) / span)

    def per_beat(x):
        return float(np.sum(x * dt) / beats)

    def cycle_mean(fn):
        return float(np.mean([fn(c) for c in cycles]))

    q = {}
    q["HR"] = beats * 60.0 / span
    q["EF.LV"] = cycle_mean(lambda c: c["indices"]["EF"][LV])
    q["EDV.LV"] = cycle_mean(lambda c: c["V"]["max"][LV] * ML_PER_M3)
    q["ESV.LV"] = cycle_mean(lambda c: c["V"]["min"][LV] * ML_PER_M3)
    q["SV.LV"] = cycle_mean(lambda c: c["indices"]["SV"][LV])
    q["CO.LV"] = cycle_mean(lambda c: c["indices"]["CO"][LV])
    q["EF.RV"] = cycle_mean(lambda c: c["indices"]["EF"][RV])
    q["EDV.RV"] = cycle_mean(lambda c: c["V"]["max"][RV] * ML_PER_M3)
    q["Ppeak.LV"] = cycle_mean(lambda c: c["P"]["max"][LV] * MMHG_PER_PA)
    q["Psys.Ao"] = cycle_mean(lambda c: c["P"]["max"][AO] * MMHG_PER_PA)
    q["Pdia.Ao"] = cycle_mean(lambda c: c["P"]["min"][AO] * MMHG_PER_PA)
    q["PP.Ao"] = q["Psys.Ao"] - q["Pdia.Ao"]
    q["Pmean.Ao"] = mean(pressure[:, AO]) * MMHG_PER_PA
    q["Pmean.LA"] = mean(pressure[:, LA]) * MMHG_PER_PA
    q["Pmean.RA"] = mean(pressure[:, RA]) * MMHG_PER_PA
    q["Pmean.Pa"] = mean(pressure[:, PA]) * MMHG_PER_PA
    ejecting = flow[:, F_LV_AO] > 0
    if np.any(ejecting):
        gradient = (pressure[:, LV] - pressure[:, AO]) * MMHG_PER_PA
        q["Gradient.LV_Ao"] = float(np.sum((gradient * dt)[ejecting]) / np.sum(dt[ejecting]))
    else:
        q["Gradient.LV_Ao"] = math.nan
    for valve, k in VALVES.items():
        q["Backward." + valve] = per_beat(np.maximum(-flow[:, k], 0.0)) * ML_PER_M3
    q["ForwardSV"] = per_beat(flow[:, F_AO_SAA] + flow[:, F_AO_HAA]) * ML_PER_M3
    q["ForwardCO"] = mean(flow[:, F_AO_SAA] + flow[:, F_AO_HAA]) * LPM_PER_M3S
    q["ForwardSV.LV"] = per_beat(flow[:, F_LV_AO]) * ML_PER_M3
    q["PumpFlow"] = mean(flow[:, F_ORP_AO]) * LPM_PER_M3S
    q["PumpHead"] = mean(pressure[:, RP]) * MMHG_PER_PA
    q["Pmean.IRP"] = mean(pressure[:, IRP]) * MMHG_PER_PA
    q["CircuitFlow"] = mean(flow[:, F_SAA_DIALYSIS]) * LPM_PER_M3S
    vmins = [min(c["V"]["min"][:VESSEL_COUNT]) * ML_PER_M3 for c in cycles]
    q["Vmin.All"] = float(min(vmins))
    q["Vmin.Pump"] = float(min(min(c["V"]["min"][IRP], c["V"]["min"][ORP]) for c in cycles)
                           * ML_PER_M3)
    q["Vmin.Which"] = int(np.argmin(cycles[np.argmin(vmins)]["V"]["min"][:VESSEL_COUNT]))
    q["Cycles"] = study["cycles"]
    q["Settled"] = study["settled"]
    q["Period"] = period

    if any(s.startswith("Activate[2]=1") for s in scenario.sets):
        drift = [json.loads(line) for line in
                 run([sim, patient, "--cycles", str(DRIFT_BEATS), "--format", "jsonl"])
                 .splitlines()]
        before = study["last"]["end"]["V"][DIALYSIS_PUMP]
        after = drift[-1]["end"]["V"][DIALYSIS_PUMP]
        q["CircuitDrift"] = abs(after - before) * ML_PER_M3
    return q


def check(scenario, values, all_values):
    results = []
    for quantity, op, number, other in scenario.targets:
        if quantity not in values:
            raise ValueError(f"{scenario.name}: unknown quantity {quantity}")
        bound = number * all_values[other][quantity] if other else number
        value = values[quantity]
        ok = value >= bound if op == ">=" else value <= bound
        results.append((quantity, op, number, other, bound, value, ok))
    return results


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--sim", default="build/release/src/cli/quorvan-sim")
    parser.add_argument("--dir", default=os.path.dirname(here))
    parser.add_argument("--work", default="/tmp/quorvan-scenarios")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--markdown", action="store_true", help="print the README's table")
    parser.add_argument("--json", help="write every measured quantity into this file")
    parser.add_argument("names", nargs="*")
    args = parser.parse_args()

    scenarios = {}
    for file in sorted(os.listdir(args.dir)):
        if file.endswith(".scenario"):
            s = Scenario(os.path.join(args.dir, file))
            if s.name + ".scenario" != file:
                sys.exit(f"{file}: its name is {s.name}")
            scenarios[s.name] = s
    names = args.names or list(scenarios)
    needed = list(names)
    for name in names:
        if name not in scenarios:
            print(f"no scenario {name}", file=sys.stderr)
            return 2
        for other in (t[3] for t in scenarios[name].targets if t[3]):
            if other not in scenarios:
                print(f"{name}: no scenario {other}", file=sys.stderr)
                return 2
            if other not in needed:
                needed.append(other)

    values = {}
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        futures = {n: pool.submit(measure, args.sim, scenarios[n], args.work) for n in needed}
        errors = {}
        for n, f in futures.items():
            try:
                values[n] = f.result()
            except RuntimeError as e:
                errors[n] = str(e)
    if args.json:
        with open(args.json, "w") as f:
            json.dump(values, f, indent=1, sort_keys=True)

    failed = 0
    for name in names:
        missing = [n for n in [name] + [t[3] for t in scenarios[name].targets if t[3]]
                   if n in errors]
        if missing:
            print(f"{name}: FAILED: " + "; ".join(errors[n] for n in missing))
            failed += 1
            continue
        results = check(scenarios[name], values[name], values)
        v = values[name]
        if args.markdown:
            targets = "; ".join(
                f"{q} {op} {n:g}" + (f" * {o} ({bound:.4g})" if o else "")
                + ("" if ok else " FAILED")
                for q, op, n, o, bound, val, ok in results if q != "Vmin.All")
            shown = []
            for q, *_ in results:
                if q not in shown and q != "Vmin.All":
                    shown.append(q)
            reached = "; ".join(f"{q} {v[q]:.4g}" for q in shown)
            cycles = v["Cycles"] if v["Settled"] else f"not settled in {v['Cycles']}"
            if v["Period"] != 1:
                cycles = f"{cycles} (period {v['Period']})"
            print(f"| `{name}` | {targets} | {reached} | {v['Vmin.All']:.3g} "
                  f"({COMPARTMENTS[v['Vmin.Which']]}) | {cycles} |")
        else:
            how = "settled after" if v["Settled"] else "NOT SETTLED in"
            print(f"{name}: {how} {v['Cycles']} cycles (period {v['Period']}), "
                  f"smallest volume {v['Vmin.All']:.4g} ml ({COMPARTMENTS[v['Vmin.Which']]})")
            for q, op, n, o, bound, val, ok in results:
                rel = f" ({n:g} * {o})" if o else ""
                print(f"  {'ok  ' if ok else 'FAIL'} {q} {op} {bound:.4g}{rel}: {val:.4g}")
        failed += sum(1 for r in results if not r[6]) + (0 if v["Settled"] else 1)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
