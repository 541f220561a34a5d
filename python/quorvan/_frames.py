"""Reports, studies, traces and the parameter table as pandas DataFrames, and a full grid
of a study as an xarray Dataset (pandas and xarray are imported only here, when a frame
is asked for). Column names say their units: "SV.LV [ml]", "Pmax.Ao [mmHg]"."""

from __future__ import annotations

import math
import re
from typing import Any, Sequence

import numpy as np

from ._quorvan import CYCLE_DTYPE, TRACE_COLUMNS, __version__
from ._traces import units_of
from ._units import check_units, convert, labelled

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
    ("forward", ("measured", "forward"), _VALVES, "ml"),
    ("regurgitantFraction", ("measured", "regurgitantFraction"), _VALVES, "%"),
    ("forwardCO", ("measured", "forwardCO"), None, "l/min"),
    ("forwardSV", ("measured", "forwardSV"), _VENTRICLES, "ml"),
    ("forwardOutput", ("measured", "forwardOutput"), _VENTRICLES, "l/min"),
    ("forwardVR", ("measured", "forwardVR"), _CIRCUITS, "dyn s/cm5"),
)
# A study row's own columns before the last cycle's.
_POINT_COLUMNS = ("point", "status", "cycles", "settled", "period", "message", "warnings")


def _cycle_columns(reports: np.ndarray, units: str) -> tuple[dict[str, np.ndarray], dict[str, str]]:
    columns: dict[str, np.ndarray] = {"cycle": reports["cycle"],
                                      "start [s]": reports["start"], "steps": reports["steps"],
                                      "valves": reports["valves"], "step [s]": reports["step"]}
    unit_of = {"cycle": "", "start [s]": "s", "steps": "", "valves": "", "step [s]": "s"}
    for prefix, (group, field), slots, model_unit in _CYCLE_GROUPS:
        unit, factor = convert(model_unit, units)
        values = reports[group][field]
        if factor != 1.0:
            values = values * factor
        if slots is None:
            name = labelled(prefix, unit)
            columns[name] = values
            unit_of[name] = unit
            continue
        for i, slot in enumerate(slots):
            name = labelled(f"{prefix}.{slot}", unit)
            columns[name] = values[:, i]
            unit_of[name] = unit
    return columns, unit_of


def _is_point_results(value: Any) -> bool:
    return isinstance(value, (list, tuple)) and bool(value) and all(
        hasattr(v, "reports") and hasattr(v, "values") and hasattr(v, "status") for v in value)


def _canonical(name: str) -> str:
    """The parameter table's spelling of a name: "R[09]" is "R[9]"."""
    return re.sub(r"\[0+(?=\d)", "[", name)


def _swept_names(results: Sequence[Any]) -> list[str]:
    """Every parameter any point sets, in the order they first appear."""
    names: dict[str, None] = {}
    for result in results:
        names.update(dict.fromkeys(_canonical(name) for name in result.values))
    return list(names)


def _value_of(result: Any, name: str) -> float:
    """The point's value of a parameter: its own, or the base patient's it ran on."""
    for given, value in result.values.items():
        if _canonical(given) == name:
            return value
    base = getattr(result, "base", None) or {}
    return base.get(name, math.nan)


def _study_frame(pd, results: Sequence[Any], units: str):
    names = _swept_names(results)
    rows = []
    unit_of: dict[str, str] = {}
    for result in results:
        row = {"point": result.index, "status": result.status, "cycles": result.cycles_run,
               "settled": result.settled, "period": result.period,
               "message": result.refusal,
               "warnings": "; ".join(getattr(result, "warnings", []))}
        # How a run until settled got there, as the runner's JSONL "settle".
        for key, value in (getattr(result, "settle", None) or {}).items():
            row[f"settle.{key}"] = value
        if len(result.reports):
            columns, unit_of = _cycle_columns(result.reports[-1:], units)
            row.update({name: column[0] for name, column in columns.items()
                        if name not in ("cycle", "start [s]", "steps")})
        rows.append(row)
    if not names:
        index = pd.Index([r.index for r in results], name="point")
    elif len(names) == 1:
        index = pd.Index([_value_of(r, names[0]) for r in results], name=names[0])
    else:
        index = pd.MultiIndex.from_tuples(
            [tuple(_value_of(r, n) for n in names) for r in results], names=names)
    df = pd.DataFrame(rows, index=index)
    if not names:
        df = df.drop(columns="point")
    return df, {name: unit for name, unit in unit_of.items() if name in df.columns}


