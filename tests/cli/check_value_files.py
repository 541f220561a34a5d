"""Reads the value files of several runs recorded into one folder with Python's csv
module and checks them against the files of one such run recorded alone: one header,
every line ending in CR LF, every row complete and a number in every field, and every
cycle whole, one of the lone run's cycles line for line, each as often as there were
runs.

usage: check_value_files.py FOLDER REFERENCE_FOLDER RUNS CYCLES
"""

import csv
import sys

NAMES = ["flow.dat", "volume.dat", "pressure.dat", "INa.dat", "Is.dat", "Ik.dat",
         "Ix.dat", "Ist.dat", "Vm.dat", "cca.dat"]


def rows_of(path):
    with open(path, "rb") as f:
        data = f.read()
    if not data.endswith(b"\r\n") or data.count(b"\n") != data.count(b"\r\n"):
        raise SystemExit(f"{path}: a line does not end in CR LF")
    with open(path, newline="") as f:
        return list(csv.reader(f, delimiter=";"))


def check(folder, reference, runs, cycles):
    for name in NAMES:
        ref = rows_of(f"{reference}/{name}")
        got = rows_of(f"{folder}/{name}")
        header = ref[0]
        if got[0] != header:
            raise SystemExit(f"{name}: header {got[0][:3]}... is not {header[:3]}...")
        per_cycle, rest = divmod(len(ref) - 1, cycles)
        if rest != 0:
            raise SystemExit(f"{name}: the lone run has no whole cycles")
        ref_cycles = [ref[1 + c * per_cycle:1 + (c + 1) * per_cycle] for c in range(cycles)]
        data = got[1:]
        if len(data) != runs * cycles * per_cycle:
            raise SystemExit(f"{name}: {len(data)} data lines, not {runs * cycles * per_cycle}")
        for number, row in enumerate(data, start=2):
            if len(row) != len(header):
                raise SystemExit(f"{name} line {number}: {len(row)} fields, not {len(header)}")
            for field in row:
                float(field)  # a cut or merged number does not parse
        seen = [0] * cycles
        for at in range(0, len(data), per_cycle):
            chunk = data[at:at + per_cycle]
            if chunk not in ref_cycles:
                raise SystemExit(f"{name} line {at + 2}: not a whole cycle of the run")
            seen[ref_cycles.index(chunk)] += 1
        if seen != [runs] * cycles:
            raise SystemExit(f"{name}: cycles seen {seen}, not {runs} of each")


if __name__ == "__main__":
    check(sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    print("ok")
