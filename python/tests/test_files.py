# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
import sys

import numpy as np
import pytest

import dtmf
from conftest import key_tones

soundfile = pytest.importorskip("soundfile")

TEXT = "159#"


@pytest.mark.parametrize("rate,subtype,extension", [
    (8000, "ULAW", "wav"),
    (8000, "ALAW", "wav"),
    (11025, "PCM_U8", "wav"),
    (16000, "PCM_16", "flac"),
    (44100, "PCM_24", "wav"),
    (96000, "FLOAT", "wav"),
])
def test_formats_and_rates(tmp_path, rate, subtype, extension):
    tones = key_tones(TEXT, rate)
    path = tmp_path / f"call.{extension}"
    soundfile.write(path, tones, rate, subtype=subtype)
    events = dtmf.decode_file(path)
    assert events == list(TEXT) and events.channel_policy == "mono" and {e.channel for e in events} == {"mono"}
    assert [round(e.start / 0.14) for e in events] == [0, 1, 2, 3]
    # A 16-bit file decodes exactly as its samples do.
    if subtype == "PCM_16":
        direct = dtmf.decode(tones, rate)
        assert [(e, e.start, e.end) for e in events] == [(e, e.start, e.end) for e in direct]


def test_reads_an_open_file_and_streams_blocks_longer_than_one(tmp_path, monkeypatch):
    # Small blocks: a tone straddles many of them.
    monkeypatch.setattr(dtmf.files, "_FILE_BLOCK", 1000)
    tones = key_tones(TEXT, 8000)
    path = tmp_path / "call.wav"
    soundfile.write(path, np.stack([tones, np.zeros_like(tones)], axis=1), 8000, subtype="PCM_16")
    with open(path, "rb") as handle:
        events = dtmf.decode_file(handle)
    assert events == list(TEXT) and events.channel_policy == "per-channel"
    assert {e.channel for e in events} == {"left"}


@pytest.mark.parametrize("rate", [8000, 12000])
def test_a_stereo_file_decodes_as_its_samples_do(tmp_path, rate):
    # Dual mono: each key once, as "both"; the difference cancels it.
    tones = key_tones(TEXT, rate)
    path = tmp_path / "call.wav"
    soundfile.write(path, np.stack([tones, tones], axis=1), rate, subtype="PCM_16")
    events = dtmf.decode_file(path)
    direct = dtmf.decode(np.stack([tones, tones], axis=1), rate)
    assert [(e, e.start, e.end, e.channel) for e in events] == [(e, e.start, e.end, e.channel) for e in direct]
    assert events == list(TEXT) and {e.channel for e in events} == {"both"}
    assert (events.sample_rate, events.decoded_rate) == (rate, dtmf.decoded_rate("telephone", rate))
    assert dtmf.decode_file(path, channel="difference") == []


def test_non_finite_samples_in_a_file_are_silence_with_one_warning(tmp_path):
    floats = key_tones(TEXT, 8000) / 32768.0
    floats[[10, 2000]] = [np.nan, np.inf]
    path = _write(tmp_path / "nan.wav", floats, subtype="FLOAT")
    with pytest.warns(RuntimeWarning, match=r"nan.wav: 2 samples were NaN or infinite and were taken as silence"):
        assert dtmf.decode_file(path) == list(TEXT)


def _write(path, data, rate=8000, **options):
    soundfile.write(path, data, rate, **options)
    return path


@pytest.mark.parametrize("make,message", [
    (lambda d: _write(d / "four.wav", np.zeros((100, 4))), "4 channels"),
    (lambda d: (d / "call.raw").write_bytes(b"\0" * 1000) and d / "call.raw",
     r"call.raw: not an audio file libsndfile reads \("),
])
def test_bad_files(tmp_path, make, message):
    with pytest.raises(ValueError, match=message) as caught:
        dtmf.decode_file(make(tmp_path))
    assert "\n" not in str(caught.value)


def test_bad_arguments(tmp_path):
    with pytest.raises(FileNotFoundError, match="no such file"):
        dtmf.decode_file(tmp_path / "missing.wav")
    mono = _write(tmp_path / "mono.wav", np.zeros(100))
    with pytest.raises(ValueError, match="mono.wav: channel='right' needs two channels; this input is mono"):
        dtmf.decode_file(mono, channel="right")
    # A mono file is its own left channel.
    assert dtmf.decode_file(mono, channel="left").channel_policy == "mono"
    with pytest.raises(ValueError, match="takes the sample rate"):
        dtmf.decode_file(mono, sample_rate=8000)
    with pytest.raises(ValueError, match=r"mono.wav: max_tone_duration must be 0 \(no limit\) or within"):
        dtmf.decode_file(mono, max_tone_duration=5001)


def test_without_soundfile(monkeypatch, tmp_path):
    monkeypatch.setitem(sys.modules, "soundfile", None)
    with pytest.raises(ModuleNotFoundError, match="python3-soundfile"):
        dtmf.decode_file(tmp_path / "call.wav")
