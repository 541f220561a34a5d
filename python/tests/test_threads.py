"""Runs release the GIL: threads run patients side by side."""

import threading
import time

import quorvan


def test_python_runs_while_a_patient_runs():
    patient = quorvan.Patient()
    running = threading.Thread(target=patient.run, args=(20,))
    ticks = 0
    running.start()
    while running.is_alive():
        ticks += 1
        time.sleep(0)
    running.join()
    # With the GIL held through the run this thread could not have looped meanwhile.
    assert ticks > 100


def test_two_threads_run_two_patients_at_once():
    # While one thread is inside a long run, the other runs whole runs of its own patient:
    # the two runs go side by side. How much sooner two threads finish than one is
    # bench_module.py's measure, not this test's.
    long_patient = quorvan.Patient()
    results = {}
    running = threading.Thread(target=lambda: results.update(long=long_patient.run(40)))
    short_runs = []
    running.start()
    while running.is_alive():
        short = quorvan.Patient()
        short_runs.append(short.run(1))
    running.join()
    # Held through a run, the lock would have let this thread in once or twice at most.
    assert len(short_runs) >= 5, len(short_runs)
    alone = quorvan.Patient().run(1).tobytes()
    assert all(r.tobytes() == alone for r in short_runs)
    assert results["long"].tobytes() == quorvan.Patient().run(40).tobytes()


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
