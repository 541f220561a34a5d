"""Quorvan's circulation model for Python: patients, their runs and traces as NumPy
arrays, and parameter studies that run on threads or spread over a Dask cluster.

Built for Debian's interpreter, /usr/bin/python3, with Debian's NumPy.

    import quorvan
    p = quorvan.Patient.open("patient.ptn")     # or quorvan.Patient(): the defaults
    p["LV.kChem"] *= 1.2                        # parameters by quorvan-sim --set names
    reports = p.run_until_settled()             # one record per cycle (CYCLE_DTYPE)
    trace = p.trace(cycles=1)                   # one record per step (TRACE_DTYPE)
    trace["pressure.LV"], trace["volume.LV"]    # Pa, m3

Per-cycle reports carry the fields of quorvan-sim --format jsonl, nested as there:
``cycle``, ``start`` [s], ``steps``; ``P["min"]``, ``P["max"]`` [Pa] and ``V["min"]``,
``V["max"]`` [m3] of the 20 compartments; ``indices`` as the model computes them
(``BSA`` [m2], ``SV`` [ml], ``EF`` [%], ``CO`` [l/min], ``SVI`` [ml/m2], ``COI``
[l/min/m2] per compartment; ``MeanP`` [mmHg] of RA, LA, Ao, Pa; ``VR`` [dyn s/cm5]
pulmonary and systemic; ``SW`` [g m], ``SWI`` [g m/m2] of the right and left ventricle;
``VRI`` [dyn s/cm5 m2]); ``end["V"]`` [m3] and ``end["F"]`` [m3/s], the state at the
cycle's end. Compartments and connections are in the model's order (COMPARTMENTS,
CONNECTIONS).

A trace row is the state before a step: ``time`` [s], then the value files' columns:
``flow.<connection>`` [m3/s], ``volume.<compartment>`` [m3], ``pressure.<compartment>``
[Pa], and ``INa``, ``Is``, ``Ik``, ``Ix``, ``Ist`` [uA/cm2], ``Vm`` [mV], ``cca``
[mol/l] of each chamber (``Vm.LV``). ``matrix(trace)`` views it as a 2-D float array.

A patient is a mapping of its parameters (``keys()``, ``items()``, ``in``, iteration);
``parameters()`` is their table. ``frame(...)`` puts reports, traces, studies and the
table into pandas DataFrames. Ctrl-C stops ``run``, ``run_until_settled``, ``trace`` and
``sweep`` between cycles with KeyboardInterrupt: a patient keeps the cycles it completed,
and the exception's ``partial`` holds their reports, rows, or a study's points done.
A patient's pickle holds its whole running state, so that it runs on exactly elsewhere.
"""

from __future__ import annotations

import dataclasses
import os
import sys
import warnings
from typing import Iterable, Mapping, Optional, Sequence, Union

import numpy as np

from ._quorvan import (
    CYCLE_DTYPE,
    STEP_LENGTH,
    TRACE_COLUMNS,
    TRACE_DTYPE,
    Patient,
    RunOutcome,
    __version__,
)
from . import _quorvan
from . import _patient  # noqa: F401  (the Patient's Python methods)
from ._frames import COMPARTMENTS, CONNECTIONS, frame

__all__ = [
    "CYCLE_DTYPE",
    "COMPARTMENTS",
    "CONNECTIONS",
    "STEP_LENGTH",
    "TRACE_COLUMNS",
    "TRACE_DTYPE",
    "Patient",
    "PointResult",
    "RunOutcome",
    "__version__",
    "frame",
    "grid",
    "matrix",
    "parameter_names",
    "parameters",
    "run_point",
    "scenarios",
    "sweep",
]

PatientLike = Union[None, str, "os.PathLike[str]", bytes, Patient]
Point = Mapping[str, float]


def parameters() -> list[dict]:
    """Every parameter a patient takes, as records in the order of quorvan-sim
    --list-parameters: ``name`` (as ``patient[name]`` and --set take it), ``label`` (the
    parameter tree's), ``meaning``, ``unit`` (of the value as the model holds it),
    ``default`` (the built-in patient's), ``lowest`` and ``highest`` (the range in which
    the model's laws are meant to work; NaN where they set no bound) and ``type`` (real,
    integer or switch). ``frame(parameters())`` gives them as a DataFrame."""
    keys = ("name", "label", "meaning", "unit", "default", "lowest", "highest", "type")
    return [dict(zip(keys, row)) for row in _quorvan._parameter_table()]


