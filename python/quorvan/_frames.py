"""Reports, studies, traces and the parameter table as pandas DataFrames (pandas is
imported only here, when a frame is asked for)."""

from __future__ import annotations

from typing import Any, Sequence

import numpy as np

from ._quorvan import CYCLE_DTYPE, TRACE_COLUMNS, TRACE_DTYPE, __version__

COMPARTMENTS = tuple(c.split(".", 1)[1] for c in TRACE_COLUMNS if c.startswith("volume."))
CONNECTIONS = tuple(c.split(".", 1)[1] for c in TRACE_COLUMNS if c.startswith("flow."))

# The per-cycle columns: (column prefix, path into CYCLE_DTYPE, names of the slots, unit).
_MEAN_PRESSURES = ("RA", "LA", "Ao", "Pa")
_CIRCUITS = ("pulmonary", "systemic")
_VENTRICLES = ("RV", "LV")
_VALVES = ("tricuspid", "pulmonary", "mitral", "aortic")
_CYCLE_GROUPS = (
    ("Pmin", ("P", "min"), COMPARTMENTS, "Pa"),
    ("Pmax", ("P", "max"), COMPARTMENTS, "Pa"),
    ("Vmin", ("V", "min"), COMPARTMENTS, "m3"),
    ("Vmax", ("V", "max"), COMPARTMENTS, "m3"),
    ("BSA", ("indices", "BSA"), None, "m2"),
    ("SV", ("indices", "SV"), COMPARTMENTS, "ml"),
    ("EF", ("indices", "EF"), COMPARTMENTS, "%"),
    ("CO", ("indices", "CO"), COMPARTMENTS, "l/min"),
    ("SVI", ("indices", "SVI"), COMPARTMENTS, "ml/m2"),
    ("COI", ("indices", "COI"), COMPARTMENTS, "l/min/m2"),
    ("MeanP", ("indices", "MeanP"), _MEAN_PRESSURES, "mmHg"),
    ("VR", ("indices", "VR"), _CIRCUITS, "dyn s/cm5"),
    ("SW", ("indices", "SW"), _VENTRICLES, "g m"),
    ("SWI", ("indices", "SWI"), _VENTRICLES, "g m/m2"),
    ("VRI", ("indices", "VRI"), _CIRCUITS, "dyn s/cm5 m2"),
    ("Vend", ("end", "V"), COMPARTMENTS, "m3"),
    ("Fend", ("end", "F"), CONNECTIONS, "m3/s"),
    ("Fmean", ("measured", "Fmean"), CONNECTIONS, "l/min"),
    ("Pmean", ("measured", "Pmean"), COMPARTMENTS, "mmHg"),
    ("backward", ("measured", "backward"), _VALVES, "ml"),
    ("forwardCO", ("measured", "forwardCO"), None, "l/min"),
)


def _trace_unit(column: str) -> str:
    kind, _, _ = column.partition(".")
    return {"time": "s", "flow": "m3/s", "volume": "m3", "pressure": "Pa", "Vm": "mV",
            "cca": "mol/l"}.get(kind, "uA/cm2")


def _cycle_columns(reports: np.ndarray) -> tuple[dict[str, np.ndarray], dict[str, str]]:
    columns: dict[str, np.ndarray] = {
        "cycle": reports["cycle"], "start": reports["start"], "steps": reports["steps"]}
    units = {"cycle": "", "start": "s", "steps": ""}
    for prefix, (group, field), slots, unit in _CYCLE_GROUPS:
        values = reports[group][field]
        if slots is None:
            columns[prefix] = values
            units[prefix] = unit
            continue
        for i, slot in enumerate(slots):
            name = f"{prefix}.{slot}"
            columns[name] = values[:, i]
            units[name] = unit
    return columns, units


def _is_point_results(value: Any) -> bool:
    return isinstance(value, (list, tuple)) and bool(value) and all(
        hasattr(v, "reports") and hasattr(v, "values") and hasattr(v, "status") for v in value)


def _study_frame(pd, results: Sequence[Any]):
    names = list(results[0].values)
    rows = []
    units: dict[str, str] = {}
    for result in results:
        row = {"status": result.status, "cycles": result.cycles_run,
               "settled": result.settled, "period": result.period,
               "message": result.refusal}
        if len(result.reports):
            columns, units = _cycle_columns(result.reports[-1:])
            row.update({name: column[0] for name, column in columns.items()
                        if name not in ("cycle", "start", "steps")})
        rows.append(row)
    index = [tuple(r.values[n] for n in names) for r in results]
    if len(names) == 1:
        index = pd.Index([i[0] for i in index], name=names[0])
    else:
        index = pd.MultiIndex.from_tuples(index, names=names)
    df = pd.DataFrame(rows, index=index)
    df.attrs["units"] = {name: unit for name, unit in units.items() if name in df.columns}
    return df


def frame(data: Any):
    """A pandas DataFrame of

    * per-cycle reports (``run``, ``run_until_settled``): one row per cycle, the columns
      ``cycle``, ``start``, ``steps`` and ``Pmin.<compartment>``, ``Pmax.``, ``Vmin.``,
      ``Vmax.``, ``BSA``, ``SV.``, ``EF.``, ``CO.``, ``SVI.``, ``COI.``, ``MeanP.<RA|LA|Ao|Pa>``,
      ``VR.<pulmonary|systemic>``, ``SW.<RV|LV>``, ``SWI.``, ``VRI.``, ``Vend.``,
      ``Fend.<connection>``;
    * the results of ``sweep``: one row per point, indexed by the swept parameters (their
      values as run), with the point's ``status`` ("ok", "refused", "not finite", "not
      settled"), ``cycles``, ``settled``, ``period``, ``message`` and the last cycle's
      columns;
    * a trace: one row per step, the trace's columns;
    * ``parameters()``: one row per parameter, indexed by name.

    Units are in ``df.attrs["units"]`` (column to unit), the version of quorvan that made
    the data in ``df.attrs["version"]``."""
    import pandas as pd

    if isinstance(data, np.ndarray) and data.dtype == CYCLE_DTYPE:
        columns, units = _cycle_columns(data)
        df = pd.DataFrame(columns)
    elif isinstance(data, np.ndarray) and data.dtype == TRACE_DTYPE:
        df = pd.DataFrame(data)
        units = {column: _trace_unit(column) for column in TRACE_COLUMNS}
    elif _is_point_results(data):
        df = _study_frame(pd, data)
        units = df.attrs["units"]
    elif isinstance(data, (list, tuple)) and data and all(
            isinstance(r, dict) and "name" in r for r in data):
        df = pd.DataFrame(list(data)).set_index("name")
        units = {}
    else:
        raise TypeError("frame takes per-cycle reports, a trace, the results of sweep or "
                        "parameters(), not " + type(data).__name__)
    df.attrs["units"] = units
    df.attrs["version"] = __version__
    return df
