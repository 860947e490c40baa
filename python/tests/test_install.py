# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
import json
import os
import subprocess
import sys
from pathlib import Path

import pytest

PACKAGE = Path(__file__).resolve().parents[1]
CHECK = """
import importlib.metadata, json, dtmf
events = dtmf.decode(dtmf.generate("12#"), 44100)
print(json.dumps([dtmf.__file__, dtmf.library()._name, importlib.metadata.version("dtmf"),
                  dtmf.__version__, events]))
"""


def _run(command, env, cwd):
    result = subprocess.run(command, env=env, cwd=cwd, capture_output=True, text=True)
    assert result.returncode == 0, result.stderr[-2000:]
    return result.stdout


@pytest.mark.skipif(not os.environ.get("DTMF_LIBRARY"), reason="needs $DTMF_LIBRARY, the built library")
def test_pip_install_into_a_venv(tmp_path):
    # Offline, as a user installs it; the installed package then finds its
    # bundled library with no environment variable, from anywhere.
    venv = tmp_path / "venv"
    subprocess.run(["/usr/bin/python3", "-m", "venv", "--system-site-packages", str(venv)], check=True)
    python = str(venv / "bin" / "python")
    clean = {k: v for k, v in os.environ.items() if k not in ("DTMF_LIBRARY", "PYTHONPATH")}
    site = venv / "lib" / f"python{sys.version_info.major}.{sys.version_info.minor}" / "site-packages"
    # From python/ and from the repository's root, bundling the built
    # library or building it with CMake.
    builds = [("bundled", PACKAGE, {**clean, "DTMF_LIBRARY": os.environ["DTMF_LIBRARY"]}),
              ("from the root", PACKAGE.parent, {**clean, "DTMF_LIBRARY": os.environ["DTMF_LIBRARY"]}),
              ("built with CMake", PACKAGE, {**clean, "DTMF_JOBS": "4"})]
    for k, (how, source, env) in enumerate(builds):
        # The first install resolves numpy from the system; the second
        # replaces the package alone.
        again = ["--force-reinstall", "--no-deps"] if k else []
        _run([python, "-m", "pip", "install", "--no-index", "-q", *again, str(source)], env, tmp_path)
        module, library, version, own_version, events = json.loads(_run([python, "-c", CHECK], clean, tmp_path))
        assert Path(module) == site / "dtmf" / "__init__.py", how
        assert Path(library) == site / "dtmf" / "libdtmf.so", how
        assert version == own_version and events == ["1", "2", "#"], how
    assert (site / "dtmf" / "py.typed").exists()
    # Nothing was left in the source tree.
    assert not list(PACKAGE.glob("*.egg-info")) and not (PACKAGE / "build").exists()
