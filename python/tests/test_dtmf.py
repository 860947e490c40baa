# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
import ctypes
import pickle

import numpy as np
import pytest

import dtmf
from dtmf import _native

ALL = dtmf.KEYPAD  # every symbol, in code order


@pytest.mark.parametrize("receiver", dtmf.RECEIVERS)
@pytest.mark.parametrize("rate", [44100, 48000])
@pytest.mark.parametrize("width,dtype", [(2, np.int16), (4, np.int32)])
def test_round_trip(receiver, rate, width, dtype):
    pcm = dtmf.generate(ALL, sample_rate=rate, output_bytes=width)
    assert pcm.dtype == dtype and pcm.ndim == 1
    # 16 tones and 16 pauses of 40 ms each.
    assert pcm.shape[0] == 32 * rate * 40 // 1000
    assert dtmf.decode(pcm, rate, receiver=receiver) == list(ALL)
    assert dtmf.decode(np.stack([pcm, np.zeros_like(pcm)], axis=1), rate, receiver=receiver,
                       channel="difference") == list(ALL)


def test_defaults_match_the_library_and_pauses_are_silent():
    # The record built in Python renders exactly what the library's own
    # defaults (a null record) render.
    lib = dtmf.library()
    codes = (ctypes.c_int32 * 3)(1, 16, 15)
    handle = lib.DTMF_CreateCoder(3, codes, None)
    size = lib.DTMF_GetOutputBufferSize(handle)
    reference = ctypes.string_at(lib.DTMF_GenerateSignal(handle), size)
    lib.DTMF_DeleteObject(handle)
    pcm = dtmf.generate("1,#")
    assert pcm.tobytes() == reference
    assert not pcm[2 * 1764:4 * 1764].any()
    assert dtmf.decode(pcm, 44100) == ["1", "#"]
    assert dtmf.generate("a").tobytes() == dtmf.generate("A").tobytes()


def test_settings_reach_the_record():
    pcm = dtmf.generate("5", tone_duration=100, pause_duration=10, tone_level=-20.0, sample_rate=48000)
    assert pcm.shape[0] == 4800 + 480
    assert abs(pcm).max() < 32767 * 10 ** (-20 / 20) + 1
    assert not dtmf.generate("5,5", silence_duration=0, pause_duration=0, tone_duration=0).size


