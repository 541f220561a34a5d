#!/usr/bin/env bash
# Installs the Debian packages Quorvan needs to build, test and run, but only the
# ones that are missing, so a machine that has everything is left alone.
set -euo pipefail

PACKAGES=(
    build-essential
    cmake
    make
    pkg-config
    clang-format # make test checks the layout of every C++ file first
    gcovr        # make coverage: the report of the lines the tests ran
    libgtest-dev
    libgmock-dev
    libbenchmark-dev
    qt6-base-dev
    qt6-svg-dev # graph windows save their drawings as SVG
    fonts-dejavu-core
    python3 # reads the value files back with its csv module in a test
    python3-dev         # the Python module: headers and the interpreter it is built for
    pybind11-dev        # the Python module's binding
    python3-pybind11    # the same headers where CMake's pybind11 config is found
    python3-numpy       # the Python module: results as arrays
    python3-pytest      # the Python module's tests
    python3-distributed # the Python module's tests: a sweep over a local Dask cluster
    python3-matplotlib  # examples/: the pressure-volume loop as a PNG
    python3-pandas      # the Python module: quorvan.frame's DataFrames
    python3-tqdm        # the Python module: a sweep's progress bar
    python3-venv        # pip install . into a virtual environment, and its test
    python3-setuptools  # the Python package's build backend
    python3-wheel       # pip's wheel of the package
    clang              # make fuzz: the libFuzzer program
    libclang-rt-14-dev # make fuzz: libFuzzer and the sanitizer runtimes of clang
    slurm-wlm          # a test runs the README's study job array on a one-node Slurm
    munge              # Slurm's authentication, started by that test with a key of its own
)

missing=()
for package in "${PACKAGES[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

echo "Installing missing packages: ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
    as_root=()
elif command -v sudo >/dev/null; then
    as_root=(sudo)
else
    echo "error: packages missing (${missing[*]}) and neither root nor sudo available" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update
"${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
