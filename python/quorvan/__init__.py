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

A trace row is the state before a step: ``time`` [s] (the steps run times their
length), ``cycle``, ``cycle_time`` [s], then the value files' signals (SIGNALS) or
those asked for (``trace(signals=["P.LV", "V.LV", "flow.LV->Ao"])``): ``flow.<connection>``
[m3/s], ``volume.<compartment>`` [m3], ``pressure.<compartment>`` [Pa] (with
``units="clinical"``: l/min, ml, mmHg), and ``INa``, ``Is``, ``Ik``, ``Ix``, ``Ist``
[uA/cm2], ``Vm`` [mV], ``cca`` [mol/l] of each chamber (``Vm.LV``); each field's title
says its unit. ``matrix(trace)`` views it as a 2-D float array.

A patient is a mapping of its parameters (``keys()``, ``items()``, ``in``, iteration);
``parameters()`` is their table. ``frame(...)`` puts reports, traces, studies and the
table into pandas DataFrames whose column names say their units; ``to_xarray(...)`` a
study over a full grid into an xarray Dataset. ``sweep`` runs a study on threads,
``sweep_iter`` hands each point over as it finishes. Ctrl-C stops ``run``,
``run_until_settled``, ``trace``, ``sweep`` and ``sweep_iter`` within a tenth of a
second with KeyboardInterrupt: a patient keeps the cycles it completed, and the
exception's ``partial`` holds their reports, rows, or a study's finished points.
A patient's pickle holds its whole running state, so that it runs on exactly elsewhere.
"""

from __future__ import annotations

import collections
import dataclasses
import os
import sys
import warnings
from typing import Iterable, Mapping, Optional, Sequence, Union

import numpy as np

from ._quorvan import (
    CYCLE_DTYPE,
    SIGNALS,
    STEP_LENGTH,
    TRACE_COLUMNS,
    Patient,
    RunOutcome,
    __version__,
)
from . import _quorvan
from . import _patient  # noqa: F401  (the Patient's Python methods)
from ._frames import COMPARTMENTS, CONNECTIONS, frame, to_xarray
from ._traces import TRACE_DTYPE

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
    "SIGNALS",
    "SweepIterator",
    "__version__",
    "frame",
    "grid",
    "matrix",
    "parameter_names",
    "parameters",
    "run_point",
    "scenario_folder",
    "scenarios",
    "sweep",
    "sweep_iter",
    "to_xarray",
]

PatientLike = Union[None, str, "os.PathLike[str]", bytes, Patient]
Point = Mapping[str, float]


def parameters() -> list[dict]:
    """Every parameter a patient takes, as records in the order of quorvan-sim
    --list-parameters: ``name`` (as ``patient[name]`` and --set take it), ``label`` (the
    parameter tree's), ``meaning``, ``unit`` (of the value as the model holds it),
    ``default`` (the built-in patient's), ``lowest`` and ``highest`` (the range in which
    the model's laws are meant to work; NaN where they set no bound), ``type`` (real,
    integer or switch) and ``allowed`` (what the parameter can hold at all, as "above 0"
    or "0 to 1"; None where any value can: a value outside it is refused with ValueError).
    ``frame(parameters())`` gives them as a DataFrame."""
    keys = ("name", "label", "meaning", "unit", "default", "lowest", "highest", "type",
            "allowed")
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
    """The trace as a (rows, columns) float64 array over the same memory, its columns in
    the order of trace.dtype.names (TRACE_COLUMNS for a trace of every signal)."""
    return trace.view(np.float64).reshape(len(trace), len(trace.dtype.names))


def grid(axes: Mapping[str, Iterable[float]]) -> list[dict[str, float]]:
    """Every combination of the axes' values as points, the first axis varying slowest,
    in the order quorvan-sim --sweep runs them."""
    names = list(axes)
    values = [[float(v) for v in axes[name]] for name in names]
    return [dict(zip(names, point)) for point in _quorvan._grid(names, values)]


@dataclasses.dataclass
class PointResult:
    """One point of a study: its values, its per-cycle reports (with keep="last" the last
    cycle's alone) and how its run ended. ``index`` is its place in the study's points;
    ``base`` the base patient's values of the parameters the study sets (frame takes a
    point's missing values from it)."""

    values: dict
    reports: np.ndarray
    cycles_run: int
    settled: bool
    period: int
    first_nonfinite_cycle: int
    refusal: str
    _until_settled: bool = dataclasses.field(default=False, repr=False)
    index: int = 0
    # How a run until settled got there (RunOutcome.settle); None for a fixed run.
    settle: Optional[dict] = None
    base: dict = dataclasses.field(default_factory=dict, repr=False, compare=False)
    # Where its cycles left what the model can represent, each cause once at its first
    # cycle ("cycle 5: the volume of the Right Ventricle went below zero ..."), as
    # Patient.run warns of them.
    warnings: list = dataclasses.field(default_factory=list)

    @property
    def failed(self) -> bool:
        """The point could not run, stopped on values that are not finite, or (for a run
        until settled) did not settle."""
        return bool(self.refusal) or self.first_nonfinite_cycle != 0 or (
            self._until_settled and not self.settled
        )

    @property
    def status(self) -> str:
        """As quorvan-sim's study rows: "ok", "warning" (see ``warnings``), "refused", "not
        finite" or "not settled"."""
        if self.refusal:
            return "refused"
        if self.first_nonfinite_cycle != 0:
            return "not finite"
        if self._until_settled and not self.settled:
            return "not settled"
        return "warning" if self.warnings else "ok"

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
    """(kind, file, bytes) for the engine and the base as a Patient, to read its values."""
    if patient is None:
        return 0, "", b"", Patient()
    if isinstance(patient, Patient):
        data = patient.to_bytes()
    elif isinstance(patient, (bytes, bytearray)):
        data = bytes(patient)
    else:
        # The file is read once: one replaced or removed meanwhile changes no point.
        data = Patient.open(os.fspath(patient)).to_bytes()
    return 2, "", data, Patient.from_bytes(data)


def _number(name: str, value) -> float:
    if isinstance(value, (str, bytes)) or not hasattr(value, "__float__"):
        raise TypeError(f"point[{name!r}] takes a number (int or float), not "
                        f"{type(value).__name__} {value!r}")
    return float(value)


def _points_of(points) -> list[dict]:
    """The points as dicts: a sequence of mappings, or a DataFrame's rows (one column a
    parameter; an empty cell leaves that parameter as the base patient's)."""
    if isinstance(points, Mapping):
        raise TypeError("points is a list of points; a study of one is [{...}]")
    if hasattr(points, "to_dict") and hasattr(points, "columns"):
        import pandas as pd

        return [{str(name): value for name, value in row.items() if not pd.isna(value)}
                for row in points.to_dict("records")]
    return [dict(point) for point in points]


class _Study:
    """A study started on the engine's worker threads."""

    def __init__(self, points, cycles, until_settled, tol, jobs, patient, progress, keep,
                 valves, step, settle):
        if keep not in ("all", "last"):
            raise ValueError(f'keep must be "all" or "last", not {keep!r}')
        # How every point is integrated: as told, else as a Patient given as the base is.
        if valves is None:
            valves = patient.valves if isinstance(patient, Patient) else "sealed"
        if step is None:
            step = patient.step if isinstance(patient, Patient) else STEP_LENGTH
        self.points = _points_of(points)
        kind, file, data, base = _base(patient)
        edits = [[(str(name), _number(str(name), value)) for name, value in point.items()]
                 for point in self.points]
        # A point's values as run.
        self.points = [dict(edit) for edit in edits]
        tolerance = float(tol) if until_settled else None
        self.native = _quorvan._Sweep(kind, file, data, edits, cycles, tolerance, str(settle),
                                      jobs, keep == "last", str(valves), float(step))
        self.until_settled = until_settled
        # Every parameter of the base (and each spelling the points use), so that a
        # frame of results from several studies (run_point on a cluster) finds them all.
        names = dict.fromkeys(parameter_names())
        names.update(dict.fromkeys(name for point in self.points for name in point))
        self.base = {name: base[name] for name in names}
        self.bar = _progress_bar(len(self.points)) if progress else None
        self.done = 0

    def results(self, raw) -> list[PointResult]:
        out = [
            PointResult(
                values=self.points[index],
                reports=reports,
                cycles_run=outcome.cycles_run,
                settled=outcome.settled,
                period=outcome.period,
                first_nonfinite_cycle=outcome.first_nonfinite_cycle,
                refusal=refusal,
                _until_settled=self.until_settled,
                index=index,
                settle=outcome.settle,
                base=self.base,
                warnings=list(point_warnings),
            )
            for index, reports, outcome, refusal, point_warnings in raw
        ]
        self.done += len(out)
        if self.bar is not None and out:
            try:
                self.bar.update_to(self.done)
            except KeyboardInterrupt as stopped:
                # Ctrl-C while the bar is drawn: these points have finished all the same.
                stopped.finished = getattr(stopped, "finished", []) + out
                raise
        return out

    def close(self) -> list[PointResult]:
        left = self.results(self.native.stop())
        if self.bar is not None:
            self.bar.close()
            self.bar = None
        return left


class SweepIterator:
    """The results of a study, each as soon as its point has finished (in the order they
    finish; ``result.index`` is the point's place). Closing it (``close()``, the end of a
    ``with`` block, or dropping it) stops the points still running."""

    def __init__(self, study: _Study):
        self._study = study
        self._count = len(study.points)
        self._ready: collections.deque = collections.deque()

    def __iter__(self) -> "SweepIterator":
        return self

    def __len__(self) -> int:
        """The study's number of points."""
        return self._count

    def __next__(self) -> PointResult:
        study = self._study
        while not self._ready:
            if study is None or study.native.finished:
                self.close()
                raise StopIteration
            try:
                self._ready.extend(study.results(study.native.take(0.05)))
            except KeyboardInterrupt as stopped:
                finished = (list(self._ready) + getattr(stopped, "finished", []) +
                            study.results(getattr(stopped, "partial", [])))
                self._ready.clear()
                stopped.partial = sorted(finished + self._close(), key=lambda r: r.index)
                raise
        result = self._ready.popleft()
        if result.warnings:
            # As Patient.run warns of each cause, naming the caller's line.
            warnings.warn(f"point {result.index} {result.values}: " + "; ".join(result.warnings),
                          UserWarning, stacklevel=_callers_level())
        return result

    def _close(self) -> list[PointResult]:
        study, self._study = self._study, None
        return study.close() if study is not None else []

    def close(self) -> None:
        """Stops the points still running; the results not taken yet are dropped."""
        self._close()
        self._ready.clear()

    def __enter__(self) -> "SweepIterator":
        return self

    def __exit__(self, *exception) -> None:
        self.close()

    def __del__(self) -> None:
        try:
            self._close()
        except Exception:
            pass


def _callers_level() -> int:
    """The stacklevel of a warning that names the first caller outside this package."""
    here = os.path.dirname(os.path.abspath(__file__))
    frame = sys._getframe(1)
    level = 1
    while frame is not None and os.path.dirname(os.path.abspath(frame.f_code.co_filename)) == here:
        frame = frame.f_back
        level += 1
    return level


def sweep_iter(
    points,
    cycles: int = 10,
    until_settled: bool = False,
    tol: float = 1e-6,
    jobs: Optional[int] = None,
    patient: PatientLike = None,
    progress: bool = False,
    keep: str = "all",
    valves: Optional[str] = None,
    step: Optional[float] = None,
    settle: str = "anderson",
) -> SweepIterator:
    """Runs a study as sweep does and yields each point's PointResult as soon as it has
    finished, in the order they finish (``result.index`` is its place in the points):
    for a progress plot, or to store each result before the next, so that a study that
    dies keeps what it did. Bad names and values raise here, before anything runs.
    A point whose cycles left what the model can represent has them in its ``warnings``
    and the status "warning", and a UserWarning says so as the point is yielded (sweep and
    run_point too), as Patient.run warns.
    Ctrl-C stops the study with KeyboardInterrupt; its ``partial`` holds the points that
    finished and were not yielded yet."""
    # The parameters, by name: sweep and run_point hand theirs on the same way.
    return SweepIterator(_Study(**locals()))


def sweep(
    points,
    cycles: int = 10,
    until_settled: bool = False,
    tol: float = 1e-6,
    jobs: Optional[int] = None,
    patient: PatientLike = None,
    progress: bool = False,
    keep: str = "all",
    as_completed: bool = False,
    valves: Optional[str] = None,
    step: Optional[float] = None,
    settle: str = "anderson",
):
    """Runs every point on the base patient (the defaults, a .ptn path, a Patient as its
    file would store it, or a file's bytes): ``cycles`` cycles, or until settled within
    ``tol`` with ``cycles`` as the limit. A point is a mapping of parameter names to
    values (``{}``: the base patient itself), and the points may set different
    parameters; ``points`` may also be a pandas DataFrame, one row a point and one
    column a parameter (an empty cell leaves it as the base patient's). The points run on
    ``jobs`` threads (1 to 1024; default: the cores this process may use, as quorvan-sim
    --jobs) through the same code as quorvan-sim --sweep; results come in point order
    (``as_completed=True``: as sweep_iter, each as it finishes). ``keep="last"`` keeps
    only each point's last cycle. Bad names and values raise before anything runs; a
    point that cannot run or fails is reported in its result. ``settle`` says how a run
    until settled gets there, as in Patient.run_until_settled. ``progress=True`` shows
    the points done (a tqdm bar where tqdm is installed, a plain line on stderr
    otherwise). ``valves`` ("sealed" or "step-end") and ``step`` (s) say how every point
    is integrated; by default those of a Patient given as the base, else "sealed" and
    3e-5.

    Ctrl-C stops the study within a tenth of a second with KeyboardInterrupt; its
    ``partial`` holds every point that finished (in point order, each with its
    ``index``); the points still running are dropped."""
    # A copy: a debugger that reads the frame would add its later names to locals() itself.
    options = dict(locals())  # sweep_iter's parameters and as_completed
    del options["as_completed"]
    results = sweep_iter(**options)
    if as_completed:
        return results
    done: list[PointResult] = []
    try:
        for result in results:
            done.append(result)
    except KeyboardInterrupt as stopped:
        stopped.partial = sorted(done + getattr(stopped, "partial", []), key=lambda r: r.index)
        raise
    return sorted(done, key=lambda r: r.index)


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


def run_point(
    point: Point,
    cycles: int = 10,
    until_settled: bool = False,
    tol: float = 1e-6,
    patient: PatientLike = None,
    keep: str = "all",
    valves: Optional[str] = None,
    step: Optional[float] = None,
    settle: str = "anderson",
) -> PointResult:
    """One point of a study, as sweep runs it: the unit of work to spread over a Dask
    cluster, ``client.map(quorvan.run_point, points, cycles=20, patient=base)``;
    ``valves`` and ``step`` as for sweep."""
    options = dict(locals())  # sweep's parameters but the points, the threads and the progress
    del options["point"]
    return sweep([point], jobs=1, **options)[0]
