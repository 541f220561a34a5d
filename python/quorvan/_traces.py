"""Which signals a trace keeps and how its rows are typed: the time columns, then the
signals chosen, each a float64 field whose title says its unit."""

from __future__ import annotations

import difflib
import functools
from typing import Optional, Sequence

import numpy as np

from ._quorvan import SIGNALS, TRACE_COLUMNS
from ._units import check_units, convert, labelled, signal_unit

TIME_COLUMNS = TRACE_COLUMNS[: len(TRACE_COLUMNS) - len(SIGNALS)]

# The short names of the plots and the JSONL beside the value files' stems.
_SHORT = {"P": "pressure", "V": "volume", "F": "flow"}
_INDEX = {name: i for i, name in enumerate(SIGNALS)}


def signal_index(name: str) -> int:
    """The index in SIGNALS of a signal named as the value files name it or by its short
    name (P., V., F.); KeyError with the nearest names for one that is none."""
    if not isinstance(name, str):
        raise TypeError(f"a signal is named by a str, not {type(name).__name__}")
    kind, dot, rest = name.partition(".")
    full = _SHORT.get(kind, kind) + dot + rest
    if full in _INDEX:
        return _INDEX[full]
    near = difflib.get_close_matches(full, SIGNALS, n=3, cutoff=0.75)
    hint = f" (did you mean {', '.join(repr(n) for n in near)}?)" if near else ""
    raise KeyError(f"no signal {name!r}{hint}; the signals are quorvan.SIGNALS, "
                   f"such as 'pressure.LV' ('P.LV'), 'volume.LV' ('V.LV'), 'flow.LV->Ao' "
                   f"('F.LV->Ao'), 'Vm.LV'")


def trace_dtype(names: Sequence[str], units: str = "model") -> np.dtype:
    """The row type of a trace of these signals (canonical names)."""
    columns = list(TIME_COLUMNS) + list(names)
    titles = []
    for column in columns:
        unit = convert(signal_unit(column), units)[0]
        titles.append(labelled(column, unit) if unit else None)
    return np.dtype({"names": columns, "formats": ["<f8"] * len(columns), "titles": titles})


@functools.lru_cache(maxsize=64)
def _layout(names: tuple, units: str):
    indices = [_INDEX[name] for name in names]
    scales = [convert(signal_unit(name), units)[1] for name in names]
    return indices, scales, trace_dtype(names, units)


def layout(signals: Optional[Sequence[str]], units: str):
    """(signal indices, their factors, the row type) of a trace."""
    check_units(units)
    if signals is None:
        names = SIGNALS
    else:
        if isinstance(signals, str):
            raise TypeError('signals takes a list of names, such as ["P.LV", "V.LV"]')
        names = tuple(SIGNALS[signal_index(name)] for name in signals)
        repeated = sorted({n for n in names if names.count(n) > 1})
        if repeated:
            raise ValueError(f"signals names {', '.join(repeated)} more than once")
    return _layout(tuple(names), units)


def units_of(dtype: np.dtype) -> dict[str, str]:
    """Each field's unit, from its title ("pressure.LV [mmHg]"); the model's where a
    field has none."""
    units = {}
    for name in dtype.names:
        title = dtype.fields[name][2] if len(dtype.fields[name]) > 2 else None
        if title and title.endswith("]") and " [" in title:
            units[name] = title[title.rindex(" [") + 2:-1]
        else:
            units[name] = signal_unit(name)
    return units


TRACE_DTYPE = trace_dtype(SIGNALS)
