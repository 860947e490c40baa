# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
"""The package's build backend (PEP 517), in the tree so that `pip install`
works offline with nothing to fetch: it writes a wheel holding the Python
sources and libdtmf.so.

The library bundled is $DTMF_LIBRARY when set at install time (a file, or a
folder holding libdtmf.so; an absolute path, since the build runs in
python/); otherwise it is built with CMake from the source tree around this
folder (the library target only, in a temporary folder, with $DTMF_JOBS
parallel jobs, 4 by default)."""

import base64
import hashlib
import os
import re
import shutil
import subprocess
import sysconfig
import tempfile
import tomllib
import zipfile
from pathlib import Path

_PACKAGE_ROOT = Path(__file__).resolve().parent.parent  # python/
_SOURCE_ROOT = _PACKAGE_ROOT.parent                     # the repository
_SOURCES = ("__init__.py", "_native.py", "_resample.py", "coder.py", "decoder.py", "files.py", "settings.py",
            "py.typed")


def _project():
    with open(_PACKAGE_ROOT / "pyproject.toml", "rb") as handle:
        return tomllib.load(handle)["project"]


def _version():
    # One source: the version identifier the package checks the library
    # against.
    text = (_PACKAGE_ROOT / "dtmf" / "_native.py").read_text()
    value = int(re.search(r"^VERSION_ID = (0x[0-9A-Fa-f]+)$", text, re.M).group(1), 16)
    return f"{value >> 24}.{(value >> 16) & 0xFF}.{(value >> 8) & 0xFF}"


def _metadata():
    project = _project()
    lines = ["Metadata-Version: 2.1", f"Name: {project['name']}", f"Version: {_version()}",
             f"Summary: {project['description']}", f"Requires-Python: {project['requires-python']}"]
    lines += [f"License: {project['license']['text']}"] if "license" in project else []
    lines += [f"Classifier: {c}" for c in project.get("classifiers", [])]
    lines += [f"Requires-Dist: {d}" for d in project.get("dependencies", [])]
    for extra, requirements in project.get("optional-dependencies", {}).items():
        lines.append(f"Provides-Extra: {extra}")
        lines += [f'Requires-Dist: {r}; extra == "{extra}"' for r in requirements]
    readme = _PACKAGE_ROOT / project.get("readme", "README.md")
    lines.append("Description-Content-Type: text/markdown")
    return "\n".join(lines) + "\n\n" + (readme.read_text() if readme.exists() else "")


def _library(workdir):
    override = os.environ.get("DTMF_LIBRARY")
    if override:
        path = Path(override)
        path = path / "libdtmf.so" if path.is_dir() else path
        if not path.is_file():
            # pip runs the build in python/, not where it was started.
            hint = "" if path.is_absolute() else " (give an absolute path: the build runs in python/)"
            raise RuntimeError(f"DTMF_LIBRARY={override}: no such library{hint}")
        return path.resolve()
    if not (_SOURCE_ROOT / "CMakeLists.txt").is_file():
        raise RuntimeError("no library to bundle: set DTMF_LIBRARY to a built libdtmf.so, or install "
                           "from the source tree so that it can be built with CMake")
    build = Path(workdir) / "cmake"
    subprocess.run(["cmake", "-S", str(_SOURCE_ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                    "-DDTMF_BUILD_TESTS=OFF", "-DDTMF_BUILD_BENCH=OFF", "-DDTMF_BUILD_TOOLS=OFF"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", str(build), "--target", "dtmf",
                    "-j", os.environ.get("DTMF_JOBS", "4")], check=True, stdout=subprocess.DEVNULL)
    return (build / "lib" / "libdtmf.so").resolve()


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{name},sha256={digest},{len(data)}"


def get_requires_for_build_wheel(config_settings=None):
    return []


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    name, version = _project()["name"], _version()
    # ctypes loads the library: any Python 3, this platform only.
    tag = "py3-none-" + re.sub(r"[-.]", "_", sysconfig.get_platform())
    dist_info = f"{name}-{version}.dist-info"
    wheel_name = f"{name}-{version}-{tag}.whl"
    with tempfile.TemporaryDirectory() as workdir:
        files = {f"dtmf/{f}": (_PACKAGE_ROOT / "dtmf" / f).read_bytes() for f in _SOURCES}
        files["dtmf/libdtmf.so"] = _library(workdir).read_bytes()
        files[f"{dist_info}/METADATA"] = _metadata().encode()
        files[f"{dist_info}/WHEEL"] = (f"Wheel-Version: 1.0\nGenerator: dtmf_build\n"
                                       f"Root-Is-Purelib: false\nTag: {tag}\n").encode()
        record = [_record_line(n, d) for n, d in files.items()] + [f"{dist_info}/RECORD,,"]
        files[f"{dist_info}/RECORD"] = ("\n".join(record) + "\n").encode()
        target = Path(wheel_directory) / wheel_name
        with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as wheel:
            for file, data in files.items():
                info = zipfile.ZipInfo(file, date_time=(2020, 1, 1, 0, 0, 0))
                # The library must stay executable once unpacked.
                info.external_attr = (0o755 if file.endswith(".so") else 0o644) << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                wheel.writestr(info, data)
    return wheel_name
