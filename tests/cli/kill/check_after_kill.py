"""Checks the value files of a run stopped at a random moment and then followed by a
second run into the same folder against the files of one whole run recorded alone: each
file must be its header, the first cycles of the whole run (as many as the stopped run
appended) and then the second run's cycles, every one whole, line for line.

usage: check_after_kill.py REFERENCE_FOLDER FOLDER SECOND_CYCLES LINES_PER_CYCLE SAME
With SAME 1 (SIGTERM, SIGINT) every file must hold as many cycles of the stopped run.
"""

import sys

NAMES = ["flow.dat", "volume.dat", "pressure.dat", "INa.dat", "Is.dat", "Ik.dat",
         "Ix.dat", "Ist.dat", "Vm.dat", "cca.dat"]


def lines_of(path):
    with open(path, "rb") as f:
        data = f.read()
    if not data.endswith(b"\r\n"):
        raise SystemExit(f"{path}: does not end in a whole line")
    return data[:-2].split(b"\r\n")


def check(reference, folder, second, per_cycle, same):
    firsts = set()
    for name in NAMES:
        ref = lines_of(f"{reference}/{name}")
        got = lines_of(f"{folder}/{name}")
        if got[0] != ref[0]:
            raise SystemExit(f"{name}: the first line is not the header")
        data = got[1:]
        first, rest = divmod(len(data) - second * per_cycle, per_cycle)
        if rest != 0 or first < 0:
            raise SystemExit(f"{name}: {len(data)} data lines are not whole cycles")
        expected = ref[1:1 + first * per_cycle] + ref[1:1 + second * per_cycle]
        if data != expected:
            at = next(i for i, (a, b) in enumerate(zip(data, expected)) if a != b)
            raise SystemExit(f"{name} line {at + 2}: not the whole run's line")
        firsts.add(first)
    if same and len(firsts) != 1:
        raise SystemExit(f"the files hold different numbers of cycles: {sorted(firsts)}")
    return max(firsts)


if __name__ == "__main__":
    print(check(sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]),
                sys.argv[5] == "1"))
