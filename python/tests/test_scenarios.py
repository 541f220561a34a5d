"""The scenario library from Python: the same list quorvan-sim gives, and a patient made
from a scenario runs as the runner runs the scenario."""

import json
import os
import subprocess

import pytest

import quorvan


def test_scenarios_are_the_runners_library():
    names = [s["name"] for s in quorvan.scenarios()]
    listed = subprocess.run([os.environ["QUORVAN_SIM"], "--list-scenarios", "--format", "jsonl"],
                            capture_output=True, text=True, check=True).stdout
    assert names == [json.loads(line)["name"] for line in listed.splitlines()]
    assert "heart-failure" in names


def test_a_scenario_patient_runs_as_the_runner_runs_the_scenario():
    patient = quorvan.Patient.scenario("heart-failure")
    heart_failure = next(s for s in quorvan.scenarios() if s["name"] == "heart-failure")
    assert patient.comments == heart_failure["text"]
    for name, value in heart_failure["settings"]:
        assert patient[name] == float(value)
    report = patient.run(2)
    runner = subprocess.run([os.environ["QUORVAN_SIM"], "--scenario", "heart-failure",
                             "--cycles", "2", "--format", "jsonl"],
                            capture_output=True, text=True, check=True).stdout.splitlines()
    assert report[-1]["indices"]["EF"][7] == json.loads(runner[-1])["indices"]["EF"][7]
    with pytest.raises(ValueError, match='no scenario "nothing"'):
        quorvan.Patient.scenario("nothing")


def test_a_library_file_that_is_not_utf8_is_named_and_the_comments_are_the_runners(
        tmp_path, monkeypatch):
    (tmp_path / "fever.scenario").write_bytes(
        "name: fever\ntitle: Fébrile\ntext: Un patient fébrile — 38 °C.\nset: Frequency=110\n"
        .encode("utf-8"))
    (tmp_path / "latin1.scenario").write_bytes("name: latin1\ntitle: Fébrile\n".encode("latin-1"))
    monkeypatch.setenv("QUORVAN_SCENARIOS", str(tmp_path))
    with pytest.warns(UserWarning, match=r"latin1\.scenario\": line 2: not UTF-8"):
        listed = quorvan.scenarios()
    assert [s["name"] for s in listed] == ["fever"]
    assert listed[0]["title"] == "Fébrile"
    assert listed[0]["comments"] == "Un patient fébrile - 38 °C."

    patient = quorvan.Patient.scenario("fever")
    assert patient.comments == "Un patient fébrile - 38 °C."
    saved = tmp_path / "runner.ptn"
    subprocess.run([os.environ["QUORVAN_SIM"], "--scenario", "fever", "--cycles", "0",
                    "--save", str(saved)], check=True, env=dict(os.environ))
    runners = quorvan.Patient.open(str(saved))
    assert runners.comments == patient.comments
    # Each was made at its own second: the rest is the same to the byte.
    patient.date_of_investigation = runners.date_of_investigation
    assert patient.to_bytes() == saved.read_bytes()
    with pytest.raises(ValueError, match=r"latin1\.scenario\": line 2: not UTF-8"):
        quorvan.Patient.scenario("latin1")
