# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
# The package and the dtmf tool given the same files give the same events:
# symbols, channels, and times within a millisecond. The tool is $DTMF_TOOL,
# or build/bin/dtmf of the source tree.
import json
import os
import subprocess
import warnings
from pathlib import Path

import numpy as np
import pytest

import dtmf
from conftest import key_tones

soundfile = pytest.importorskip("soundfile")

TOOL = Path(os.environ.get("DTMF_TOOL") or Path(__file__).resolve().parents[2] / "build" / "bin" / "dtmf")
pytestmark = pytest.mark.skipif(not TOOL.is_file(), reason=f"no dtmf tool at {TOOL} (set DTMF_TOOL)")

TEXT = "13579*0#"


def _talker(n, rate):
    # A loud voiced signal with a slow envelope, on the other channel of a
    # call.
    rng = np.random.default_rng(3)
    t = np.arange(n) / rate
    voice = sum(np.sin(2 * np.pi * f * t + rng.uniform(0, 6)) / k for k, f in enumerate((150, 300, 450, 600), 1))
    return 0.4 * voice * (0.6 + 0.4 * np.sin(2 * np.pi * 3 * t))


def _keys(rate, text=TEXT):
    return key_tones(text, rate) / 32768.0


def _mono(rate):
    return _keys(rate)


def _keys_right(rate):
    keys = _keys(rate)
    return np.stack([_talker(len(keys), rate), keys], axis=1)


def _dual_mono(rate):
    keys = _keys(rate)
    return np.stack([keys, keys * 10 ** (-0.3 / 20)], axis=1)


def _with_bad_samples(rate):
    keys = _keys(rate)
    keys[[7, 3000]] = [np.nan, np.inf]
    return keys


CASES = {  # name: (signal, rate, subtype, symbols, channels)
    "mono": (_mono, 8000, "PCM_16", TEXT, {"mono"}),
    "stereo, keys right, a talker left": (_keys_right, 8000, "PCM_16", TEXT, {"right"}),
    "dual mono 0.3 dB apart": (_dual_mono, 8000, "PCM_16", TEXT, {"both"}),
    "12 kHz, resampled": (_mono, 12000, "PCM_16", TEXT, {"mono"}),
    "12 kHz stereo, resampled": (_dual_mono, 12000, "PCM_24", TEXT, {"both"}),
    "float with NaN and infinity": (_with_bad_samples, 16000, "FLOAT", TEXT, {"mono"}),
}


@pytest.mark.parametrize("name", CASES)
def test_the_package_and_the_tool_agree(tmp_path, name):
    signal, rate, subtype, symbols, channels = CASES[name]
    path = tmp_path / "call.wav"
    soundfile.write(path, signal(rate), rate, subtype=subtype)

    run = subprocess.run([str(TOOL), "detect", "--json", str(path)], capture_output=True, text=True, timeout=60)
    assert run.returncode == 0, run.stderr
    (report,) = json.loads(run.stdout)["files"]
    tool = [(d["symbol"], d["start"], d["end"], d["channel"]) for d in report["detections"]]

    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        events = dtmf.decode_file(path)
    package = [(e.symbol, e.start, e.end, e.channel) for e in events]

    assert "".join(e.symbol for e in events) == symbols and {e.channel for e in events} == channels
    assert [(s, c) for s, _, _, c in tool] == [(s, c) for s, _, _, c in package]
    for (_, tool_start, tool_end, _), (_, start, end, _) in zip(tool, package):
        # Within a millisecond, at the tool's resolution (it prints ms).
        assert abs(tool_start - round(start, 3)) <= 0.001 + 1e-9 and abs(tool_end - round(end, 3)) <= 0.001 + 1e-9
    assert (report["sample_rate"], report["decoded_rate"]) == (events.sample_rate, events.decoded_rate)
    # Bad samples: the tool warns on its standard error, the package with a
    # RuntimeWarning.
    bad = name.startswith("float with NaN")
    assert ("NaN or infinite" in run.stderr) == bad
    assert [w.category for w in caught] == ([RuntimeWarning] if bad else [])


@pytest.mark.parametrize("rate,options,keywords,tool_message,message", [
    (3000, [], {}, "sample rate 3000 Hz is outside 4000..384000 Hz", "sample_rate 3000 Hz is outside 4000..384000 Hz"),
    (8000, ["--channel", "right"], {"channel": "right"}, "--channel right needs two channels; this input is mono",
     "channel='right' needs two channels; this input is mono"),
])
def test_the_package_refuses_what_the_tool_refuses(tmp_path, rate, options, keywords, tool_message, message):
    path = tmp_path / "call.wav"
    soundfile.write(path, _mono(8000), rate, subtype="PCM_16")
    run = subprocess.run([str(TOOL), "detect", *options, str(path)], capture_output=True, text=True, timeout=60)
    assert run.returncode != 0 and tool_message in run.stderr, run.stderr
    with pytest.raises(ValueError, match=f"call.wav: {message}"):
        dtmf.decode_file(path, **keywords)
