#!/usr/bin/python3
"""Two costs of the module's research calls, each against what it replaces:

* a study handed over point by point as it finishes (sweep_iter) against sweep, on the
  same 60 points (goal: within 2 %);
* a trace of three signals against the full trace of every signal, in time and in the
  memory the trace holds (goal: at most half the time, a tenth of the memory).

    PYTHONPATH=build/release/python/package /usr/bin/python3 python/bench/bench_studies.py
        [--repeats 7] [--cycles 5] [--jobs N]

The two sides of each pair alternate (the studies in the order A B, then B A), each time is the median over the repeats, and the
ratio is the median of the pairs' ratios (and that of the minima, the least disturbed).
"""

import argparse
import statistics
import time

import quorvan

POINTS = [{"Frequency": 60 + i, "LV.kChem": 1.4e8 + 1e6 * i} for i in range(60)]
SIGNALS = ["P.LV", "V.LV", "flow.LV->Ao"]


def timed(work):
    start = time.perf_counter()
    result = work()
    return time.perf_counter() - start, result


def report(name, a, b, label_a, label_b):
    ma, mb = statistics.median(a), statistics.median(b)
    # Pair by pair, as the two ran one after the other: a drift of the machine's speed
    # moves both.
    pairs = statistics.median(x / y for x, y in zip(a, b))
    print(f"{name}: {label_a} {ma * 1e3:8.1f} ms, {label_b} {mb * 1e3:8.1f} ms (medians); "
          f"ratio {pairs:.3f} (median of the pairs' ratios; of the minima {min(a) / min(b):.3f})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeats", type=int, default=7)
    parser.add_argument("--cycles", type=int, default=5)
    parser.add_argument("--jobs", type=int, default=None)
    args = parser.parse_args()

    iterated, whole = [], []
    runs = {
        "iter": (iterated, lambda: list(quorvan.sweep_iter(POINTS, cycles=args.cycles,
                                                            jobs=args.jobs))),
        "whole": (whole, lambda: quorvan.sweep(POINTS, cycles=args.cycles, jobs=args.jobs)),
    }
    for repeat in range(args.repeats):
        # A B, then B A: the one that runs first in a pair is not always the same.
        for key in ("iter", "whole") if repeat % 2 == 0 else ("whole", "iter"):
            times, work = runs[key]
            times.append(timed(work)[0])
    print(f"60 points of {args.cycles} cycles, jobs {args.jobs or 'all cores'}, "
          f"repeats {args.repeats}")
    report("sweep_iter against sweep", iterated, whole, "sweep_iter", "sweep")

    chosen, full = [], []
    for _ in range(args.repeats):
        seconds, small = timed(lambda: quorvan.Patient().trace(cycles=args.cycles,
                                                               signals=SIGNALS))
        chosen.append(seconds)
        seconds, large = timed(lambda: quorvan.Patient().trace(cycles=args.cycles))
        full.append(seconds)
        del large
    large = quorvan.Patient().trace(cycles=args.cycles)
    print(f"trace of {args.cycles} cycles, every step ({len(small)} rows)")
    report("trace of 3 signals against the full trace", chosen, full, "3 signals", "full")
    print(f"memory held: 3 signals {small.nbytes / 2**20:.1f} MiB, full "
          f"{large.nbytes / 2**20:.1f} MiB: ratio {small.nbytes / large.nbytes:.3f}")


if __name__ == "__main__":
    main()
