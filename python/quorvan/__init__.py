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
"""

from __future__ import annotations

import dataclasses
import os
from typing import Iterable, Mapping, Optional, Sequence, Union

import numpy as np

from ._quorvan import (
    CYCLE_DTYPE,
    STEP_LENGTH,
    TRACE_COLUMNS,
    TRACE_DTYPE,
    Patient,
    RunOutcome,
    parameter_names,
)
from . import _quorvan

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
    "grid",
    "matrix",
    "parameter_names",
    "run_point",
    "sweep",
]

# Short names in the model's order, as the value files' headers have them.
COMPARTMENTS = tuple(c.split(".", 1)[1] for c in TRACE_COLUMNS if c.startswith("volume."))
CONNECTIONS = tuple(c.split(".", 1)[1] for c in TRACE_COLUMNS if c.startswith("flow."))

PatientLike = Union[None, str, "os.PathLike[str]", bytes, Patient]
Point = Mapping[str, float]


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
) -> list[PointResult]:
    """Runs every point, a mapping of parameter names to values, on the base patient (the
    defaults, a .ptn path, a Patient as its file would store it, or a file's bytes):
    ``cycles`` cycles, or until settled within ``tol`` with ``cycles`` as the limit. The
    points run on ``jobs`` threads (default: one per processor) through the same code as
    quorvan-sim --sweep; results come in point order. Bad names and values raise before
    anything runs; a point that cannot run or fails is reported in its result."""
    kind, file, data = _base(patient)
    edits = [[(str(name), float(value)) for name, value in point.items()] for point in points]
    tolerance = float(tol) if until_settled else None
    raw = _quorvan._sweep(kind, file, data, edits, int(cycles), tolerance,
                          0 if jobs is None else int(jobs))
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
