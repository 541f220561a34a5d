"""Ctrl-C: SIGINT to a child interpreter stops a long run, trace or sweep at once (well
before the call's end) with KeyboardInterrupt; the patient keeps the cycles completed and the exception carries
them (a sweep: its points done)."""

import queue
import signal
import subprocess
import sys
import textwrap
import threading
import time

import pytest

CHILD = textwrap.dedent("""
    import sys, time, quorvan
    patient = quorvan.Patient()
    call = sys.argv[1]
    print("ready", flush=True)
    try:
        if call == "run":
            patient.run(100000)
        elif call == "run_until_settled":
            patient["Activate[2]"] = 1   # never settles at this tolerance
            patient.run_until_settled(tol=1e-300, max_cycles=100000)
        elif call == "trace":
            patient.trace(cycles=100000, every=1000)
        else:
            quorvan.sweep([{"Frequency": 60 + i} for i in range(64)], cycles=100000, jobs=2)
    except KeyboardInterrupt as stopped:
        stopped_at = time.monotonic()
        partial = stopped.partial
        if call == "sweep":
            assert all(len(r.reports) == 100000 for r in partial)
        else:
            assert len(partial) > 0 and patient.cycles_run > 0
            if call != "trace":
                assert patient.cycles_run == len(partial), (patient.cycles_run, len(partial))
                assert partial["cycle"][-1] == len(partial)
            # The patient runs on from the end of its last whole cycle.
            assert patient.run(1)["cycle"][0] == patient.cycles_run
        print("interrupted", stopped_at, flush=True)
    else:
        print("ran to the end", flush=True)
""")


@pytest.mark.parametrize("call", ["run", "run_until_settled", "trace", "sweep"])
def test_sigint_stops_the_call_at_once(call):
    child = subprocess.Popen([sys.executable, "-c", CHILD, call], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
    try:
        assert child.stdout.readline().strip() == "ready"
        time.sleep(1.0)  # well inside the call
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        out, err = child.communicate(timeout=30)
    finally:
        child.kill()
    assert child.returncode == 0, err
    word, stopped_at = out.split()
    assert word == "interrupted"
    # The call had thousands of seconds of work before it; the bound leaves room for a
    # machine busy with other work, where the child waits its turn for a processor.
    assert float(stopped_at) - sent < 10.0


# Inside one long cycle (0.1 beats per minute: 600 s), and a study whose first point is
# such a cycle while ten short ones finish beside it.
SLOW = textwrap.dedent("""
    import sys, time, quorvan
    call = sys.argv[1]
    patient = quorvan.Patient()
    patient["Frequency"] = 0.1
    fresh = quorvan.Patient()
    fresh["Frequency"] = 0.1
    fresh.run(0)

    class TellTheShortPointsDone:
        # Stands in for the progress bar: says when the ten short points have finished.
        def __init__(self, total):
            self.told = False

        def update_to(self, done):
            if done >= 10 and not self.told:
                self.told = True
                print("short points done", flush=True)

        def close(self):
            pass

    quorvan._progress_bar = TellTheShortPointsDone
    print("ready", flush=True)
    import warnings
    warnings.simplefilter("ignore")  # 1500 beats per minute empty the ventricle
    try:
        if call == "run":
            patient.run(2)
        elif call == "trace":
            patient.trace(cycles=2, signals=["P.LV"])
        else:
            quorvan.sweep([{"Frequency": 0.1}] + [{"Frequency": 75}] * 10, cycles=2, jobs=2,
                          progress=True)
    except KeyboardInterrupt as stopped:
        stopped_at = time.monotonic()
        partial = stopped.partial
        if call == "sweep":
            assert [r.index for r in partial] == list(range(1, 11)), [r.index for r in partial]
            assert all(r.cycles_run == 2 and r.status == "ok" for r in partial)
        else:
            # The cycle in hand is dropped: the patient is where it started, as after a
            # run of no cycles, and runs on from there.
            assert len(partial) == 0 and patient.cycles_run == 0
            assert patient.to_bytes() == fresh.to_bytes()
            for p in (patient, fresh):
                p["Frequency"] = 1500
            assert patient.run(1).tobytes() == fresh.run(1).tobytes()
            assert patient.trace(1, every=100).tobytes() == fresh.trace(1, every=100).tobytes()
            assert patient.cycles_run == fresh.cycles_run == 2
        print("interrupted", stopped_at, flush=True)
    else:
        print("ran to the end", flush=True)
""")


@pytest.mark.parametrize("call", ["run", "trace", "sweep"])
def test_sigint_inside_a_long_cycle_stops_at_once_and_keeps_what_finished(call):
    child = subprocess.Popen([sys.executable, "-c", SLOW, call], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
    lines = queue.Queue()
    reader = threading.Thread(target=lambda: [lines.put(line.strip()) for line in child.stdout],
                              daemon=True)
    reader.start()
    try:
        assert lines.get(timeout=60) == "ready"
        if call == "sweep":
            # However busy the machine, the signal comes once the short points are in.
            assert lines.get(timeout=300) == "short points done"
        else:
            time.sleep(2.0)  # well inside the long cycle
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        child.wait(timeout=60)
        reader.join(timeout=60)
        err = child.stderr.read()
    finally:
        child.kill()
    out = " ".join(lines.queue)
    assert child.returncode == 0, err
    word, stopped_at = out.split()
    assert word == "interrupted"
    # The run looks every twentieth of a second, the cycle in hand has minutes of work
    # left; the bound leaves room for a machine busy with other work.
    assert float(stopped_at) - sent < 10.0
