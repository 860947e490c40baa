# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
# Input as people have it: float arrays, any rate, stereo calls, bad
# samples, and the confidence and long presses of what comes out.
import warnings

import numpy as np
import pytest

import dtmf
from dtmf import _native
from conftest import key_tones

TEXT = "13579*0#"


def _timed(events):
    return [(e.symbol, round(e.start, 4), round(e.end, 4), e.channel) for e in events]


def _close(a, b, tolerance=0.001):
    assert [(e.symbol, e.channel) for e in a] == [(e.symbol, e.channel) for e in b]
    for x, y in zip(a, b):
        assert abs(x.start - y.start) <= tolerance and abs(x.end - y.end) <= tolerance, (x, y)


@pytest.mark.parametrize("dtype", [np.float32, np.float64])
def test_float_arrays_are_scaled_from_full_scale_one(dtype):
    words = key_tones(TEXT, 8000)
    floats = (words / 32768.0).astype(dtype)
    # Floats go to the decoder as 24-bit words: exactly the 16-bit ones
    # shifted, so the events are the same.
    assert _timed(dtmf.decode(floats, 8000)) == _timed(dtmf.decode(words, 8000))
    # Louder than full scale clips rather than wrapping.
    assert dtmf.decode(floats * 1.5, 8000) == list(TEXT)
    # A decoder of 16-bit words takes floats too, in chunks.
    with dtmf.Decoder(sample_rate=8000, channels=1) as decoder:
        received = [e for chunk in np.array_split(floats, 7) for e in decoder.feed(chunk)] + decoder.finish()
    assert _timed(received) == _timed(dtmf.decode(words, 8000))


def test_non_finite_samples_are_silence_with_one_warning():
    floats = key_tones(TEXT, 8000) / 32768.0
    spoiled = floats.copy()
    spoiled[[5, 500, 8000]] = [np.nan, np.inf, -np.inf]
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        events = dtmf.decode(spoiled, 8000)
    assert events == list(TEXT)
    assert [str(w.message) for w in caught] == ["3 samples were NaN or infinite and were taken as silence"]
    assert caught[0].category is RuntimeWarning and caught[0].filename == __file__
    # A streaming decoder warns once, however many chunks are bad.
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        with dtmf.Decoder(sample_rate=8000, channels=1) as decoder:
            for chunk in np.array_split(spoiled, 40):
                decoder.feed(chunk)
            assert decoder.non_finite_samples == 3
    assert len(caught) == 1 and caught[0].category is RuntimeWarning


@pytest.mark.parametrize("receiver,rates", [
    ("telephone", {4000: 8000, 8000: 8000, 8001: 16000, 12000: 16000, 16000: 16000, 17000: 48000,
                   44100: 44100, 50000: 48000, 96000: 96000, 192000: 48000}),
    ("standard", {8000: 48000, 44100: 44100, 48000: 48000, 96000: 48000}),
])
def test_the_rate_a_receiver_decodes_at(receiver, rates):
    assert {rate: dtmf.decoded_rate(receiver, rate) for rate in rates} == rates
    # Every rate the receiver takes natively is kept.
    native = _native.TELEPHONE_RATES if receiver == "telephone" else _native.STANDARD_RATES
    assert all(dtmf.decoded_rate(receiver, rate) == rate for rate in native)


@pytest.mark.parametrize("rate", [12000, 192000, 6000])
def test_a_rate_the_receiver_refuses_is_resampled(rate):
    events = dtmf.decode(key_tones(TEXT, rate), rate)
    assert events == list(TEXT) and (events.sample_rate, events.decoded_rate) == (rate, dtmf.decoded_rate("telephone", rate))
    # Times are seconds of the input: tones of 70 ms every 140 ms.
    assert [round(e.start / 0.14) for e in events] == list(range(len(TEXT)))
    assert all(abs(e.duration - 0.07) < 0.01 for e in events)
    # Streamed in uneven chunks, through the same resampler.
    stereo = np.stack([key_tones(TEXT, rate), np.zeros(len(key_tones(TEXT, rate)), dtype=np.int16)], axis=1)
    with dtmf.Decoder(sample_rate=rate, channel="left") as decoder:
        received = []
        for chunk in np.array_split(stereo, [1, 100, 101, 5000, 5003, 20000]):
            received += decoder.feed(chunk)
        received += decoder.finish()
    assert [e.channel for e in received] == ["left"] * len(TEXT)
    _close([dtmf.Event(e, e.start, e.end, 0, 0, "left") for e in events], received)


