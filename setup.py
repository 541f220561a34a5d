"""The native part of the quorvan package, built by this project's CMake: the _quorvan
module, the batch runner `python -m quorvan` runs and the scenario library the package
carries, in a build folder of its own (QUORVAN_BUILD_DIR, default build/python, which
`make python` uses too), with ccache where it is installed. Everything else is in
pyproject.toml."""

import os
import pathlib
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = pathlib.Path(os.environ.get("QUORVAN_BUILD_DIR", ROOT / "build/python"))
        jobs = os.environ.get("QUORVAN_JOBS", str(min(os.cpu_count() or 1, 8)))
        configure = [
            "cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
            # The interpreter a venv was made from: the module is built for it.
            f"-DPython3_EXECUTABLE={getattr(sys, '_base_executable', sys.executable)}", "-DQUORVAN_BUILD_UI=OFF",
            "-DQUORVAN_BUILD_TESTS=OFF", "-DQUORVAN_BUILD_BENCH=OFF",
        ]
        if shutil.which("ccache"):
            configure.append("-DCMAKE_CXX_COMPILER_LAUNCHER=ccache")
        subprocess.check_call(configure)
        subprocess.check_call(
            ["cmake", "--build", str(build), "--target", "quorvan_python", "-j", jobs])
        package = build / "python/package/quorvan"
        built = next(package.glob("_quorvan*.so"))
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(built, target)
        # Beside the module in the wheel: the package needs no clone once installed.
        shutil.copy2(package / "quorvan-sim", target.parent / "quorvan-sim")
        scenarios = target.parent / "scenarios"
        scenarios.mkdir(exist_ok=True)
        for scenario in (package / "scenarios").glob("*.scenario"):
            shutil.copy2(scenario, scenarios / scenario.name)


setup(ext_modules=[Extension("quorvan._quorvan", sources=[])], cmdclass={"build_ext": CMakeBuild})