@pytest.mark.parametrize("receiver", dtmf.RECEIVERS)
@pytest.mark.parametrize("width", [2, 4])
def test_chunked_feeding_matches_one_call(receiver, width):
    rate = 48000
    pcm = dtmf.generate(ALL, sample_rate=rate, output_bytes=width)
    stream = np.concatenate([pcm, np.zeros(rate // 5, dtype=pcm.dtype)])
    rng = np.random.default_rng(7)
    cuts = np.cumsum(rng.choice([1, 7, 143, 144, 145, 1000, 4410], size=200))
    cuts = cuts[cuts < stream.size]
    received = []
    with dtmf.Decoder(receiver=receiver, sample_rate=rate, input_bytes=width) as decoder:
        for chunk in np.split(stream, cuts):
            received += decoder.feed(chunk)
        received += decoder.feed(np.zeros((0, 2), dtype=pcm.dtype))
    assert received == list(ALL)
    whole = dtmf.decode(stream, rate, receiver=receiver)
    assert [(e, e.start, e.end) for e in received] == [(e, e.start, e.end) for e in whole]


@pytest.mark.parametrize("receiver", dtmf.RECEIVERS)
def test_one_feed_holding_more_symbols_than_the_receive_buffer(receiver):
    text = ALL * 20  # 320 symbols, 25.6 s
    assert dtmf.decode(dtmf.generate(text), 44100, receiver=receiver) == list(text)


@pytest.mark.parametrize("receiver", dtmf.RECEIVERS)
def test_dither_option(receiver):
    pcm = dtmf.generate("42")
    assert dtmf.decode(pcm, 44100, receiver=receiver, dither=True, noise_level=-70.0) == ["4", "2"]


def test_close_deletes_the_handle():
    lib = dtmf.library()
    with dtmf.Decoder(sample_rate=8000) as decoder:
        handle = decoder._handle
        assert lib.DTMF_GetReceiveBufferSizeInSymbols(handle) > 0
    assert lib.DTMF_DeleteObject(handle) == 0
    decoder.close()
    with pytest.raises(ValueError, match="closed"):
        decoder.feed(np.zeros(10, dtype=np.int16))


@pytest.mark.parametrize("settings,message", [
    ({"sample_rte": 44100}, "unknown setting"),
    ({"sample_rate": 8000}, "sample_rate must be one of 44100, 48000 for the standard receiver"),
    ({"reverse_twist": -8.0}, "telephone receiver only"),
    ({"output_bytes": 3}, "output_bytes"),
    ({"input_bytes": 1}, "input_bytes"),
    ({"min_tone_duration": 19}, "min_tone_duration must be within 20..max_tone_duration"),
    ({"max_tone_duration": 5001}, "max_tone_duration"),
    ({"min_tone_duration": 60, "max_tone_duration": 50}, r"min_tone_duration \(60\) exceeds max_tone_duration \(50\)"),
    ({"min_pause_duration": -1}, "min_pause_duration"),
    ({"min_pause_duration": 60}, "exceeds"),
    ({"tone_duration": -1}, "tone_duration must be within"),
    ({"pause_duration": 40000}, "pause_duration"),
    ({"tone_duration": 1.5}, "must be an integer"),
    ({"tone_duration": True}, "must be an integer"),
    ({"tone_level": float("nan")}, "finite"),
    ({"noise_level": 1e39}, "finite"),
    ({"max_twist": "-10"}, "must be a number"),
])
def test_bad_settings(settings, message):
    # The coder's record is the standard receiver's; a decoder resamples
    # input at another rate instead.
    with pytest.raises(ValueError, match=message):
        dtmf.generate("1", **settings)
    if "sample_rate" not in settings:
        with pytest.raises(ValueError, match=message):
            dtmf.Decoder(receiver="standard", sample_rate=44100, **settings)


@pytest.mark.parametrize("arguments,message", [
    ({"receiver": "keypad"}, "unknown receiver 'keypad'; known: telephone, standard"),
    ({"sample_rate": 3999}, r"sample_rate 3999 Hz is outside 4000..384000 Hz"),
    ({"sample_rate": 384001}, r"sample_rate 384001 Hz is outside 4000..384000 Hz"),
    ({"sample_rate": 8000.0}, "sample_rate must be an integer"),
    ({"max_tone_duration": 10}, r"max_tone_duration \(10\) is below min_tone_duration \(28\) and is not 0 \(no limit\)"),
    ({"max_tone_duration": 5001}, r"max_tone_duration must be 0 \(no limit\) or within"),
    ({"channel": "both"}, "unknown channel 'both'; known: auto, per-channel"),
    ({"channels": 1, "channel": "right"}, "needs two channels; this input is mono"),
    ({"channels": 1, "channel": "difference"}, "needs two channels; this input is mono"),
    ({"receiver": "standard", "channel": "per-channel"}, "needs the telephone receiver"),
    ({"min_confidence": float("nan")}, "min_confidence must be a finite"),
    ({"min_pause_duration": 101}, "min_pause_duration must be within 5..100 for the telephone receiver"),
    ({"silence_level": -40.0}, r"silence_level \(-40\) exceeds min_tone_level \(-48\)"),
    ({"good_freq_deviation": 4.0}, "exceeds max_freq_deviation"),
    ({"channels": 3}, "channels must be 1 or 2"),
])
def test_bad_decoder_arguments(arguments, message):
    with pytest.raises(ValueError, match=message):
        dtmf.Decoder(**{"sample_rate": 8000, **arguments})


def test_a_decoder_needs_the_sample_rate():
    # No rate is assumed: 44.1 kHz audio decoded as 8 kHz finds nothing.
    with pytest.raises(TypeError, match="sample_rate"):
        dtmf.Decoder()
    with pytest.raises(TypeError, match="sample rate"):
        dtmf.decode(np.zeros(10, dtype=np.int16))


def test_settings_accept_numpy_scalars():
    assert dtmf.generate("1", sample_rate=np.int32(48000), tone_level=np.float32(-6)).size


@pytest.mark.parametrize("symbols,message", [
    ("12x3", "invalid symbol 'x' at position 3 "),
    ("x", "invalid symbol 'x' at position 1 "),
    ("", "empty"),
    ([1, 2], "must be a string"),
    ("1" * 32768, "at most 32767"),
])
def test_bad_symbols(symbols, message):
    with pytest.raises(ValueError, match=message):
        dtmf.generate(symbols)


def test_output_beyond_two_gigabytes_is_refused():
    with pytest.raises(ValueError, match="2 GiB"):
        dtmf.generate("1" * 32767, tone_duration=32767, output_bytes=4, sample_rate=48000)


@pytest.mark.parametrize("samples,message", [
    (np.zeros(10, dtype=np.float16), "int16, int32, float32 or float64"),
    (np.zeros(10, dtype=np.int64), "int16, int32, float32 or float64"),
    (np.zeros(10, dtype=np.uint16), "int16, int32, float32 or float64"),
    (np.zeros(10, dtype=np.int32), "takes int16"),
    (np.zeros((10, 3), dtype=np.int16), r"shape \(n, 2\) or \(n,\)"),
    (np.zeros((10, 2, 1), dtype=np.int16), "shape"),
    (np.int16(3), "shape"),
])
def test_bad_samples(samples, message):
    with dtmf.Decoder(sample_rate=8000) as decoder, pytest.raises(ValueError, match=message):
        decoder.feed(samples)


def test_a_mono_decoder_takes_one_channel_only():
    with dtmf.Decoder(sample_rate=8000, channels=1) as decoder, pytest.raises(ValueError, match=r"one channel, shape \(n,\)"):
        decoder.feed(np.zeros((10, 2), dtype=np.int16))


def test_int32_samples_must_be_24_bit():
    with dtmf.Decoder(sample_rate=8000, input_bytes=4) as decoder:
        assert decoder.feed(np.array([-(1 << 23), (1 << 23) - 1], dtype=np.int32)) == []
        for value in (1 << 23, -(1 << 23) - 1):
            with pytest.raises(ValueError, match="24-bit"):
                decoder.feed(np.array([0, value], dtype=np.int32))


def test_decode_checks_width_against_dtype():
    with pytest.raises(ValueError, match="does not match"):
        dtmf.decode(np.zeros(10, dtype=np.int16), 44100, input_bytes=4)
    with pytest.raises(ValueError, match="int16, int32, float32 or float64"):
        dtmf.decode(np.zeros(10, dtype=np.complex64), 44100)


@pytest.mark.parametrize("field,bad", [
    ("m_nSampleRate", 22050), ("m_nBytePerINSample", 3), ("m_nBytePerOUTSample", 8),
    ("m_nMinToneDuration", 19), ("m_nMaxToneDuration", 5001), ("m_nMinPauseDuration", -1),
    ("m_nMaxPauseDuration", 5001),
])
def test_record_fields_reach_the_library(field, bad):
    # Each checked field, set in the record past the Python checks, is the
    # one the library validates at that offset.
    lib = dtmf.library()
    codes = (ctypes.c_int32 * 1)(1)
    params = _native.default_parameters()
    handle = lib.DTMF_CreateCoder(1, codes, ctypes.byref(params))
    assert handle != 0 and lib.DTMF_DeleteObject(handle) == 1
    setattr(params, field, bad)
    assert lib.DTMF_CreateCoder(1, codes, ctypes.byref(params)) == 0
    assert lib.DTMF_CreateDecoder(8, 0, ctypes.byref(params)) == 0


def test_library_location(monkeypatch, tmp_path):
    monkeypatch.setenv("DTMF_LIBRARY", str(tmp_path))
    assert dtmf.library_candidates() == [tmp_path / "libdtmf.so"]
    monkeypatch.setenv("DTMF_LIBRARY", str(tmp_path / "custom.so"))
    assert dtmf.library_candidates() == [tmp_path / "custom.so"]
    monkeypatch.delenv("DTMF_LIBRARY")
    assert dtmf.library_candidates()[-1].parts[-3:] == ("build", "lib", "libdtmf.so")


@pytest.mark.parametrize("platform,names", [
    ("linux", ["libdtmf.so", "libdtmf.so.{major}"]),
    ("darwin", ["libdtmf.dylib", "libdtmf.{major}.dylib"]),
    ("win32", ["dtmf.dll"]),
])
def test_library_names_follow_the_platform_and_the_major_version(platform, names):
    major = _native.VERSION_ID >> 24
    assert _native.library_names(platform) == [name.format(major=major) for name in names]


@pytest.mark.parametrize("receiver", dtmf.RECEIVERS)
@pytest.mark.parametrize("rate", [44100, 48000])
def test_events_carry_each_tones_start_end_and_levels(receiver, rate):
    # The coder's tones start every 80 ms and fade out from about 30 ms on;
    # each of the two tones peaks at half the -12 dB sum.
    events = dtmf.decode(dtmf.generate("1379", sample_rate=rate), rate, receiver=receiver)
    assert events == ["1", "3", "7", "9"]
    for k, event in enumerate(events):
        assert isinstance(event, dtmf.Event) and event.symbol == "1379"[k]
        assert event.start == pytest.approx(0.080 * k, abs=0.005)
        assert event.duration == pytest.approx(0.032, abs=0.005)
        assert event.low_level_db == pytest.approx(-18.0, abs=3.0)
        assert event.high_level_db == pytest.approx(-18.0, abs=3.0)
    # Fed in pieces, the frames still count from the first sample.
    with dtmf.Decoder(receiver=receiver, sample_rate=rate) as decoder:
        pcm = dtmf.generate("1379", sample_rate=rate)
        pieces = [decoder.feed(pcm[i:i + 1000]) for i in range(0, len(pcm), 1000)]
        pieces.append(decoder.finish())
    assert [(e, e.start, e.end) for p in pieces for e in p] == [(e, e.start, e.end) for e in events]


def test_events_pickle():
    events = dtmf.decode(dtmf.generate("1#"), 44100)
    copy = pickle.loads(pickle.dumps(events))
    assert [(e, e.start, e.end, e.low_level_db, e.high_level_db) for e in copy] == \
        [(e, e.start, e.end, e.low_level_db, e.high_level_db) for e in events]
    assert [(e.channel, e.confidence_db) for e in copy] == [(e.channel, e.confidence_db) for e in events]
    assert type(copy[0]) is dtmf.Event and copy.channel_policy == "mono"


def test_decode_takes_the_rate_as_every_other_call_names_it():
    pcm = dtmf.generate("159", sample_rate=48000)
    for call in (lambda: dtmf.decode(pcm, 48000), lambda: dtmf.decode(pcm, sample_rate=48000),
                 lambda: dtmf.decode(pcm, rate=48000)):
        assert call() == list("159")
    with pytest.raises(ValueError, match="sample rate once"):
        dtmf.decode(pcm, sample_rate=48000, rate=48000)
