"""Shared helpers of the quorvan module's tests: the batch runner the module is held to."""

import json
import os
import pathlib
import subprocess

import pytest

REPOSITORY = pathlib.Path(__file__).resolve().parents[2]


def _sim_path():
    given = os.environ.get("QUORVAN_SIM")
    path = pathlib.Path(given) if given else REPOSITORY / "build/release/src/cli/quorvan-sim"
    if not path.exists():
        pytest.fail(f"quorvan-sim not found at {path}; build it or set QUORVAN_SIM")
    return path


@pytest.fixture(scope="session")
def sim():
    """Runs quorvan-sim with the arguments given; returns its stdout."""
    path = _sim_path()

    def run(*arguments, cwd=None, status=0):
        done = subprocess.run([str(path), *map(str, arguments)], capture_output=True,
                              text=True, cwd=cwd)
        assert done.returncode == status, done.stderr
        return done.stdout

    return run


@pytest.fixture(scope="session")
def sim_jsonl(sim):
    """quorvan-sim's per-cycle JSONL objects for the arguments given."""

    def run(*arguments, status=0):
        out = sim(*arguments, "--format", "jsonl", status=status)
        return [json.loads(line) for line in out.splitlines()]

    return run


@pytest.fixture(scope="session")
def examples_dir():
    given = os.environ.get("QUORVAN_EXAMPLES")
    return pathlib.Path(given) if given else REPOSITORY / "examples"
