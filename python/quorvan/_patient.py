"""The Python face of the native Patient: signatures and docstrings that help() and
inspect.signature read, and the patient's parameters as a mapping."""

from __future__ import annotations

import inspect
import os
import warnings
from typing import Iterator, Optional, Sequence, Union

import numpy as np

from . import _quorvan
from ._quorvan import Patient

DEFAULT_TOLERANCE = 1e-6


def _names() -> list[str]:
    return [row[0] for row in _quorvan._parameter_table()]


def run(self: Patient, cycles: int = 10) -> np.ndarray:
    """Runs whole heart cycles and returns one report per cycle (CYCLE_DTYPE). A cycle
    whose end is no longer finite ends the run, with a RuntimeWarning.

    Ctrl-C stops the run within a tenth of a second with KeyboardInterrupt: the cycle in
    hand is dropped, the patient keeps the cycles it completed (it runs on from the end of
    the last, as after a shorter run) and the exception's ``partial`` holds their
    reports."""
    return self._run(cycles)


def run_until_settled(self: Patient, tol: float = DEFAULT_TOLERANCE,
                      max_cycles: int = 1000, settle: str = "anderson") -> np.ndarray:
    """Runs until the end-of-cycle volumes, pressures and extremes repeat within tol
    (relative) for three cycles, or max_cycles, with a RuntimeWarning when it did not
    settle; last_run says how it ended (its ``settle`` how it got there). ``settle``
    "anderson" (default) extrapolates the cycle map and confirms the result with plain
    cycles, so the reports jump where it moved the state; "plain" runs cycle after cycle
    as quorvan-sim --settle plain. Ctrl-C as for run."""
    return self._run_until_settled(tol, max_cycles, settle)


def trace(self: Patient, cycles: int = 1, every: int = 1,
          signals: Optional[Sequence[str]] = None, dt: Optional[float] = None,
          units: str = "model") -> np.ndarray:
    """Runs whole cycles and returns one row per step kept: steps 0, every, 2*every, ...
    of each cycle, or with ``dt`` (seconds) the points of a time grid, the multiples of
    dt in total simulated time, each between the two steps around it (linearly). A row
    holds ``time`` (the total simulated time, the steps run times their length: it never
    runs backwards), ``cycle`` (as the reports count them), ``cycle_time`` (the time
    within that cycle) and the signals: all of SIGNALS, or those named in
    ``signals`` ("pressure.LV" or "P.LV", "volume.LV" or "V.LV", "flow.LV->Ao" or
    "F.LV->Ao", "Vm.LV" ...), in the model's units or, with ``units="clinical"``, in
    mmHg, ml and l/min. Each field's title says its unit ("pressure.LV [mmHg]"), and
    quorvan.frame names its columns so.

    A trace that fails (no memory for its rows) leaves the patient as it was. Ctrl-C
    stops it within a tenth of a second with KeyboardInterrupt: the cycle in hand is
    dropped, the patient keeps the cycles completed and the exception's ``partial``
    holds their rows."""
    from ._traces import layout

    if dt is not None:
        if every != 1:
            raise ValueError("every and dt choose the rows two ways: give one of them")
        if isinstance(dt, bool) or not isinstance(dt, (int, float, np.floating, np.integer)):
            raise TypeError(f"dt takes a number of seconds, not {type(dt).__name__}")
        if not (float(dt) > 0 and np.isfinite(dt)):
            raise ValueError(f"dt must be a positive number of seconds, not {dt!r}")
    indices, scales, dtype = layout(signals, units)
    try:
        rows = self._trace(cycles, every, 0.0 if dt is None else float(dt), indices, scales)
    except KeyboardInterrupt as stopped:
        stopped.partial = stopped.partial.view(dtype).reshape(-1)
        raise
    return rows.view(dtype).reshape(-1)


def save(self: Patient, path: Union[str, "os.PathLike[str]"]) -> None:
    """Stores the patient into a .ptn file, replacing it only once the new file is
    complete; OSError (with its errno) when it cannot. After a run the stored cycle start
    is the end of its last cycle, so that the file runs on from there."""
    self._save(path)


