"""Units of the module's results: the model's own (SI for the state: Pa, m3, m3/s; the
indices in the units the model computes them in) or clinical ones (mmHg, ml, l/min), and
column names that say them ("pressure.LV [mmHg]")."""

from __future__ import annotations

UNIT_CHOICES = ("model", "clinical")

# From the model's unit to the clinical one, with the factor between them; the program
# shows pressures with the same 0.0075 mmHg per Pa.
_CLINICAL = {
    "Pa": ("mmHg", 0.0075),
    "m3": ("ml", 1e6),
    "m3/s": ("l/min", 6e4),
}


def check_units(units: str) -> str:
    if units not in UNIT_CHOICES:
        raise ValueError(f'units must be "model" or "clinical", not {units!r}')
    return units


def convert(unit: str, units: str) -> tuple[str, float]:
    """The unit a value of `unit` has in the units chosen, and the factor to it."""
    if units == "clinical" and unit in _CLINICAL:
        return _CLINICAL[unit]
    return unit, 1.0


def labelled(name: str, unit: str) -> str:
    """The column name that says its unit: "SV.LV [ml]"; a count keeps its bare name."""
    return f"{name} [{unit}]" if unit else name


def signal_unit(column: str) -> str:
    """The model's unit of a trace column."""
    kind, _, _ = column.partition(".")
    return {"time": "s", "cycle_time": "s", "cycle": "", "flow": "m3/s", "volume": "m3",
            "pressure": "Pa", "Vm": "mV", "cca": "mol/l"}.get(kind, "uA/cm2")
