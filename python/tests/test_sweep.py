"""Studies: every point equals the same patient run alone, whichever way the points ran."""

import os
import threading

import pytest

import quorvan


def run_alone(point, cycles, base=None, until_settled=False, tol=1e-6):
    patient = quorvan.Patient() if base is None else quorvan.Patient.open(base)
    for name, value in point.items():
        patient[name] = value
    if until_settled:
        return patient.run_until_settled(tol=tol, max_cycles=cycles), patient.last_run
    return patient.run(cycles), patient.last_run


def test_grid_orders_points_as_nested_loops():
    points = quorvan.grid({"Frequency": [60, 90], "LV.kChem": [1e8, 2e8, 3e8]})
    assert points == [
        {"Frequency": f, "LV.kChem": k} for f in (60.0, 90.0) for k in (1e8, 2e8, 3e8)
    ]


def test_sweep_points_equal_runs_alone_on_any_number_of_threads(tmp_path):
    base = tmp_path / "base.ptn"
    patient = quorvan.Patient()
    patient["R[9]"] = 1.2e8
    patient.save(base)
    points = quorvan.grid({"Frequency": [70, 110], "LV.kChem": [1.5e8, 2.0e8]})
    one = quorvan.sweep(points, cycles=2, jobs=1, patient=base)
    two = quorvan.sweep(points, cycles=2, jobs=2, patient=base)
    assert len(one) == len(two) == 4
    for point, a, b in zip(points, one, two):
        assert a.values == point and a.same_as(b)
        reports, outcome = run_alone(point, 2, base)
        assert a.reports.tobytes() == reports.tobytes()
        assert a.cycles_run == outcome.cycles_run == 2 and not a.failed
    assert quorvan.run_point(points[3], cycles=2, patient=base).same_as(one[3])
    # A patient object is taken as its file stores it.
    assert quorvan.run_point(points[3], cycles=2, patient=quorvan.Patient.open(base)).same_as(
        one[3])


def test_sweep_until_settled_equals_run_until_settled():
    points = [{"Frequency": 75}, {"Frequency": 80}]
    results = quorvan.sweep(points, cycles=12, until_settled=True, tol=1e-4, jobs=2)
    for point, result in zip(points, results):
        reports, outcome = run_alone(point, 12, until_settled=True, tol=1e-4)
        assert (result.settled, result.period) == (outcome.settled, outcome.period)
        assert result.reports.tobytes() == reports.tobytes()
        assert result.failed == (not result.settled)
    # The defaults are at rest already; 80 beats per minute take longer than 12 cycles.
    assert results[0].settled and results[0].cycles_run < 12
    assert not results[1].settled and results[1].cycles_run == 12


def test_bad_points_are_refused_before_anything_runs_and_unrunnable_ones_reported():
    with pytest.raises(KeyError, match="Nope"):
        quorvan.sweep([{"Frequency": 60}, {"Nope": 1}], cycles=1000)
    with pytest.raises(ValueError, match="whole number"):
        quorvan.sweep([{"Activate[0]": 0.5}], cycles=1000)
    with pytest.raises(OSError):
        quorvan.sweep([{}], patient="/nonexistent/base.ptn")
    results = quorvan.sweep([{"Frequency": 0}, {"Frequency": 75}], cycles=1)
    assert results[0].refusal == "Frequency = 0 is not allowed: it must be at least 0.001 1/min"
    assert results[0].failed
    assert results[0].cycles_run == 0 and len(results[0].reports) == 0
    assert not results[1].failed and len(results[1].reports) == 1


def test_a_parameter_named_twice_in_a_point_is_refused_before_anything_runs():
    # "R[09]" is "R[9]": one of the two values would never run, yet label the result.
    with pytest.raises(ValueError, match='"R\\[9\\]" and "R\\[09\\]" are the same parameter'):
        quorvan.sweep([{"Frequency": 70}, {"R[9]": 1.5e8, "R[09]": 2e8}], cycles=1000)
    with pytest.raises(ValueError, match="same parameter"):
        quorvan.sweep(quorvan.grid({"R[09]": [1.5e8], "R[9]": [2e8, 3e8]}), cycles=1000)


def test_the_base_file_is_read_once_before_anything_runs(tmp_path):
    base = tmp_path / "base.ptn"
    other = tmp_path / "other.ptn"
    for path, rate in ((base, 60), (other, 90)):
        patient = quorvan.Patient()
        patient["Frequency"] = rate
        patient.save(path)
    # The file is replaced while the points run one after another: every point is still
    # the patient the file held when the study began.
    replace = threading.Timer(0.3, os.replace, (other, base))
    replace.start()
    try:
        results = quorvan.sweep([{"Weight": 60 + w} for w in range(40)], cycles=1, jobs=1,
                                patient=base)
    finally:
        replace.join()
    # A cycle's steps are its heart rate's: one length for all, of one patient.
    lengths = {int(r.reports["steps"][0]) for r in results}
    assert len(lengths) == 1, lengths
