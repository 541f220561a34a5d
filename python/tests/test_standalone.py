"""The installed package stands alone: its scenario library and batch runner are inside
it, and `make python` asks only for the packages the module needs."""

import json
import os
import pathlib
import shutil
import subprocess
import sys

import pytest

import quorvan

PACKAGE = pathlib.Path(quorvan.__file__).resolve().parent
REPOSITORY = pathlib.Path(__file__).resolve().parents[2]


def test_the_scenarios_are_read_from_inside_the_package(tmp_path, monkeypatch):
    # A copy of the package far from any clone, with one scenario more than the clone's
    # library: only a package that reads its own folder lists it.
    copy = tmp_path / "site" / "quorvan"
    shutil.copytree(PACKAGE, copy)
    (copy / "scenarios" / "extra.scenario").write_text(
        "name: extra\ntitle: Only in this copy\nset: Frequency=72\n")
    environment = {k: v for k, v in os.environ.items() if k != "QUORVAN_SCENARIOS"}
    environment["PYTHONPATH"] = str(tmp_path / "site")
    listed = subprocess.run(
        [sys.executable, "-c",
         "import quorvan; print(quorvan.scenario_folder());"
         "print(*[s['name'] for s in quorvan.scenarios()]);"
         "print(quorvan.Patient.scenario('extra')['Frequency'])"],
        capture_output=True, text=True, cwd=tmp_path, env=environment, check=True)
    folder, names, rate = listed.stdout.splitlines()
    assert pathlib.Path(folder) == copy / "scenarios"
    shipped = sorted(p.stem for p in (REPOSITORY / "scenarios").glob("*.scenario"))
    assert names.split() == sorted(shipped + ["extra"])
    assert float(rate) == 72.0
    monkeypatch.setenv("QUORVAN_SCENARIOS", str(tmp_path / "nowhere"))
    with pytest.raises(OSError, match="nowhere"):
        quorvan.scenarios()


@pytest.mark.parametrize("arguments", [
    ["--version"],
    ["--cycles", "2", "--set", "Frequency=90", "--format", "jsonl"],
    ["--scenario", "heart-failure", "--cycles", "1", "--format", "jsonl"],
    ["--list-scenarios", "--format", "jsonl"],
    ["--sweep", "Frequency=60,80", "--cycles", "1", "--format", "jsonl"],
])
def test_python_m_quorvan_is_the_batch_runner(sim, tmp_path, arguments):
    environment = {k: v for k, v in os.environ.items() if k != "QUORVAN_SCENARIOS"}
    environment["PYTHONPATH"] = str(PACKAGE.parent)
    done = subprocess.run([sys.executable, "-m", "quorvan", *arguments], capture_output=True,
                          text=True, cwd=tmp_path, env=environment)
    assert done.returncode == 0, done.stderr
    expected = sim(*arguments, cwd=tmp_path)
    if "--format" in arguments:
        # A study's rows carry the time they took.
        strip = lambda text: [{k: v for k, v in json.loads(line).items() if k != "seconds"}
                              for line in text.splitlines()]
        assert strip(done.stdout) == strip(expected)
    else:
        assert done.stdout == expected


def test_python_m_quorvan_keeps_the_runners_exit_status(tmp_path):
    environment = dict(os.environ, PYTHONPATH=str(PACKAGE.parent))
    done = subprocess.run([sys.executable, "-m", "quorvan", "--bogus"], capture_output=True,
                          text=True, cwd=tmp_path, env=environment)
    assert done.returncode == 2 and 'unknown argument "--bogus"' in done.stderr


FAKE_TOOLS = {
    # Nothing is installed; apt-get writes what it was asked for.
    "dpkg-query": "#!/bin/sh\nexit 1\n",
    "apt-get": '#!/bin/sh\n[ "$1" = install ] && echo "$@" >> "$ASKED"\nexit 0\n',
    "id": "#!/bin/sh\necho 0\n",
}


def _asked_for(tmp_path, *group):
    tools = tmp_path / "bin"
    tools.mkdir(exist_ok=True)
    for name, text in FAKE_TOOLS.items():
        (tools / name).write_text(text)
        (tools / name).chmod(0o755)
    asked = tmp_path / "asked.txt"
    asked.unlink(missing_ok=True)
    environment = dict(os.environ, PATH=f"{tools}:{os.environ['PATH']}", ASKED=str(asked))
    subprocess.run(["bash", str(REPOSITORY / "scripts/install-deps.sh"), *group],
                   env=environment, check=True, capture_output=True)
    return set(asked.read_text().split()) - {"install", "-y", "--no-install-recommends"}


def test_make_python_asks_only_for_what_the_module_needs(tmp_path):
    module = _asked_for(tmp_path, "python")
    assert module == {"build-essential", "cmake", "make", "pkg-config", "python3-dev",
                      "pybind11-dev", "python3-pybind11", "python3-numpy"}
    everything = _asked_for(tmp_path)
    assert module < everything
    assert {"qt6-base-dev", "slurm-wlm", "clang", "python3-pandas"} <= everything
    makefile = (REPOSITORY / "Makefile").read_text()
    target = makefile[makefile.index("\npython:"):].split("\n\n")[0]
    assert "install-deps.sh python" in target and "deps" not in target.split("\n")[1]
