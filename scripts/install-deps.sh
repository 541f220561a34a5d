#!/usr/bin/env bash
# Installs the Debian packages Quorvan needs, but only the ones that are missing, so a
# machine that has everything is left alone.
#   install-deps.sh          everything: to build, test and run the program and the module
#   install-deps.sh python   only what the Python module needs to build and run (make python)
set -euo pipefail

# To build the core and the batch runner.
CORE=(
    build-essential
    cmake
    make
    pkg-config
)

# The Python module on top of the core: what `make python` builds and it imports.
PYTHON_MODULE=(
    python3-dev      # headers and the interpreter it is built for
    pybind11-dev     # the binding
    python3-pybind11 # the same headers where CMake's pybind11 config is found
    python3-numpy    # results as arrays
)

# The rest: the desktop program, the tests, the tools and the module's optional parts.
REST=(
    clang-format # make test checks the layout of every C++ file first
    gcovr        # make coverage: the report of the lines the tests ran
    libgtest-dev
    libgmock-dev
    libbenchmark-dev
    qt6-base-dev
    qt6-svg-dev # graph windows save their drawings as SVG
    fonts-dejavu-core
    python3 # reads the value files back with its csv module in a test
    python3-pytest      # the Python module's tests
    python3-distributed # the Python module's tests: a sweep over a local Dask cluster
    python3-matplotlib  # examples/: the pressure-volume loop as a PNG
    python3-pandas      # the Python module: quorvan.frame's DataFrames
    python3-xarray      # the Python module: quorvan.to_xarray's grids
    python3-tqdm        # the Python module: a sweep's progress bar
    python3-venv        # pip install . into a virtual environment, and its test
    python3-setuptools  # the Python package's build backend
    python3-wheel       # pip's wheel of the package
    clang              # make fuzz: the libFuzzer program
    libclang-rt-14-dev # make fuzz: libFuzzer and the sanitizer runtimes of clang
    slurm-wlm          # a test runs the README's study job array on a one-node Slurm
    munge              # Slurm's authentication, started by that test with a key of its own
    emscripten         # make web: the core compiled to WebAssembly
    nodejs             # make web: the page's build (npm installs its packages), its tests
    chromium           # the page's tests and benchmark, in headless Chromium
    xvfb               # scripts/manual-screenshots.sh: the manual's pictures of the real program
    openbox            # ... its window manager
    xdotool            # ... its mouse and keys
    x11-utils          # ... xdpyinfo, to wait for the screen
    imagemagick        # ... import, the pictures
)

case "${1:-all}" in
all) PACKAGES=("${CORE[@]}" "${PYTHON_MODULE[@]}" "${REST[@]}") ;;
python) PACKAGES=("${CORE[@]}" "${PYTHON_MODULE[@]}") ;;
*)
    echo "usage: $0 [all|python]" >&2
    exit 2
    ;;
esac

missing=()
for package in "${PACKAGES[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

# make web installs the page's packages with npm: Debian's Node.js comes without it, a
# Node.js from elsewhere may bring its own.
if [[ "${1:-all}" == all ]] && ! command -v npm >/dev/null; then
    missing+=(npm)
fi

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
