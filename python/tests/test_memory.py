"""A thousand runs in one process leave the memory it uses as it was."""

import gc

import quorvan


def resident_bytes():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * 4096


def one_run():
    patient = quorvan.Patient()
    patient["Frequency"] = 1500  # short cycles: 0.04 s
    reports = patient.run(1)
    trace = patient.trace(1, every=50)
    assert len(reports) == 1 and len(trace) > 0


def test_no_memory_growth_over_a_thousand_runs():
    for _ in range(100):
        one_run()
    gc.collect()
    before = resident_bytes()
    for _ in range(1000):
        one_run()
    gc.collect()
    growth = resident_bytes() - before
    # A leak of a report, a trace or a patient per run would be several megabytes.
    assert growth < 4 * 1024 * 1024, growth
