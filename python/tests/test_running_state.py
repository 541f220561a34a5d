"""A patient's pickle holds its whole running state: continued in another process it
gives the bits of a run that never stopped; a call that fails leaves it as it was."""

import pickle
import subprocess
import sys
import textwrap

import pytest

import quorvan

# The run scenarios Python can express: edits before the first run, and edits between
# the two halves (taken at the start of the second).
SCENARIOS = {
    "defaults": ({}, {}),
    "heart rate 110": ({}, {"Frequency": 110}),
    "rotation pump": ({"Activate[0]": 1, "Speed": 2200}, {}),
    "shunt": ({}, {"Activate[1]": 1}),
    "dialysis": ({"Activate[2]": 1, "DialysisPeriod": 0.7}, {}),
    "all devices": ({"Activate[0]": 1, "Activate[1]": 1, "Activate[2]": 1}, {}),
    "applied edit": ({}, {"R[9]": 1.5e8, "C[3]": 5e-7, "Incompetence[3]": 0.05,
                          "ViscosityCoef[1]": 0.25, "LV.gK": 0.8, "LV.E": 520}),
}
BEFORE, AFTER = 3, 3


def _first_half(setup, edits):
    patient = quorvan.Patient()
    patient.date_of_investigation = 0  # a new patient's is the time it was made
    for name, value in setup.items():
        patient[name] = value
    patient.run(BEFORE)
    for name, value in edits.items():
        patient[name] = value
    return patient


CHILD = textwrap.dedent("""
    import pickle, sys
    import quorvan
    out = []
    for blob in pickle.load(sys.stdin.buffer):
        patient = pickle.loads(blob)
        reports = patient.run(%d)
        out.append((reports.tobytes(), patient.to_bytes(), patient.cycles_run))
    pickle.dump(out, sys.stdout.buffer)
""" % AFTER)


def test_a_pickled_patient_runs_on_in_another_process_to_the_bit():
    blobs = [pickle.dumps(_first_half(*SCENARIOS[name])) for name in SCENARIOS]
    done = subprocess.run([sys.executable, "-c", CHILD], input=pickle.dumps(blobs),
                          capture_output=True, check=True)
    continued = pickle.loads(done.stdout)
    for name, (reports, file_bytes, cycles_run) in zip(SCENARIOS, continued):
        alone = _first_half(*SCENARIOS[name])
        expected = alone.run(AFTER)
        assert reports == expected.tobytes(), name
        assert file_bytes == alone.to_bytes(), name
        assert cycles_run == BEFORE + AFTER, name


def test_the_file_bytes_stay_as_they_were():
    patient = _first_half(*SCENARIOS["dialysis"])
    file_bytes, _ = patient.__getstate__()
    assert file_bytes == patient.to_bytes()
    # A pickle of the file alone, as older pickles are, still loads.
    old = quorvan.Patient.__new__(quorvan.Patient)
    old.__setstate__(file_bytes)
    assert old.to_bytes() == file_bytes


def test_a_running_state_of_another_layout_is_refused():
    patient = quorvan.Patient()
    file_bytes, state = patient.__getstate__()
    for bad in (state[:-1], b"x" + state[1:], b""):
        with pytest.raises(ValueError, match="running state"):
            quorvan.Patient.__new__(quorvan.Patient).__setstate__((file_bytes, bad))


FAILING_TRACE = textwrap.dedent("""
    import resource, quorvan
    fresh = quorvan.Patient().run(2).tobytes()
    patient = quorvan.Patient()
    patient.run(1)
    before = (patient.to_bytes(), patient.__getstate__()[1], patient.cycles_run)
    soft, hard = resource.getrlimit(resource.RLIMIT_AS)
    used = int(open("/proc/self/statm").read().split()[0]) * resource.getpagesize()
    resource.setrlimit(resource.RLIMIT_AS, (used + 300 * 2**20, hard))
    try:
        patient.trace(cycles=400)
    except MemoryError:
        pass
    else:
        raise SystemExit("the trace did not run out of memory")
    resource.setrlimit(resource.RLIMIT_AS, (soft, hard))
    after = (patient.to_bytes(), patient.__getstate__()[1], patient.cycles_run)
    assert after == before, "the failed trace changed the patient"
    assert patient.run(1).tobytes() == fresh[len(fresh) // 2:], "the next run is not cycle 2"
    print("unchanged")
""")


def test_a_trace_that_runs_out_of_memory_leaves_the_patient_as_it_was():
    done = subprocess.run([sys.executable, "-c", FAILING_TRACE], capture_output=True,
                          text=True, timeout=300)
    assert done.returncode == 0, done.stderr + done.stdout
    assert done.stdout.strip() == "unchanged"