def test_the_standard_receiver_resamples_the_coders_output_too():
    # The coder's 44.1 kHz output taken down to 22.05 kHz (every other
    # sample: it holds nothing near the new Nyquist frequency), which the
    # standard receiver decodes after conversion to 48 kHz.
    floats = dtmf.generate("159#") / 32768.0
    events = dtmf.decode(floats[::2], 22050, receiver="standard")
    assert events == list("159#") and events.decoded_rate == 48000


def _speech_like(n, rate, seed=1):
    # Loud, voiced, band-limited noise with a slow envelope: a talker.
    rng = np.random.default_rng(seed)
    t = np.arange(n) / rate
    voice = sum(np.sin(2 * np.pi * f * t + rng.uniform(0, 6)) / k for k, f in enumerate((140, 280, 420, 560), 1))
    return 0.4 * voice * (0.6 + 0.4 * np.sin(2 * np.pi * 3 * t)) + 0.05 * rng.standard_normal(n)


def test_stereo_calls_each_channel_by_its_own_receiver():
    rate = 8000
    keys = key_tones(TEXT, rate) / 32768.0
    silent = np.zeros_like(keys)
    talker = _speech_like(len(keys), rate)
    cases = [  # left, right, symbols, channels
        (talker, keys, TEXT, ["right"] * len(TEXT)),
        (keys, silent, TEXT, ["left"] * len(TEXT)),
        # Dual mono a fraction of a dB apart: once, as both.
        (keys, keys * 10 ** (-0.3 / 20), TEXT, ["both"] * len(TEXT)),
    ]
    for left, right, symbols, channels in cases:
        events = dtmf.decode(np.stack([left, right], axis=1), rate)
        assert events.channel_policy == "per-channel"
        assert "".join(events) == symbols and [e.channel for e in events] == channels
    # Different keys in each channel, one after the other.
    other = key_tones("2468", rate, tone_ms=50, gap_ms=230) / 32768.0
    delayed = np.concatenate([np.zeros(rate * 70 // 1000), other])[:len(keys)]
    events = dtmf.decode(np.stack([keys, np.pad(delayed, (0, len(keys) - len(delayed)))], axis=1), rate)
    assert sorted((e.start, e.symbol, e.channel) for e in events) == [(e.start, e.symbol, e.channel) for e in events]
    assert {e.channel for e in events} == {"left", "right"}
    assert "".join(e for e in events if e.channel == "right") == "2468"
    assert "".join(e for e in events if e.channel == "left") == TEXT
    # The other choices: the difference cancels dual mono; one channel alone.
    dual = np.stack([keys, keys], axis=1)
    assert dtmf.decode(dual, rate, channel="difference") == []
    right = dtmf.decode(np.stack([talker, keys], axis=1), rate, channel="right")
    assert "".join(right) == TEXT and {e.channel for e in right} == {"right"} and right.channel_policy == "right"
    # The standard receiver decodes the difference.
    pcm = dtmf.generate("123")
    assert [e.channel for e in dtmf.decode(np.stack([pcm, pcm // 4], axis=1), 44100, receiver="standard")] == \
        ["difference"] * 3


def test_a_streamed_stereo_input_follows_the_same_policy():
    keys = key_tones(TEXT, 8000)
    dual = np.stack([keys, keys], axis=1)
    whole = dtmf.decode(dual, 8000)
    with dtmf.Decoder(sample_rate=8000) as decoder:
        streamed = [e for chunk in np.array_split(dual, 13) for e in decoder.feed(chunk)] + decoder.finish()
    assert _timed(streamed) == _timed(whole) and {e.channel for e in streamed} == {"both"}


def test_min_confidence_drops_the_events_below_it():
    pcm = dtmf.generate("0123456789ABCD*#", tone_level=-20.0)
    for receiver in dtmf.RECEIVERS:
        events = dtmf.decode(pcm, 44100, receiver=receiver)
        assert len(events) == 16 and all(e.confidence_db >= 0 for e in events)
        threshold = float(np.median([e.confidence_db for e in events])) + 1e-3
        kept = dtmf.decode(pcm, 44100, receiver=receiver, min_confidence=threshold)
        assert _timed(kept) == _timed([e for e in events if e.confidence_db >= threshold])
        assert dtmf.decode(pcm, 44100, receiver=receiver, min_confidence=1000.0) == []


def test_a_key_held_for_seconds_is_one_symbol():
    # The telephone receiver's longest tone is unlimited by default.
    held = key_tones("5", 8000, tone_ms=6000, gap_ms=100)
    (event,) = dtmf.decode(held, 8000)
    assert event == "5" and event.duration == pytest.approx(6.0, abs=0.01)
    assert dtmf.decode(held, 8000, max_tone_duration=5000) == []
