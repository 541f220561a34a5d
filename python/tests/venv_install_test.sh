#!/bin/sh
# pip install of the source tree into a virtual environment on Debian's interpreter, as
# the README says: make the venv, install, import and run from outside the tree, check
# the install metadata, uninstall. Skipped (status 77, with the reason) where no venv
# can be made. Then `make python PYTHON_SITE=DIR` into a folder of its own, which must
# end with success and a package that imports from there (it shares the build folder).
#   venv_install_test.sh SOURCE_DIR PYTHON BUILD_DIR
set -eu
source_dir=$1
python=$2
build_dir=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Nothing of the caller's own Python reaches the test: no PYTHONPATH, no pip settings, and
# no user site, where `make python` puts the module (a venv made with
# --system-site-packages would see it). A quorvan planted there, as `make python` leaves
# one, must stay out of sight throughout.
for name in $(env | sed -n 's/^\(PYTHON[A-Z_]*\|PIP_[A-Z_]*\)=.*/\1/p'); do
    unset "$name"
done
export PYTHONUSERBASE="$work/user-base" PYTHONNOUSERSITE=1
user_site=$("$python" -c 'import site; print(site.getusersitepackages())')
mkdir -p "$user_site/quorvan"
echo '__version__ = "the user site'"'"'s"' >"$user_site/quorvan/__init__.py"

if ! "$python" -m venv --system-site-packages "$work/env" >"$work/venv.log" 2>&1; then
    echo "skipped: $python -m venv cannot make a virtual environment here: $(tail -n 1 "$work/venv.log")"
    exit 77
fi
pip="$work/env/bin/pip"
# The build folder persists between runs, so that a second run only relinks.
QUORVAN_BUILD_DIR=$build_dir/python "$pip" install --no-build-isolation --no-index --quiet \
    "$source_dir" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }

cd "$work"
"$work/env/bin/python" - "$source_dir" <<'PY'
import pathlib, sys
import quorvan
where = pathlib.Path(quorvan.__file__).resolve()
assert str(where).startswith(sys.prefix), f"quorvan imported from {where}, not the venv"
version = pathlib.Path(sys.argv[1], "VERSION").read_text().strip()
assert quorvan.__version__ == version, (quorvan.__version__, version)
reports = quorvan.Patient().run(2)
assert len(reports) == 2 and reports["indices"]["SV"][-1].max() > 0
assert (where.parent / "py.typed").exists() and (where.parent / "__init__.pyi").exists()
# The scenarios and the batch runner came inside the package, not from the clone.
assert pathlib.Path(quorvan.scenario_folder()).resolve().parent == where.parent
assert len(quorvan.scenarios()) >= 10
import subprocess
runner = subprocess.run([sys.executable, "-m", "quorvan", "--version"], capture_output=True,
                        text=True, check=True)
assert runner.stdout == f"quorvan-sim {version}\n", runner.stdout
PY
"$pip" show quorvan >"$work/show.txt"
grep -qx "Version: $(cat "$source_dir/VERSION")" "$work/show.txt" || { cat "$work/show.txt"; exit 1; }
"$pip" uninstall --yes --quiet quorvan
if "$work/env/bin/python" -c 'import quorvan' 2>/dev/null; then
    echo "quorvan still imports after pip uninstall"
    exit 1
fi

flags=
command -v ccache >/dev/null && flags=-DCMAKE_CXX_COMPILER_LAUNCHER=ccache
make -C "$source_dir" python PYTHON="$python" PYTHON_SITE="$work/site" BUILD_DIR="$build_dir" \
    CMAKE_FLAGS="$flags" >"$work/make.log" 2>&1 || { cat "$work/make.log"; exit 1; }
PYTHONPATH="$work/site" "$python" -c 'import quorvan; quorvan.Patient().run(1); assert quorvan.scenarios()'
PYTHONPATH="$work/site" "$python" -m quorvan --version >/dev/null
[ -f "$work/site/quorvan/py.typed" ] || { echo "make python left out py.typed"; exit 1; }
echo "venv install, import, run, pip show, uninstall and make python: all right"
