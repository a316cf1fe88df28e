# Builds the module wdf with CMake (the target wdf_python) for the Python
# that runs this, and hands setuptools the module and its stub.
import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent
# The project's one version number.
VERSION = re.search(r"project\(\w+ VERSION ([0-9.]+)", (ROOT / "CMakeLists.txt").read_text()).group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        import pybind11

        target = pathlib.Path(self.get_ext_fullpath(ext.name)).resolve()
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        subprocess.check_call([
            "cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
            "-DWDF_TESTS=OFF", "-DWDF_BENCHMARKS=OFF",
            "-DPython3_EXECUTABLE=" + sys.executable, "-Dpybind11_DIR=" + pybind11.get_cmake_dir()])
        subprocess.check_call(["cmake", "--build", str(build), "--target", "wdf_python",
                               "-j", str(os.cpu_count() or 2)])
        built = next((build / "python").glob("wdf*" + (".pyd" if os.name == "nt" else ".so")))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)
        shutil.copyfile(ROOT / "python" / "wdf.pyi", target.parent / "wdf.pyi")


setup(version=VERSION, ext_modules=[Extension("wdf", sources=[])], cmdclass={"build_ext": CMakeBuild})
