"""Runs release the GIL: threads run patients side by side."""

import os
import threading
import time

import pytest

import quorvan


def test_python_runs_while_a_patient_runs():
    patient = quorvan.Patient()
    running = threading.Thread(target=patient.run, args=(4,))
    ticks = 0
    running.start()
    while running.is_alive():
        ticks += 1
        time.sleep(0)
    running.join()
    # With the GIL held through the run this thread could not have looped meanwhile.
    assert ticks > 100


def run_both(patients, cycles, threaded):
    start = time.perf_counter()
    if threaded:
        threads = [threading.Thread(target=p.run, args=(cycles,)) for p in patients]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    else:
        for p in patients:
            p.run(cycles)
    return time.perf_counter() - start


@pytest.mark.skipif((os.cpu_count() or 1) < 2, reason="needs two processors")
def test_two_threads_take_clearly_less_time_than_one_after_the_other():
    cycles = 4
    sequential = min(run_both([quorvan.Patient(), quorvan.Patient()], cycles, False)
                     for _ in range(2))
    threaded = min(run_both([quorvan.Patient(), quorvan.Patient()], cycles, True)
                   for _ in range(2))
    # Ideal is 0.5; the bound leaves room for a machine that is busy with other work.
    assert threaded < 0.8 * sequential, (threaded, sequential)


def test_threaded_runs_give_the_numbers_of_a_run_alone():
    patients = [quorvan.Patient() for _ in range(2)]
    patients[1]["Frequency"] = 90
    results = [None, None]

    def run(i):
        results[i] = patients[i].run(2)

    threads = [threading.Thread(target=run, args=(i,)) for i in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    alone = quorvan.Patient()
    alone["Frequency"] = 90
    assert results[1].tobytes() == alone.run(2).tobytes()
    assert results[0].tobytes() == quorvan.Patient().run(2).tobytes()