def frame(data: Any, units: str = "model"):
    """A pandas DataFrame of

    * per-cycle reports (``run``, ``run_until_settled``): one row per cycle, the columns
      ``cycle``, ``start [s]``, ``steps`` and ``Pmin.<compartment> [Pa]``, ``Pmax.``,
      ``Vmin. [m3]``, ``Vmax.``, ``BSA [m2]``, ``SV. [ml]``, ``EF. [%]``, ``CO. [l/min]``,
      ``SVI.``, ``COI.``, ``MeanP.<RA|LA|Ao|Pa> [mmHg]``, ``VR.<pulmonary|systemic>``,
      ``SW.<RV|LV>``, ``SWI.``, ``VRI.``, ``Vend.``, ``Fend.<connection> [m3/s]``, and the
      measured ``Fmean.``, ``Pmean.``, ``backward.<valve>``, ``forward.<valve>``,
      ``regurgitantFraction.<valve>``, ``forwardCO``, ``forwardSV.<RV|LV>``,
      ``forwardOutput.<RV|LV>``, ``forwardVR.<pulmonary|systemic>``, and ``valves`` and
      ``step [s]``, how the cycle was integrated;
    * the results of ``sweep`` or ``sweep_iter`` (any points: a baseline ``{}``, points
      that set different parameters): one row per point, indexed by every parameter any
      point sets (a point that does not set one has the base patient's value), with the
      point's ``point`` (its place in the points), ``status`` ("ok", "warning", "refused",
      "not finite", "not settled"), ``cycles``, ``settled``, ``period``, ``message``,
      ``warnings`` (its causes joined by "; ", empty for none) and its last cycle's
      columns;
    * a trace: one row per kept step, its columns;
    * ``parameters()``: one row per parameter, indexed by name.

    Every column's name says its unit ("SV.LV [ml]"), so that the unit stays with the
    column through arithmetic and selection; ``units="clinical"`` gives pressures in
    mmHg, volumes in ml and flows in l/min (the model's own units otherwise: Pa, m3,
    m3/s). ``df.attrs["units"]`` maps columns to units as well, ``df.attrs["version"]``
    is the version of quorvan that made the data."""
    import pandas as pd

    check_units(units)
    if isinstance(data, np.ndarray) and data.dtype == CYCLE_DTYPE:
        columns, unit_of = _cycle_columns(data, units)
        df = pd.DataFrame(columns)
    elif isinstance(data, np.ndarray) and data.dtype.names and data.dtype.names[0] == "time" \
            and all(data.dtype[n] == np.float64 for n in data.dtype.names):
        columns = {}
        unit_of = {}
        for name, unit in units_of(data.dtype).items():
            target, factor = convert(unit, units)
            label = labelled(name, target)
            columns[label] = data[name] * factor if factor != 1.0 else data[name]
            unit_of[label] = target
        df = pd.DataFrame(columns)
    elif _is_point_results(data):
        df, unit_of = _study_frame(pd, data, units)
    elif isinstance(data, (list, tuple)) and data and all(
            isinstance(r, dict) and "name" in r for r in data):
        df = pd.DataFrame(list(data)).set_index("name")
        unit_of = {}
    else:
        raise TypeError("frame takes per-cycle reports, a trace, the results of sweep or "
                        "parameters(), not " + type(data).__name__)
    df.attrs["units"] = unit_of
    df.attrs["version"] = __version__
    return df


def to_xarray(results: Any, units: str = "model"):
    """The results of a study over a full grid (every combination of the swept values
    once, as ``grid`` makes them) as an xarray Dataset: its dimensions the swept
    parameters, one variable per column of ``frame(results, units)``, each with its unit
    in ``attrs["units"]`` (and in its name). ValueError where the points are no full
    grid (say which combination is missing or repeated)."""
    import pandas as pd

    df = results if isinstance(results, pd.DataFrame) else frame(results, units)
    if not isinstance(df.index, pd.MultiIndex) and df.index.name in (None, "point"):
        raise ValueError("to_xarray takes a study whose points set parameters")
    repeated = df.index[df.index.duplicated()]
    if len(repeated):
        raise ValueError(f"not a full grid: the point {repeated[0]!r} is there more than once")
    if isinstance(df.index, pd.MultiIndex):
        levels = [df.index.get_level_values(i).unique() for i in range(df.index.nlevels)]
        full = math.prod(len(level) for level in levels)
        if full != len(df):
            present = set(df.index)
            missing = next(p for p in pd.MultiIndex.from_product(levels) if p not in present)
            raise ValueError(f"not a full grid: {len(df)} points of {full} combinations, "
                             f"{dict(zip(df.index.names, missing))} is missing")
    dataset = df.to_xarray()
    for name, unit in df.attrs.get("units", {}).items():
        if name in dataset:
            dataset[name].attrs["units"] = unit
            # Plots label a variable "long_name [units]".
            suffix = f" [{unit}]"
            dataset[name].attrs["long_name"] = name[: -len(suffix)] if name.endswith(suffix) else name
    dataset.attrs["version"] = df.attrs.get("version", __version__)
    return dataset
