"""A trace holds the step values the value files hold, unthinned and unrounded."""

import csv
import math

import numpy as np
import pytest

import quorvan

FILES = ["flow", "volume", "pressure", "INa", "Is", "Ik", "Ix", "Ist", "Vm", "cca"]


def read_value_file(path):
    with open(path, newline="") as f:
        rows = list(csv.reader(f, delimiter=";"))
    return rows[0], rows[1:]


def test_trace_equals_recorded_value_files_to_six_digits(sim, tmp_path):
    sim("--cycles", 2, "--set", "Frequency=100", "--record", tmp_path)
    patient = quorvan.Patient()
    patient["Frequency"] = 100
    # The files keep every (rows / 1000)-th step of a cycle of trunc(T / Dt) + 3 rows.
    rows = math.trunc(0.6 / quorvan.STEP_LENGTH) + 3
    stride = max(rows // 1000, 1)
    trace = patient.trace(cycles=2, every=stride)

    names = ["time", "cycle", "cycle_time"]
    # The files' time is the cycle's start, the sum of the cycle lengths before it, plus
    # the time within the cycle.
    file_time = (trace["cycle"] - 1) * 0.6 + trace["cycle_time"]
    for stem in FILES:
        header, lines = read_value_file(tmp_path / f"{stem}.dat")
        assert header[0] == "time"
        names += [f"{stem}.{column}" for column in header[1:]]
        assert len(lines) == len(trace), stem
        columns = [f"{stem}.{column}" for column in header[1:]]
        for line, time, row in zip(lines, file_time, trace[columns]):
            assert line == ["%.6g" % time] + ["%.6g" % v for v in row], (stem, line[0])
    assert tuple(names) == quorvan.TRACE_COLUMNS == trace.dtype.names


def test_trace_keeps_every_step_of_its_cycles():
    patient = quorvan.Patient()
    patient["Frequency"] = 120
    trace = patient.trace(cycles=2)
    steps = patient.run(1)["steps"][0]
    assert len(trace) == 2 * steps
    # The time is the steps run times their length: it never runs backwards, also across
    # the cycle's end (0.50004 s after 16668 steps; the cycle length is 0.5 s).
    assert np.array_equal(trace["time"], np.arange(2 * steps) * quorvan.STEP_LENGTH)
    assert np.array_equal(trace["cycle"], np.repeat([1.0, 2.0], steps))
    assert np.array_equal(trace["cycle_time"],
                          np.tile(np.arange(steps) * quorvan.STEP_LENGTH, 2))
    # The left ventricle fills and ejects: its volume swings by tens of millilitres.
    volume = trace["volume.LV"]
    assert volume.max() - volume.min() > 30e-6


def test_trace_is_a_view_of_one_buffer_with_named_columns():
    trace = quorvan.Patient().trace(cycles=1, every=10)
    matrix = quorvan.matrix(trace)
    assert matrix.shape == (len(trace), len(quorvan.TRACE_COLUMNS))
    assert np.shares_memory(matrix, trace)
    assert np.shares_memory(trace["pressure.LV"], trace)
    column = quorvan.TRACE_COLUMNS.index("pressure.LV")
    assert np.array_equal(matrix[:, column], trace["pressure.LV"])
    # The array owns its buffer through its base, not through a copy.
    assert not trace.flags.owndata and trace.base is not None


def test_trace_then_run_equals_one_run():
    traced = quorvan.Patient()
    traced.trace(cycles=1, every=7)
    plain = quorvan.Patient()
    assert traced.run(2).tobytes() == plain.run(3)[1:].tobytes()


# (signals asked, columns kept, clinical factors)
SELECTIONS = [
    (["P.LV", "V.LV", "flow.LV->Ao"], ["pressure.LV", "volume.LV", "flow.LV->Ao"],
     [0.0075, 1e6, 6e4]),
    (["pressure.Ao", "F.RA->RV", "Vm.LV", "cca.RA"], ["pressure.Ao", "flow.RA->RV", "Vm.LV",
                                                      "cca.RA"], [0.0075, 6e4, 1, 1]),
    ([], [], []),
]


@pytest.mark.parametrize("signals,columns,factors", SELECTIONS)
def test_a_selected_trace_holds_the_full_traces_values(signals, columns, factors):
    full = quorvan.Patient().trace(cycles=2, every=3)
    chosen = quorvan.Patient().trace(cycles=2, every=3, signals=signals)
    clinical = quorvan.Patient().trace(cycles=2, every=3, signals=signals, units="clinical")
    time_columns = ["time", "cycle", "cycle_time"]
    assert chosen.dtype.names == clinical.dtype.names == tuple(time_columns + columns)
    assert len(chosen) == len(full)
    for column in time_columns:
        assert np.array_equal(chosen[column], full[column]) and np.array_equal(
            clinical[column], full[column])
    for column, factor in zip(columns, factors):
        assert np.array_equal(chosen[column], full[column]), column
        assert np.array_equal(clinical[column], full[column] * factor), column
    units = {"pressure": ("Pa", "mmHg"), "volume": ("m3", "ml"), "flow": ("m3/s", "l/min"),
             "Vm": ("mV", "mV"), "cca": ("mol/l", "mol/l")}
    for column in columns:
        model, in_clinic = units[column.split(".")[0]]
        assert chosen.dtype.fields[column][2] == f"{column} [{model}]"
        assert clinical.dtype.fields[column][2] == f"{column} [{in_clinic}]"
        assert f"{column} [{in_clinic}]" in quorvan.frame(clinical).columns
        assert np.array_equal(quorvan.frame(chosen, units="clinical")[f"{column} [{in_clinic}]"],
                              clinical[column])
    assert np.array_equal(quorvan.matrix(chosen), np.column_stack(
        [chosen[name] for name in chosen.dtype.names]))
    # A tenth of the memory and less: three signals of the 93.
    if len(columns) == 3:
        assert chosen.nbytes * 10 < full.nbytes


def test_a_time_grid_lies_between_the_steps_around_each_point():
    steps = quorvan.Patient().trace(cycles=2, signals=["P.LV", "V.LV"])
    grid = quorvan.Patient().trace(cycles=2, signals=["P.LV", "V.LV"], dt=0.001)
    h = quorvan.STEP_LENGTH
    # The multiples of dt from 0 up to the last step's time.
    count = int(steps["time"][-1] / 0.001) + 1
    assert np.array_equal(grid["time"], np.arange(count) * 0.001)
    below = np.floor(grid["time"] / h + 1e-9).astype(int)
    below = np.minimum(below, len(steps) - 2)
    f = (grid["time"] - steps["time"][below]) / h
    for column in ("pressure.LV", "volume.LV"):
        expected = steps[column][below] + f * (steps[column][below + 1] - steps[column][below])
        assert np.allclose(grid[column], expected, rtol=1e-12, atol=0), column
    assert np.array_equal(grid["cycle"], steps["cycle"][below])
    assert np.allclose(grid["cycle_time"], steps["cycle_time"][below] + f * h, rtol=0, atol=1e-12)


def test_the_time_never_runs_backwards_over_cycles_and_calls():
    patient = quorvan.Patient()
    patient["Frequency"] = 70  # a cycle of 0.857142... s, not a whole number of steps
    first = patient.trace(cycles=2, every=5)
    reports = patient.run(1)
    second = patient.trace(cycles=1, every=5)
    grid = patient.trace(cycles=1, dt=0.01, signals=["P.Ao"])
    time = np.concatenate([first["time"], second["time"]])
    assert np.all(np.diff(time) > 0) and np.all(np.diff(grid["time"]) > 0)
    steps_before = 2 * reports["steps"][0] + reports["steps"][0]
    assert second["time"][0] == steps_before * quorvan.STEP_LENGTH
    assert second["cycle"][0] == 4 and grid["cycle"][0] == 5
    assert grid["time"][0] >= second["time"][-1]
    # On the grid of the patient's life: multiples of dt from 0.
    assert np.array_equal(grid["time"], np.round(grid["time"] / 0.01) * 0.01)


@pytest.mark.parametrize("arguments,error,message", [
    ({"signals": ["P.LVV"]}, KeyError, "no signal 'P.LVV' (did you mean 'pressure.LV'"),
    ({"signals": ["pressure.XX"]}, KeyError, "no signal 'pressure.XX'"),
    ({"signals": "P.LV"}, TypeError, "signals takes a list of names"),
    ({"signals": ["P.LV", "pressure.LV"]}, ValueError, "signals names pressure.LV more than once"),
    ({"dt": 0.001, "every": 10}, ValueError, "every and dt choose the rows two ways"),
    ({"dt": 0}, ValueError, "dt must be a positive number of seconds, not 0"),
    ({"dt": float("nan")}, ValueError, "dt must be a positive number of seconds"),
    ({"dt": "1ms"}, TypeError, "dt takes a number of seconds, not str"),
    ({"units": "SI"}, ValueError, 'units must be "model" or "clinical"'),
])
def test_bad_trace_requests_are_refused_before_anything_runs(arguments, error, message):
    patient = quorvan.Patient()
    with pytest.raises(error) as raised:
        patient.trace(1, **arguments)
    assert message in str(raised.value)
    assert patient.cycles_run == 0
