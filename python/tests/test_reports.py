"""A module run is quorvan-sim's run: the same patient and edits give the same numbers."""

import math
import pickle

import numpy as np
import pytest

import quorvan


def assert_equals_jsonl(report, obj, path="report"):
    """report (a record or a field of one) equals the JSON value to the bit; null stands
    for a value that is not finite."""
    if isinstance(obj, dict):
        # A cycle's warnings are Python warnings, not part of the record.
        obj = {key: value for key, value in obj.items() if key != "warnings"}
        assert set(obj) == set(report.dtype.names), path
        for key, value in obj.items():
            assert_equals_jsonl(report[key], value, f"{path}.{key}")
    elif isinstance(obj, list):
        values = np.asarray(report)
        assert values.shape == (len(obj),), path
        for i, value in enumerate(obj):
            assert_equals_jsonl(values[i], value, f"{path}[{i}]")
    elif obj is None:
        assert not math.isfinite(report), path
    elif isinstance(obj, str):
        assert str(report) == obj, (path, report, obj)
    else:
        # repr of a double reads back to the same bits; so does the runner's %.17g.
        assert float(report) == obj and type(obj)(report) == obj, (path, float(report), obj)


CASES = [
    ([], []),
    ([("Frequency", 60)], ["--set", "Frequency=60"]),
    ([("LV.kChem", 2.1e8), ("R[9]", 1.1e8)], ["--set", "LV.kChem=2.1e8", "--set", "R[9]=1.1e8"]),
    ([("Activate[0]", 1), ("Speed", 2500)], ["--set", "Activate[0]=1", "--set", "Speed=2500"]),
]


@pytest.mark.parametrize("edits,arguments", CASES)
def test_run_equals_runner_jsonl(sim_jsonl, edits, arguments):
    patient = quorvan.Patient()
    for name, value in edits:
        patient[name] = value
    reports = patient.run(cycles=3)
    expected = sim_jsonl("--cycles", 3, *arguments)
    assert len(reports) == len(expected) == 3
    for report, obj in zip(reports, expected):
        assert_equals_jsonl(report, obj)
    assert reports.dtype == quorvan.CYCLE_DTYPE


def test_runs_continue_where_the_last_stopped(sim_jsonl):
    patient = quorvan.Patient()
    patient["Frequency"] = 90
    first = patient.run(2)
    rest = patient.run(cycles=1)
    tail = patient.trace(cycles=1)
    last = patient.run(1)
    expected = sim_jsonl("--cycles", 5, "--set", "Frequency=90")
    # Cycles are counted over the patient's life, as one run of five counts them.
    for report, obj in zip(np.concatenate([first, rest, last]), expected[:3] + expected[4:]):
        assert_equals_jsonl(report, obj)
    assert patient.cycles_run == 5
    # The trace's time is the steps run so far times their length.
    steps = sum(obj["steps"] for obj in expected[:3])
    assert tail["time"][0] == steps * quorvan.STEP_LENGTH and tail["cycle"][0] == 4


def test_patient_file_run_equals_runner(sim_jsonl, tmp_path):
    path = tmp_path / "p.ptn"
    patient = quorvan.Patient()
    patient["LV.E"] = 600
    patient.run(2)
    patient.save(path)
    reports = quorvan.Patient.open(path).run(2)
    for report, obj in zip(reports, sim_jsonl(path, "--cycles", 2)):
        assert_equals_jsonl(report, obj)


def test_edits_between_runs_take_effect_at_the_next_run():
    patient = quorvan.Patient()
    before = patient.run(1)
    patient["Frequency"] = 120
    assert patient["Frequency"] == 120.0
    after = patient.run(1)
    assert before["steps"][0] == 26668
    assert after["steps"][0] == 16668  # 0.5 s of 30 us steps


def test_run_until_settled_stops_once_periodic():
    patient = quorvan.Patient(valves="step-end")  # settles within a few cycles
    reports = patient.run_until_settled(tol=1e-4, max_cycles=50)
    outcome = patient.last_run
    assert outcome.settled and outcome.period >= 1
    assert outcome.cycles_run == len(reports) < 50
    end = reports["end"]["V"]
    k = outcome.period
    assert np.allclose(end[-1], end[-1 - k], rtol=1e-4, atol=1e-6)


def test_run_until_settled_warns_when_it_does_not_settle():
    patient = quorvan.Patient()
    with pytest.warns(RuntimeWarning, match="did not settle within 2 cycles"):
        reports = patient.run_until_settled(tol=1e-12, max_cycles=2)
    assert len(reports) == 2 and not patient.last_run.settled


def test_zero_cycles_give_an_empty_report():
    reports = quorvan.Patient().run(0)
    assert reports.shape == (0,) and reports.dtype == quorvan.CYCLE_DTYPE


def test_a_cycle_that_is_no_longer_finite_ends_the_run_as_the_runner_reports_it(sim_jsonl):
    # 2000 beats a minute overflow within a cycle where the closed valves leak in the steps.
    patient = quorvan.Patient(valves="step-end")
    patient["Frequency"] = 2000
    with pytest.warns(RuntimeWarning, match="cycle 1 ended with values that are not finite"):
        reports = patient.run(3)
    assert len(reports) == 1 and patient.last_run.first_nonfinite_cycle == 1
    assert_equals_jsonl(reports[0], sim_jsonl("--cycles", 1, "--set", "Frequency=2000",
                                              "--valves", "step-end", status=4)[0])
    assert np.isnan(reports["indices"]["SV"]).all() and np.isnan(reports["P"]["max"]).all()


@pytest.mark.parametrize("valves,step", [("step-end", 3e-5), ("sealed", 1.5e-5)])
def test_valves_and_step_are_the_runners(sim_jsonl, valves, step):
    patient = quorvan.Patient(valves=valves, step=step)
    assert (patient.valves, patient.step) == (valves, step)
    reports = patient.run(cycles=1)
    expected = sim_jsonl("--cycles", 1, "--valves", valves, "--step", repr(step))
    assert_equals_jsonl(reports[0], expected[0])
    assert reports["valves"][0] == valves and reports["step"][0] == step
    # A pickled patient keeps them; a sweep on it takes them unless told otherwise.
    again = pickle.loads(pickle.dumps(patient))
    assert (again.valves, again.step) == (valves, step)
    point = quorvan.run_point({"Frequency": 75}, cycles=1, patient=patient)
    assert point.reports["valves"][0] == valves and point.reports["step"][0] == step
    other = quorvan.run_point({"Frequency": 75}, cycles=1, valves="sealed", step=3e-5)
    assert other.reports["valves"][0] == "sealed"


@pytest.mark.parametrize("arguments,message", [
    ({"valves": "open"}, 'valves must be "sealed" or "step-end"'),
    ({"step": 0.0}, "the step must be 1e-07 to 3e-05 s"),
    ({"step": 4e-5}, "the step must be 1e-07 to 3e-05 s"),
    ({"step": float("nan")}, "the step must be"),
])
def test_bad_valves_or_step_are_refused(arguments, message):
    with pytest.raises(ValueError, match=message):
        quorvan.Patient(**arguments)
    patient = quorvan.Patient()
    with pytest.raises(ValueError, match=message):
        for name, value in arguments.items():
            setattr(patient, name, value)
    with pytest.raises(ValueError, match=message):
        quorvan.sweep([{"Frequency": 75}], cycles=1, **arguments)
