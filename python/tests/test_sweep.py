"""Studies: every point equals the same patient run alone, whichever way the points ran."""

import inspect
import os
import sys
import threading

import numpy as np
import pytest

import quorvan


def run_alone(point, cycles, base=None, until_settled=False, tol=1e-6, valves="sealed",
              settle="anderson"):
    patient = quorvan.Patient(valves=valves) if base is None else quorvan.Patient.open(base)
    patient.valves = valves
    for name, value in point.items():
        patient[name] = value
    if until_settled:
        return (patient.run_until_settled(tol=tol, max_cycles=cycles, settle=settle),
                patient.last_run)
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


@pytest.mark.parametrize("settle, limit, settled_within", [
    # Plain cycles with step-end valves: the defaults are at rest already; 80 beats per
    # minute take longer.
    ("plain", 12, [True, False]),
    # The cycle map extrapolated: both in about a dozen cycles.
    ("anderson", 20, [True, True]),
])
def test_sweep_until_settled_equals_run_until_settled(settle, limit, settled_within):
    points = [{"Frequency": 75}, {"Frequency": 80}]
    results = quorvan.sweep(points, cycles=limit, until_settled=True, tol=1e-4, jobs=2,
                            settle=settle, valves="step-end")
    for point, result, settled in zip(points, results, settled_within):
        reports, outcome = run_alone(point, limit, until_settled=True, tol=1e-4, settle=settle,
                                     valves="step-end")
        assert (result.settled, result.period) == (outcome.settled, outcome.period)
        assert result.reports.tobytes() == reports.tobytes()
        assert result.settle == outcome.settle
        assert result.settle["method"] == settle
        assert result.settle["cycles"] == result.cycles_run
        assert result.failed == (not result.settled)
        assert result.settled == settled
        if not settled:
            assert result.cycles_run == limit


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


BASE = quorvan.Patient()


@pytest.mark.parametrize("points,names,index", [
    # One at a time around a baseline: each point sets one parameter, the rest are the
    # base patient's.
    ([{}, {"Frequency": 90}, {"LV.kChem": 2e8}], ["Frequency", "LV.kChem"],
     [(BASE["Frequency"], BASE["LV.kChem"]), (90.0, BASE["LV.kChem"]),
      (BASE["Frequency"], 2e8)]),
    ([{"R[9]": 1.2e8}, {"Frequency": 80, "R[9]": 1.3e8}], ["R[9]", "Frequency"],
     [(1.2e8, BASE["Frequency"]), (1.3e8, 80.0)]),
    ([{}, {}], ["point"], [0, 1]),
    ([{"Frequency": 65}, {}], ["Frequency"], [65.0, BASE["Frequency"]]),
])
def test_a_frame_of_any_design_takes_missing_values_from_the_base(points, names, index):
    results = quorvan.sweep(points, cycles=1, jobs=2)
    df = quorvan.frame(results)
    assert list(df.index.names) == names
    assert list(df.index) == index
    assert list(df["status"]) == ["ok"] * len(points)


def test_a_dataframe_of_points_is_a_study_and_empty_cells_are_the_bases():
    pd = pytest.importorskip("pandas")
    base = quorvan.Patient()
    base["Frequency"] = 66
    table = pd.DataFrame({"Frequency": [60.0, np.nan, np.nan], "R[9]": [np.nan, 1.2e8, np.nan]})
    as_dicts = [{"Frequency": 60.0}, {"R[9]": 1.2e8}, {}]
    from_table = quorvan.sweep(table, cycles=1, patient=base)
    from_dicts = quorvan.sweep(as_dicts, cycles=1, patient=base)
    assert [r.values for r in from_table] == as_dicts
    assert all(a.same_as(b) for a, b in zip(from_table, from_dicts))
    df = quorvan.frame(from_table)
    assert list(df.index) == [(60.0, base["R[9]"]), (66.0, 1.2e8), (66.0, base["R[9]"])]
    with pytest.raises(TypeError, match="list of points"):
        quorvan.sweep({"Frequency": 60})
    with pytest.raises(TypeError, match="point\\['Frequency'\\] takes a number"):
        quorvan.sweep([{"Frequency": "60"}])