def to_bytes(self: Patient) -> bytes:
    """The patient's file as bytes, as save writes it (Patient.from_bytes reads them)."""
    return self._to_bytes()


def keys(self: Patient) -> list[str]:
    """Every parameter's name, in the order of parameters()."""
    return _names()


def items(self: Patient) -> list[tuple[str, Union[int, float]]]:
    """(name, edited value) of every parameter."""
    return [(name, self[name]) for name in _names()]


def values(self: Patient) -> list[Union[int, float]]:
    """The edited value of every parameter, in the order of keys()."""
    return [self[name] for name in _names()]


def _iter(self: Patient) -> Iterator[str]:
    return iter(_names())


def _len(self: Patient) -> int:
    return len(_quorvan._parameter_table())


def _contains(self: Patient, name: object) -> bool:
    if not isinstance(name, str):
        return False
    try:
        self[name]
    except KeyError:
        return False
    return True


def get(self: Patient, name: str, default=None):
    """The parameter's edited value, or default for a name no parameter has."""
    try:
        return self[name]
    except KeyError:
        return default


def _repr(self: Patient) -> str:
    name = " ".join(part for part in (self.first_name, self.last_name) if part)
    return (f"Patient({name!r}, Frequency={self['Frequency']}, "
            f"cycles_run={self.cycles_run})")


def _open(path: Union[str, "os.PathLike[str]"]) -> Patient:
    """The patient of a .ptn file; OSError (FileNotFoundError, PermissionError, ...) when
    it cannot be read. A file holding a value its parameter cannot hold (R[9] = 0) opens
    as it is, with a RuntimeWarning naming it."""
    patient = _native_open(path)
    warning = patient._out_of_limits_warning(os.fspath(path))
    if warning:
        warnings.warn(warning, RuntimeWarning, stacklevel=2)
    return patient


def _from_bytes(data: bytes) -> Patient:
    """The patient of a file's bytes; ValueError when they are not one. Values their
    parameters cannot hold are taken as they are, with a RuntimeWarning naming them."""
    patient = _native_from_bytes(data)
    warning = patient._out_of_limits_warning("")
    if warning:
        warnings.warn(warning, RuntimeWarning, stacklevel=2)
    return patient


def _scenario(name: str) -> Patient:
    """A new patient made from the teaching scenario of that name (quorvan.scenarios()):
    the built-in patient with the scenario's settings, its paragraph as the comments.
    ValueError when there is no such scenario."""
    from . import _find_scenario

    found = _find_scenario(name)
    patient = Patient()
    for parameter, value in found["settings"]:
        patient[parameter] = float(value)
    patient.comments = found["comments"]
    return patient


_native_open = Patient.open
_native_from_bytes = Patient.from_bytes

for _name, _function in (
    ("run", run), ("run_until_settled", run_until_settled), ("trace", trace),
    ("save", save), ("to_bytes", to_bytes),
    ("keys", keys), ("items", items), ("values", values), ("get", get),
    ("__iter__", _iter), ("__len__", _len), ("__contains__", _contains),
    ("__repr__", _repr),
):
    setattr(Patient, _name, _function)
    _function.__qualname__ = "Patient." + _name
for _name, _function in (("open", _open), ("from_bytes", _from_bytes), ("scenario", _scenario)):
    _function.__name__ = _name
    _function.__qualname__ = "Patient." + _name
    setattr(Patient, _name, staticmethod(_function))
# Patient(valves="sealed", step=3e-05): the built-in default patient, run with the numerics
# given.
Patient.__signature__ = inspect.Signature([
    inspect.Parameter("valves", inspect.Parameter.POSITIONAL_OR_KEYWORD, default="sealed"),
    inspect.Parameter("step", inspect.Parameter.POSITIONAL_OR_KEYWORD,
                      default=_quorvan.STEP_LENGTH),
])