def scenarios() -> list[dict]:
    """The teaching scenarios shipped with the program (quorvan-sim --list-scenarios), in
    name order: each a dict of name, title, text, settings ((name, value) pairs changing
    the built-in patient), targets (what its settled cycle shows), settle_tolerance and
    settle_limit, and comments (the text as a patient made of it keeps it, in the
    Latin-1 of the patient file): the library inside the package, or the one
    $QUORVAN_SCENARIOS names. Patient.scenario(name) makes a patient of one."""
    rows, error = _quorvan._scenarios(scenario_folder())
    if not rows and error:
        raise OSError(error)
    if error:
        # A bad file is named and left out, as quorvan-sim --list-scenarios does.
        warnings.warn(error, UserWarning, stacklevel=2)
    return [_scenario_dict(row) for row in rows]


_SCENARIO_KEYS = ("name", "title", "text", "settings", "targets", "settle_tolerance",
                  "settle_limit", "comments")


def _scenario_dict(row: tuple) -> dict:
    return dict(zip(_SCENARIO_KEYS, row))


def _find_scenario(name: str) -> dict:
    """The scenario of that name; ValueError saying why there is none (also where two
    files give the name, or the file of it cannot be read)."""
    return _scenario_dict(_quorvan._find_scenario(scenario_folder(), name))


def scenario_folder() -> str:
    """Where scenarios() reads the library: $QUORVAN_SCENARIOS where it is set, else the
    folder inside the package."""
    given = os.environ.get("QUORVAN_SCENARIOS")
    if given:
        return given
    return os.path.join(os.path.dirname(os.path.abspath(__file__)), "scenarios")


def parameter_names() -> list[str]:
    """The name of every parameter, in the order of parameters()."""
    return [row[0] for row in _quorvan._parameter_table()]


def matrix(trace: np.ndarray) -> np.ndarray:
    """The trace as a (steps, len(TRACE_COLUMNS)) float64 array over the same memory."""
    return trace.view(np.float64).reshape(len(trace), len(TRACE_COLUMNS))


def grid(axes: Mapping[str, Iterable[float]]) -> list[dict[str, float]]:
    """Every combination of the axes' values as points, the first axis varying slowest,
    in the order quorvan-sim --sweep runs them."""
    names = list(axes)
    values = [[float(v) for v in axes[name]] for name in names]
    return [dict(zip(names, point)) for point in _quorvan._grid(names, values)]


@dataclasses.dataclass
class PointResult:
    """One point of a study: its values, its per-cycle reports and how its run ended."""

    values: dict
    reports: np.ndarray
    cycles_run: int
    settled: bool
    period: int
    first_nonfinite_cycle: int
    refusal: str

    @property
    def failed(self) -> bool:
        """The point could not run, stopped on values that are not finite, or (for a run
        until settled) did not settle."""
        return bool(self.refusal) or self.first_nonfinite_cycle != 0 or (
            self._until_settled and not self.settled
        )

    _until_settled: bool = dataclasses.field(default=False, repr=False)

    @property
    def status(self) -> str:
        """As quorvan-sim's study rows: "ok", "refused", "not finite" or "not settled"."""
        if self.refusal:
            return "refused"
        if self.first_nonfinite_cycle != 0:
            return "not finite"
        if self._until_settled and not self.settled:
            return "not settled"
        return "ok"

    def __repr__(self) -> str:
        last = ""
        if len(self.reports):
            lv = COMPARTMENTS.index("LV")
            indices = self.reports["indices"][-1]
            last = f", last SV.LV={indices['SV'][lv]:.4g} ml, EF.LV={indices['EF'][lv]:.4g} %"
        return (f"PointResult({self.values!r}, {self.status}, cycles_run={self.cycles_run}"
                f"{last})")

    def same_as(self, other: "PointResult") -> bool:
        """Equal to the bit, reports included."""
        return (
            self.values == other.values
            and self.reports.tobytes() == other.reports.tobytes()
            and (self.cycles_run, self.settled, self.period, self.first_nonfinite_cycle,
                 self.refusal)
            == (other.cycles_run, other.settled, other.period, other.first_nonfinite_cycle,
                other.refusal)
        )