def test_a_full_grid_is_an_xarray_dataset_over_the_swept_names():
    pytest.importorskip("xarray")
    axes = {"Frequency": [60.0, 90.0], "LV.kChem": [1.4e8, 1.64e8, 1.9e8]}
    results = quorvan.sweep(quorvan.grid(axes), cycles=2)
    ds = quorvan.to_xarray(results, units="clinical")
    assert dict(ds.sizes) == {"Frequency": 2, "LV.kChem": 3}
    assert list(ds["Frequency"].values) == axes["Frequency"]
    assert list(ds["LV.kChem"].values) == axes["LV.kChem"]
    lv = quorvan.COMPARTMENTS.index("LV")
    for r in results:
        at = ds.sel(Frequency=r.values["Frequency"], **{"LV.kChem": r.values["LV.kChem"]})
        assert float(at["EF.LV [%]"]) == r.reports["indices"]["EF"][-1, lv]
        assert float(at["Pmax.LV [mmHg]"]) == r.reports["P"]["max"][-1, lv] * 0.0075
    assert ds["Vmax.LV [ml]"].attrs == {"units": "ml", "long_name": "Vmax.LV"}
    assert ds["EF.LV [%]"].dims == ("Frequency", "LV.kChem")
    for points, message in (
        (quorvan.grid(axes)[:-1], "5 points of 6 combinations, {'Frequency': 90.0, "
                                  "'LV.kChem': 190000000.0} is missing"),
        ([{"Frequency": 60}, {"Frequency": 60}], "the point 60.0 is there more than once"),
        ([{}], "takes a study whose points set parameters"),
    ):
        with pytest.raises(ValueError) as raised:
            quorvan.to_xarray(quorvan.sweep(points, cycles=1))
        assert message in str(raised.value)


def test_sweep_and_run_point_take_sweep_iters_options_with_its_defaults():
    # sweep hands its options on to sweep_iter, run_point to sweep, by name.
    def options(function, leave=()):
        return [(p.name, p.default) for p in inspect.signature(function).parameters.values()
                if p.name not in leave]

    shared = options(quorvan.sweep_iter, leave=("points",))
    assert options(quorvan.sweep, leave=("points", "as_completed")) == shared
    assert options(quorvan.run_point, leave=("point",)) == [
        option for option in shared if option[0] not in ("jobs", "progress")]


def test_a_tracer_reading_every_frame_leaves_the_options_as_given():
    # As a debugger or a coverage tool does, line by line.
    def tracer(frame, event, arg):
        frame.f_locals
        return tracer

    sys.settrace(tracer)
    try:
        result = quorvan.run_point({"Frequency": 70}, cycles=1)
    finally:
        sys.settrace(None)
    assert result.cycles_run == 1 and result.values == {"Frequency": 70.0}


def test_sweep_iter_yields_every_point_once_as_sweep_gives_it():
    points = [{"Frequency": 60 + 10 * i} for i in range(8)]
    whole = quorvan.sweep(points, cycles=2, jobs=3)
    seen = {}
    with quorvan.sweep_iter(points, cycles=2, jobs=3) as results:
        assert len(results) == 8
        for result in results:
            assert result.index not in seen
            seen[result.index] = result
    assert sorted(seen) == list(range(8))
    assert all(seen[i].same_as(whole[i]) and whole[i].index == i for i in range(8))
    completed = quorvan.sweep(points, cycles=2, jobs=3, as_completed=True)
    assert isinstance(completed, quorvan.SweepIterator)
    assert sorted(r.index for r in completed) == list(range(8))
    # Bad points are refused at the call, before anything runs.
    with pytest.raises(KeyError, match="did you mean"):
        quorvan.sweep_iter([{"Frequncy": 60}])


