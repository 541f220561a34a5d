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
    with pytest.raises(ValueError, match="no scenario 'nothing'"):
        quorvan.Patient.scenario("nothing")
