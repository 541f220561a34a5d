#!/usr/bin/python3
"""The Python module's cost per heart cycle against quorvan-sim's, and what two threads
gain over running two patients one after the other.

    PYTHONPATH=build/release/python/package /usr/bin/python3 python/bench/bench_module.py
        [--cycles 20] [--repeats 5] [--sim build/release/src/cli/quorvan-sim]

quorvan-sim's time per cycle is that of a run of N cycles less that of a run of none
(the process's start and the patient's setup), reporting JSONL to /dev/null; the
module's is Patient() and run(N) in this process, divided by N. Measurements alternate
and each figure is the minimum over the repeats, which is the least disturbed by other
work on the machine.
"""

import argparse
import pathlib
import subprocess
import threading
import time

import quorvan

REPOSITORY = pathlib.Path(__file__).resolve().parents[2]


def timed(work):
    start = time.perf_counter()
    work()
    return time.perf_counter() - start


def sim_run(sim, cycles):
    subprocess.run([sim, "--cycles", str(cycles), "--format", "jsonl"], check=True,
                   stdout=subprocess.DEVNULL)


def module_run(cycles):
    quorvan.Patient().run(cycles)


def two_patients(cycles, threaded):
    patients = [quorvan.Patient(), quorvan.Patient()]
    if not threaded:
        for p in patients:
            p.run(cycles)
        return
    threads = [threading.Thread(target=p.run, args=(cycles,)) for p in patients]
    for t in threads:
        t.start()
    for t in threads:
        t.join()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cycles", type=int, default=20)
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--sim", default=str(REPOSITORY / "build/release/src/cli/quorvan-sim"))
    args = parser.parse_args()
    n = args.cycles

    sim_n, sim_0, mod_n, seq, par = [], [], [], [], []
    for _ in range(args.repeats):
        sim_0.append(timed(lambda: sim_run(args.sim, 0)))
        sim_n.append(timed(lambda: sim_run(args.sim, n)))
        mod_n.append(timed(lambda: module_run(n)))
        seq.append(timed(lambda: two_patients(n // 4 or 1, False)))
        par.append(timed(lambda: two_patients(n // 4 or 1, True)))

    sim_cycle = (min(sim_n) - min(sim_0)) / n
    mod_cycle = min(mod_n) / n
    print(f"cycles per run         {n} (default patient, 0.8 s cycles), repeats {args.repeats}")
    print(f"quorvan-sim per cycle  {sim_cycle * 1e3:9.3f} ms  (process and setup {min(sim_0) * 1e3:.1f} ms)")
    print(f"module per cycle       {mod_cycle * 1e3:9.3f} ms")
    print(f"module overhead        {100 * (mod_cycle / sim_cycle - 1):+9.2f} %")
    print(f"two patients, one after the other {min(seq):7.3f} s, on two threads {min(par):7.3f} s:"
          f" speed-up {min(seq) / min(par):.2f}")


if __name__ == "__main__":
    main()