@pytest.mark.parametrize("until_settled,cycles", [(False, 4), (True, 30)])
def test_keep_last_keeps_each_points_last_cycle(until_settled, cycles):
    points = [{"Frequency": 70}, {"Frequency": 0}, {"Frequency": 95}]
    every = quorvan.sweep(points, cycles=cycles, until_settled=until_settled, tol=1e-3)
    last = quorvan.sweep(points, cycles=cycles, until_settled=until_settled, tol=1e-3,
                         keep="last")
    for a, b in zip(every, last):
        assert b.reports.tobytes() == a.reports[-1:].tobytes()
        assert (a.cycles_run, a.settled, a.status) == (b.cycles_run, b.settled, b.status)
    assert quorvan.frame(every).equals(quorvan.frame(last))
    assert quorvan.run_point(points[0], cycles=3, keep="last").reports["cycle"].tolist() == [3]
    with pytest.raises(ValueError, match='keep must be "all" or "last"'):
        quorvan.sweep(points, keep="first")


def test_closing_sweep_iter_stops_the_points_still_running():
    import time

    results = quorvan.sweep_iter([{"Frequency": 0.1}] * 4, cycles=1, jobs=2)
    time.sleep(0.2)
    started = time.monotonic()
    results.close()
    # Stopped within a few thousand steps, not at the end of a 600 s cycle (minutes of
    # work); the bound leaves room for a machine busy with other work.
    assert time.monotonic() - started < 20
    assert list(results) == []


def test_results_of_separate_runs_frame_together_with_the_bases_values():
    # One at a time on a cluster: each run_point knows only its own point.
    points = [{}, {"Frequency": 90}, {"R[09]": 1.3e8}, {"R[9]": 1.4e8}]
    results = [quorvan.run_point(point, cycles=1) for point in points]
    df = quorvan.frame(results)
    # "R[09]" is "R[9]": one level, as the parameter table spells it.
    assert df.index.names == ["Frequency", "R[9]"]
    assert list(df.index) == [(BASE["Frequency"], BASE["R[9]"]), (90.0, BASE["R[9]"]),
                              (BASE["Frequency"], 1.3e8), (BASE["Frequency"], 1.4e8)]


def test_a_point_has_the_warnings_of_all_its_cycles_in_its_status_frame_and_a_user_warning():
    # At 180 a minute the right ventricle empties below zero from cycle 5 on; 75 is sound.
    points = [{"Frequency": 75.0}, {"Frequency": 180.0}]
    cases = [
        ("sweep", lambda: quorvan.sweep(points, cycles=10, jobs=2)),
        ("run_point", lambda: [quorvan.run_point(p, cycles=10) for p in points]),
        ("sweep_iter", lambda: sorted(quorvan.sweep_iter(points, cycles=10, jobs=2),
                                      key=lambda r: r.index)),
    ]
    for what, run in cases:
        with pytest.warns(UserWarning) as caught:
            results = run()
        sound, warned = results
        assert (sound.status, sound.warnings) == ("ok", []), what
        assert warned.status == "warning", what
        assert len(warned.warnings) == 1, (what, warned.warnings)
        assert warned.warnings[0].startswith(
            "cycle 5: the volume of the Right Ventricle went below zero"), what
        assert not warned.failed
        messages = [str(w.message) for w in caught if issubclass(w.category, UserWarning)]
        assert len(messages) == 1, (what, messages)
        assert "cycle 5: the volume of the Right Ventricle" in messages[0]
        # The warning names the caller's line, not the module's.
        assert all(w.filename == __file__ for w in caught), (what, [w.filename for w in caught])
    pytest.importorskip("pandas")
    df = quorvan.frame(results)
    assert list(df["status"]) == ["ok", "warning"]
    assert df["warnings"].iloc[0] == ""
    assert df["warnings"].iloc[1].startswith("cycle 5: the volume of the Right Ventricle")


def test_settle_is_anderson_or_plain_and_a_fixed_run_has_no_settle_report():
    patient = quorvan.Patient()
    with pytest.raises(ValueError, match='settle must be "anderson" or "plain"'):
        patient.run_until_settled(settle="fast")
    with pytest.raises(ValueError, match='settle must be "anderson" or "plain"'):
        quorvan.sweep([{"Frequency": 70}], until_settled=True, settle="Plain")
    patient.run(2)
    assert patient.last_run.settle is None
    assert quorvan.sweep([{"Frequency": 70}], cycles=2)[0].settle is None
