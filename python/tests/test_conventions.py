"""What Python users look for: one version, parameters as a mapping and a table, frames
with named columns and units, short reprs, readable signatures, errors that say the range
or carry errno, jobs from the cores the process may use."""

import inspect
import json
import math
import os
import subprocess
import sys
import textwrap

import numpy as np
import pytest

import quorvan


def test_one_version_everywhere(sim):
    assert sim("--version") == f"quorvan-sim {quorvan.__version__}\n"
    rows = sim("--sweep", "Frequency=60,70", "--cycles", "1", "--format", "jsonl")
    assert [json.loads(r)["version"] for r in rows.splitlines()] == [quorvan.__version__] * 2
    df = quorvan.frame(quorvan.Patient().run(1))
    assert df.attrs["version"] == quorvan.__version__


def test_parameters_are_the_runners_table(sim):
    listed = [json.loads(line) for line in
              sim("--list-parameters", "--format", "jsonl").splitlines()]
    table = quorvan.parameters()
    assert [p["name"] for p in table] == [row["name"] for row in listed]
    assert quorvan.parameter_names() == [p["name"] for p in table]
    patient = quorvan.Patient()
    for entry, row in zip(table, listed):
        assert set(entry) == {"name", "label", "meaning", "unit", "default", "lowest",
                              "highest", "type", "allowed"}
        assert patient[entry["name"]] == entry["default"], entry["name"]
        assert entry["allowed"] == row["allowed"], entry["name"]
    allowed = {p["name"]: p["allowed"] for p in table}
    assert allowed["R[9]"] == "above 0" and allowed["Incompetence[3]"] == "0 to 1"
    assert allowed["Activate[0]"] == "0 or 1" and allowed["Speed"] is None
    df = quorvan.frame(table)
    assert df.index.name == "name" and list(df.index) == quorvan.parameter_names()


def test_a_patient_is_a_mapping_of_its_parameters():
    patient = quorvan.Patient()
    names = quorvan.parameter_names()
    assert patient.keys() == names and list(patient) == names and len(patient) == len(names)
    assert dict(patient.items()) == dict(zip(names, patient.values()))
    assert dict(patient) == dict(patient.items())
    for name, inside in (("Frequency", True), ("R[9]", True), ("R[09]", True),
                         ("LV.kChem", True), ("Nothing", False), ("R[999]", False), (3, False)):
        assert (name in patient) is inside, name
    assert patient.get("Nothing", 7) == 7


def test_frame_columns_and_units():
    reports = quorvan.Patient().run(3)
    df = quorvan.frame(reports)
    clinical = quorvan.frame(reports, units="clinical")
    assert list(df.index) == [0, 1, 2] and list(df["cycle"]) == [1, 2, 3]
    lv, ao, rv = (quorvan.COMPARTMENTS.index(c) for c in ("LV", "Ao", "RV"))
    # (column, values, unit; the same in clinical units, or None where they are the same)
    for column, values, unit, in_clinical in (
        ("SV.LV", reports["indices"]["SV"][:, lv], "ml", None),
        ("EF.LV", reports["indices"]["EF"][:, lv], "%", None),
        ("Pmax.Ao", reports["P"]["max"][:, ao], "Pa", ("mmHg", 0.0075)),
        ("Vmin.RV", reports["V"]["min"][:, rv], "m3", ("ml", 1e6)),
        ("CO.LV", reports["indices"]["CO"][:, lv], "l/min", None),
        ("MeanP.Ao", reports["indices"]["MeanP"][:, 2], "mmHg", None),
        ("VR.systemic", reports["indices"]["VR"][:, 1], "dyn s/cm5", None),
        ("SW.LV", reports["indices"]["SW"][:, 1], "g m", None),
        ("Vend.LV", reports["end"]["V"][:, lv], "m3", ("ml", 1e6)),
        ("Fend." + quorvan.CONNECTIONS[0], reports["end"]["F"][:, 0], "m3/s", ("l/min", 6e4)),
        ("start", reports["start"], "s", None),
        ("Pmean.LA", reports["measured"]["Pmean"][:, quorvan.COMPARTMENTS.index("LA")], "mmHg",
         None),
        ("backward.aortic", reports["measured"]["backward"][:, 3], "ml", None),
        ("forwardCO", reports["measured"]["forwardCO"], "l/min", None),
        ("forward.mitral", reports["measured"]["forward"][:, 2], "ml", None),
        ("regurgitantFraction.aortic", reports["measured"]["regurgitantFraction"][:, 3], "%",
         None),
        ("forwardSV.LV", reports["measured"]["forwardSV"][:, 1], "ml", None),
        ("forwardOutput.RV", reports["measured"]["forwardOutput"][:, 0], "l/min", None),
        ("forwardVR.systemic", reports["measured"]["forwardVR"][:, 1], "dyn s/cm5", None),
        ("step", reports["step"], "s", None),
    ):
        name = f"{column} [{unit}]"
        assert np.array_equal(df[name].to_numpy(), values), column
        assert df.attrs["units"][name] == unit, column
        to_unit, factor = in_clinical or (unit, 1.0)
        assert np.array_equal(clinical[f"{column} [{to_unit}]"].to_numpy(), values * factor)
        assert clinical.attrs["units"][f"{column} [{to_unit}]"] == to_unit
    assert all(df[c].dtype == np.float64 for c in df.columns
               if c not in ("cycle", "steps", "valves"))
    assert (df["valves"] == "sealed").all() and (df["step [s]"] == 3e-5).all()
    # The units go with the columns through arithmetic, which drops attrs.
    assert "Vmax.LV [ml]" in (clinical * 1).columns and "Vmax.LV [m3]" in (df * 1).columns
    assert (clinical["Vmax.LV [ml]"].round(3) > 50).all()
    trace = quorvan.frame(quorvan.Patient().trace(cycles=1, every=500))
    assert trace.attrs["units"]["pressure.LV [Pa]"] == "Pa"
    assert trace.attrs["units"]["Vm.LV [mV]"] == "mV"
    assert list(trace.columns[:3]) == ["time [s]", "cycle", "cycle_time [s]"]
    with pytest.raises(ValueError, match='units must be "model" or "clinical", not \'SI\''):
        quorvan.frame(reports, units="SI")


