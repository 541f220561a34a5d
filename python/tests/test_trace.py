"""A trace holds the step values the value files hold, unthinned and unrounded."""

import csv
import math

import numpy as np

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

    names = ["time"]
    for stem in FILES:
        header, lines = read_value_file(tmp_path / f"{stem}.dat")
        assert header[0] == "time"
        names += [f"{stem}.{column}" for column in header[1:]]
        assert len(lines) == len(trace), stem
        columns = ["time"] + [f"{stem}.{column}" for column in header[1:]]
        for line, row in zip(lines, trace[columns]):
            assert line == ["%.6g" % v for v in row], (stem, line[0])
    assert tuple(names) == quorvan.TRACE_COLUMNS == trace.dtype.names


def test_trace_keeps_every_step_of_its_cycles():
    patient = quorvan.Patient()
    patient["Frequency"] = 120
    trace = patient.trace(cycles=2)
    steps = patient.run(1)["steps"][0]
    assert len(trace) == 2 * steps
    time = trace["time"]
    assert time[0] == 0 and time[steps] == 0.5
    assert np.allclose(np.diff(time[:steps]), quorvan.STEP_LENGTH, rtol=1e-9)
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