def _base(patient: PatientLike):
    if patient is None:
        return 0, "", b""
    if isinstance(patient, Patient):
        return 2, "", patient.to_bytes()
    if isinstance(patient, (bytes, bytearray)):
        return 2, "", bytes(patient)
    return 1, os.fspath(patient), b""


def sweep(
    points: Sequence[Point],
    cycles: int = 10,
    until_settled: bool = False,
    tol: float = 1e-6,
    jobs: Optional[int] = None,
    patient: PatientLike = None,
    progress: bool = False,
) -> list[PointResult]:
    """Runs every point, a mapping of parameter names to values, on the base patient (the
    defaults, a .ptn path, a Patient as its file would store it, or a file's bytes):
    ``cycles`` cycles, or until settled within ``tol`` with ``cycles`` as the limit. The
    points run on ``jobs`` threads (1 to 1024; default: the cores this process may use,
    as quorvan-sim --jobs) through the same code as quorvan-sim --sweep; results come in
    point order. Bad names and values raise before anything runs; a point that cannot run
    or fails is reported in its result. ``progress=True`` shows the points done (a tqdm bar
    where tqdm is installed, a plain line on stderr otherwise).

    Ctrl-C stops the study within a cycle with KeyboardInterrupt; its ``partial`` holds
    the results of the points completed before it, in point order."""
    kind, file, data = _base(patient)
    edits = [[(str(name), float(value)) for name, value in point.items()] for point in points]
    tolerance = float(tol) if until_settled else None
    bar = _progress_bar(len(edits)) if progress else None
    try:
        raw = _quorvan._sweep(kind, file, data, edits, cycles, tolerance, jobs,
                              None if bar is None else bar.update_to)
    except KeyboardInterrupt as stopped:
        stopped.partial = _results(edits, stopped.partial, until_settled)
        raise
    finally:
        if bar is not None:
            bar.close()
    return _results(edits, raw, until_settled)


class _PlainProgress:
    """The points done as one line on stderr, rewritten in place."""

    def __init__(self, total: int):
        self.total = total
        self.done = -1

    def update_to(self, done: int) -> None:
        if done != self.done:
            self.done = done
            sys.stderr.write(f"\rquorvan.sweep: {done}/{self.total} points")
            sys.stderr.flush()

    def close(self) -> None:
        if self.done >= 0:
            sys.stderr.write("\n")
            sys.stderr.flush()


class _TqdmProgress:
    def __init__(self, tqdm, total: int):
        self.bar = tqdm(total=total, unit="point", desc="quorvan.sweep")

    def update_to(self, done: int) -> None:
        self.bar.update(done - self.bar.n)

    def close(self) -> None:
        self.bar.close()


def _progress_bar(total: int):
    try:
        from tqdm import tqdm
    except ImportError:
        return _PlainProgress(total)
    return _TqdmProgress(tqdm, total)


def _results(edits, raw, until_settled: bool) -> list[PointResult]:
    return [
        PointResult(
            values={name: value for name, value in edit},
            reports=reports,
            cycles_run=outcome.cycles_run,
            settled=outcome.settled,
            period=outcome.period,
            first_nonfinite_cycle=outcome.first_nonfinite_cycle,
            refusal=refusal,
            _until_settled=until_settled,
        )
        for edit, (reports, outcome, refusal) in zip(edits, raw)
    ]


def run_point(
    point: Point,
    cycles: int = 10,
    until_settled: bool = False,
    tol: float = 1e-6,
    patient: PatientLike = None,
) -> PointResult:
    """One point of a study, as sweep runs it: the unit of work to spread over a Dask
    cluster, ``client.map(quorvan.run_point, points, cycles=20, patient=base)``."""
    return sweep([point], cycles=cycles, until_settled=until_settled, tol=tol, jobs=1,
                 patient=patient)[0]
