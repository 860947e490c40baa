# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
import json
import os
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

import dtmf
from conftest import key_tones

soundfile = pytest.importorskip("soundfile")
pytest.importorskip("distributed")

EXAMPLE = Path(__file__).resolve().parents[2] / "examples" / "dask_folder.py"


def test_the_dask_example_decodes_a_folder_on_a_local_cluster(tmp_path):
    # The example as a user runs it: a folder of calls at several rates,
    # mono and stereo, and one file that is not audio.
    folder = tmp_path / "calls"
    folder.mkdir()
    for k, rate in enumerate((8000, 16000, 44100, 48000, 8000, 22050)):
        tones = key_tones("0123456789*#"[k:k + 6], rate)
        data = np.stack([tones, tones], axis=1) if k % 2 else tones
        soundfile.write(folder / f"call{k}.wav", data, rate, subtype="PCM_16")
    (folder / "notes.txt").write_text("not audio")
    env = {**os.environ, "PYTHONPATH": str(EXAMPLE.parents[1] / "python")}
    run = subprocess.run([sys.executable, str(EXAMPLE), str(folder), "--workers", "2", "--json"],
                         env=env, capture_output=True, text=True, timeout=120)
    assert run.returncode == 1, run.stderr[-2000:]  # the text file failed
    results = json.loads(run.stdout)
    assert [Path(r["file"]).name for r in results] == [f"call{k}.wav" for k in range(6)] + ["notes.txt"]
    # Each file as decode_file gives it on this process.
    for result in results[:-1]:
        events = dtmf.decode_file(result["file"])
        assert result["channel_policy"] == events.channel_policy
        assert [(e["symbol"], e["start"], e["end"], e["channel"]) for e in result["events"]] == \
            [(e.symbol, e.start, e.end, e.channel) for e in events]
        assert len(events) == 6
    assert "not an audio file" in results[-1]["error"]


def test_the_dask_example_on_a_missing_folder_says_so(tmp_path):
    env = {**os.environ, "PYTHONPATH": str(EXAMPLE.parents[1] / "python")}
    run = subprocess.run([sys.executable, str(EXAMPLE), str(tmp_path / "nowhere")], env=env,
                         capture_output=True, text=True, timeout=60)
    assert run.returncode == 1 and run.stdout == ""
    assert run.stderr.strip() == f"dask_folder.py: error: {tmp_path / 'nowhere'}: no such folder"