def test_a_sweep_frame_has_a_row_per_point_indexed_by_the_values_run():
    points = quorvan.grid({"Frequency": [60, 0, 90], "LV.kChem": [1e8, 1.2e8]})
    results = quorvan.sweep(points, cycles=2, jobs=2)
    df = quorvan.frame(results)
    assert df.index.names == ["Frequency", "LV.kChem"]
    assert list(df.index) == [(p["Frequency"], p["LV.kChem"]) for p in points]
    assert list(df["status"]) == [r.status for r in results]
    assert list(df["point"]) == list(range(6))
    assert list(df["status"]).count("refused") == 2
    ok = results[0]
    assert df.iloc[0]["EF.LV [%]"] == ok.reports["indices"]["EF"][
        -1, quorvan.COMPARTMENTS.index("LV")]
    one = quorvan.frame(quorvan.sweep([{"Frequency": 70}], cycles=1))
    assert one.index.name == "Frequency" and list(one.index) == [70.0]


def test_reprs_are_short():
    result = quorvan.run_point({"Frequency": 70}, cycles=50)
    text = repr(result)
    assert len(text) < 200 and "cycles_run=50" in text and "EF.LV=" in text
    assert len(repr(quorvan.Patient())) < 200


@pytest.mark.parametrize("function,parameters", [
    (quorvan.Patient, "valves='sealed', step=3e-05"),
    (quorvan.Patient.save, "self, path"),
    (quorvan.Patient.to_bytes, "self"),
    (quorvan.Patient.run, "self, cycles=10"),
    (quorvan.Patient.run_until_settled, "self, tol=1e-06, max_cycles=1000, settle='anderson'"),
    (quorvan.Patient.keys, "self"),
    (quorvan.Patient.items, "self"),
    (quorvan.Patient.open, "path"),
    (quorvan.Patient.from_bytes, "data"),
    (quorvan.Patient.scenario, "name"),
    (quorvan.grid, "axes"),
    (quorvan.parameters, ""),
    (quorvan.parameter_names, ""),
    (quorvan.matrix, "trace"),
])
def test_public_functions_have_signatures_and_docstrings(function, parameters):
    signature = inspect.signature(function)
    plain = signature.replace(
        parameters=[p.replace(annotation=inspect.Parameter.empty) for p in
                    signature.parameters.values()], return_annotation=inspect.Signature.empty)
    assert str(plain) == f"({parameters})"
    assert inspect.getdoc(function)


def _stub_functions():
    """(qualified name, ast function) of every def in the package's stubs."""
    import ast
    import pathlib

    tree = ast.parse((pathlib.Path(quorvan.__file__).parent / "__init__.pyi").read_text())
    for node in tree.body:
        if isinstance(node, ast.FunctionDef):
            yield node.name, node
        elif isinstance(node, ast.ClassDef):
            for item in node.body:
                if isinstance(item, ast.FunctionDef):
                    yield f"{node.name}.{item.name}", item


