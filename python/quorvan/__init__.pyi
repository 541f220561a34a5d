# Types of the quorvan package, for editors and type checkers.
import datetime
import os
from typing import Any, Iterable, Iterator, Mapping, Optional, Sequence, Union

import numpy as np

__version__: str
CYCLE_DTYPE: np.dtype
TRACE_DTYPE: np.dtype
TRACE_COLUMNS: tuple[str, ...]
SIGNALS: tuple[str, ...]
COMPARTMENTS: tuple[str, ...]
CONNECTIONS: tuple[str, ...]
STEP_LENGTH: float

class RunOutcome:
    @property
    def cycles_run(self) -> int: ...
    @property
    def settled(self) -> bool: ...
    @property
    def period(self) -> int: ...
    @property
    def first_nonfinite_cycle(self) -> int: ...
    @property
    def refusal(self) -> str: ...
    @property
    def nonfinite_cause(self) -> str: ...
    @property
    def settle(self) -> Optional[dict[str, Any]]: ...

class Patient:
    first_name: str
    last_name: str
    patient_id: str
    age: str
    insurance_company: str
    address_line1: str
    address_line2: str
    address_line3: str
    comments: str
    date_of_investigation: datetime.datetime
    valves: str
    step: float
    def __init__(self, valves: str = 'sealed', step: float = 3e-05) -> None: ...
    @staticmethod
    def open(path: Union[str, os.PathLike[str]]) -> Patient: ...
    @staticmethod
    def from_bytes(data: bytes) -> Patient: ...
    @staticmethod
    def scenario(name: str) -> Patient: ...
    def save(self, path: Union[str, os.PathLike[str]]) -> None: ...
    def to_bytes(self) -> bytes: ...
    def __getitem__(self, name: str) -> Union[int, float]: ...
    def __setitem__(self, name: str, value: float) -> None: ...
    def __contains__(self, name: object) -> bool: ...
    def __iter__(self) -> Iterator[str]: ...
    def __len__(self) -> int: ...
    def keys(self) -> list[str]: ...
    def values(self) -> list[Union[int, float]]: ...
    def items(self) -> list[tuple[str, Union[int, float]]]: ...
    def get(self, name: str, default: Any = None) -> Any: ...
    def run(self, cycles: int = 10) -> np.ndarray: ...
    def run_until_settled(
        self, tol: float = 1e-06, max_cycles: int = 1000, settle: str = "anderson"
    ) -> np.ndarray: ...
    def trace(
        self,
        cycles: int = 1,
        every: int = 1,
        signals: Optional[Sequence[str]] = None,
        dt: Optional[float] = None,
        units: str = "model",
    ) -> np.ndarray: ...
    @property
    def cycles_run(self) -> int: ...
    @property
    def last_run(self) -> RunOutcome: ...

PatientLike = Union[None, str, os.PathLike[str], bytes, Patient]

class PointResult:
    values: dict[str, float]
    reports: np.ndarray
    cycles_run: int
    settled: bool
    period: int
    first_nonfinite_cycle: int
    refusal: str
    index: int
    base: dict[str, float]
    warnings: list[str]
    settle: Optional[dict[str, Any]]
    @property
    def failed(self) -> bool: ...
    @property
    def status(self) -> str: ...
    def same_as(self, other: PointResult) -> bool: ...

def parameters() -> list[dict[str, Any]]: ...
def parameter_names() -> list[str]: ...
def scenarios() -> list[dict]: ...
def scenario_folder() -> str: ...
def matrix(trace: np.ndarray) -> np.ndarray: ...
def grid(axes: Mapping[str, Iterable[float]]) -> list[dict[str, float]]: ...
def frame(data: Any, units: str = "model") -> Any: ...
def to_xarray(results: Any, units: str = "model") -> Any: ...

# A sequence of mappings, or a pandas DataFrame (one row a point, one column a parameter).
Points = Union[Sequence[Mapping[str, float]], Any]

class SweepIterator(Iterator[PointResult]):
    def __iter__(self) -> SweepIterator: ...
    def __next__(self) -> PointResult: ...
    def __len__(self) -> int: ...
    def close(self) -> None: ...
    def __enter__(self) -> SweepIterator: ...
    def __exit__(self, *exception: Any) -> None: ...

def sweep(
    points: Points,
    cycles: int = 10,
    until_settled: bool = False,
    tol: float = 1e-06,
    jobs: Optional[int] = None,
    patient: PatientLike = None,
    progress: bool = False,
    keep: str = "all",
    as_completed: bool = False,
    valves: Optional[str] = None,
    step: Optional[float] = None,
    settle: str = "anderson",
) -> Union[list[PointResult], SweepIterator]: ...
def sweep_iter(
    points: Points,
    cycles: int = 10,
    until_settled: bool = False,
    tol: float = 1e-06,
    jobs: Optional[int] = None,
    patient: PatientLike = None,
    progress: bool = False,
    keep: str = "all",
    valves: Optional[str] = None,
    step: Optional[float] = None,
    settle: str = "anderson",
) -> SweepIterator: ...
def run_point(
    point: Mapping[str, float],
    cycles: int = 10,
    until_settled: bool = False,
    tol: float = 1e-06,
    patient: PatientLike = None,
    keep: str = "all",
    valves: Optional[str] = None,
    step: Optional[float] = None,
    settle: str = "anderson",
) -> PointResult: ...