def test_the_stubs_give_the_real_defaults():
    import ast

    checked = 0
    for name, node in _stub_functions():
        target = quorvan
        for part in name.split("."):
            target = getattr(target, part)
        if name == "Patient.__init__":
            target = quorvan.Patient
        if isinstance(target, property):
            continue
        try:
            runtime = inspect.signature(target)
        except ValueError:  # the mapping's dunders are pybind11's or the C API's
            continue
        arguments = node.args
        stubbed = {a.arg: d for a, d in zip(arguments.args[::-1], arguments.defaults[::-1])}
        stubbed.update({a.arg: d for a, d in zip(arguments.kwonlyargs, arguments.kw_defaults)
                        if d is not None})
        for parameter, default in stubbed.items():
            assert not (isinstance(default, ast.Constant) and default.value is Ellipsis), (
                name, parameter)
            assert ast.literal_eval(default) == runtime.parameters[parameter].default, (
                name, parameter)
            checked += 1
        stub_names = [a.arg for a in arguments.args + arguments.kwonlyargs] + (
            [arguments.vararg.arg] if arguments.vararg else [])
        assert sorted(p for p in runtime.parameters if p != "self") == sorted(
            a for a in stub_names if a != "self"), name
    assert checked >= 12


def test_counts_out_of_range_say_the_range():
    patient = quorvan.Patient()
    for call, message in (
        (lambda: patient.run(10**12), "cycles must be 0 to 1000000, not 1000000000000"),
        (lambda: patient.run(-1), "cycles must be 0 to 1000000, not -1"),
        (lambda: patient.run_until_settled(max_cycles=10**30), "max_cycles must be 0 to"),
        (lambda: patient.trace(10**12), "cycles must be 0 to"),
        (lambda: patient.trace(1, every=0), "every must be at least 1, not 0"),
        (lambda: quorvan.sweep([{}], jobs=-1), "jobs must be 1 to 1024, not -1"),
        (lambda: quorvan.sweep([{}], jobs=0), "jobs must be 1 to 1024, not 0"),
        (lambda: quorvan.sweep([{}], jobs=10**6), "jobs must be 1 to 1024, not 1000000"),
    ):
        with pytest.raises(ValueError) as raised:
            call()
        assert str(raised.value).startswith(message)
    assert patient.cycles_run == 0
    with pytest.raises(TypeError):
        patient.run(2.5)


def test_not_a_patient_file_is_said_once():
    with pytest.raises(ValueError) as raised:
        quorvan.Patient.from_bytes(b"no patient")
    assert str(raised.value).count("not a readable patient file") == 1


def test_os_errors_carry_errno(tmp_path):
    with pytest.raises(FileNotFoundError) as missing:
        quorvan.Patient.open(tmp_path / "missing.ptn")
    assert missing.value.errno == 2
    with pytest.raises(FileNotFoundError):
        quorvan.Patient().save(tmp_path / "no such folder" / "p.ptn")


AFFINITY = textwrap.dedent("""
    import collections, os, sys, quorvan
    cores = sorted(os.sched_getaffinity(0))[:int(sys.argv[1])]
    os.sched_setaffinity(0, set(cores))
    seen = collections.Counter()
    polls = []
    def look(done):
        polls.append(done)
        seen.update(os.listdir("/proc/self/task"))
    study = quorvan._quorvan._Sweep(0, "", b"", [[("Frequency", 60.0 + i)] for i in range(16)],
                                    20, None, "anderson", None, False)
    while not study.finished:
        study.take(0.1)
        look(0)
    # Threads there all along: this one and the study's workers (each point's patient has
    # short-lived threads of its own).
    print(sum(1 for count in seen.values() if count > len(polls) / 2) - 1)
""")


@pytest.mark.skipif(len(os.sched_getaffinity(0)) < 2, reason="needs two processors")
def test_jobs_none_uses_the_processors_the_process_may_use():
    for cores in ("1", "2"):
        out = subprocess.run([sys.executable, "-c", AFFINITY, cores], capture_output=True,
                             text=True, check=True).stdout
        assert int(out) == int(cores), cores


def test_the_example_has_a_help(examples_dir, tmp_path):
    done = subprocess.run([sys.executable, str(examples_dir / "pv_loop.py"), "--help"],
                          capture_output=True, text=True, cwd=tmp_path)
    assert done.returncode == 0 and "usage:" in done.stdout
    assert list(tmp_path.iterdir()) == []


def test_sweep_progress_is_a_tqdm_bar_or_a_plain_line(capsys, monkeypatch):
    points = [{"Frequency": 60 + i} for i in range(3)]
    quiet = quorvan.sweep(points, cycles=1)
    assert capsys.readouterr().err == ""
    pytest.importorskip("tqdm")
    shown = quorvan.sweep(points, cycles=1, progress=True)
    err = capsys.readouterr().err
    assert "quorvan.sweep" in err and "3/3" in err
    assert all(a.same_as(b) for a, b in zip(quiet, shown))
    monkeypatch.setitem(sys.modules, "tqdm", None)  # as where tqdm is not installed
    quorvan.sweep(points, cycles=1, progress=True)
    err = capsys.readouterr().err
    assert err.endswith("quorvan.sweep: 3/3 points\n") and "%" not in err
