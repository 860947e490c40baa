# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
"""Key presses with human timing from three independent generators.

A press is a dict: symbol, tone_ms, gap_ms (silence after it), level_db
(the mean of its two tones' levels, each the peak of its sine in dBFS),
twist_db (high tone minus low tone, dB), and for the sox generator the
tones' frequency errors in percent. Every generator renders at
corpus.WORK_RATE; levels and twist are set exactly (measured on the
rendered tones for the coder, set by the generator's own parameters for
sox and SpanDSP)."""
import subprocess

import numpy as np

import corpus

LOW_HZ = (697.0, 770.0, 852.0, 941.0)
HIGH_HZ = (1209.0, 1336.0, 1477.0, 1633.0)
KEYPAD = ("123A", "456B", "789C", "*0#D")
# The coder's tones rise and fall over shaped edges: its --tone T carries the
# energy of a full-level tone T - 9 ms long (measured at 48000 Hz), so a press
# of T ms asks it for T + 9.
CODER_EDGE_MS = 9
CODER_RATE = 48000
CODER_LEVEL_DB = -12.0   # the coder's level: its two tones together peak there
DBM0_OF_DBFS = 3.14      # a full-scale sine is +3.14 dBm0
SPANDSP_PEAK = 0.9       # highest peak of the two tones together (whole dBm0 steps round up to 0.5 dB)

TONE_MS = (40, 200)
GAP_MS = (40, 200)
HOLD_MS = (500, 10000)
HOLD_SHARE = 0.04
LEVEL_DB = (-40.0, -3.0)
TWIST_DB = 8.0
SOX_FREQ_ERROR_PCT = 1.0


def tones_of(symbol):
    for row, keys in enumerate(KEYPAD):
        col = keys.find(symbol)
        if col >= 0:
            return LOW_HZ[row], HIGH_HZ[col]
    raise ValueError("not a key: %r" % symbol)


def draw_number(rng, count):
    """Presses as a person dials them: mostly digits, a few of *#ABCD,
    tones and gaps of 40-200 ms, now and then a key held up to 10 s."""
    presses = []
    level = rng.uniform(*LEVEL_DB)
    twist = rng.uniform(-TWIST_DB, TWIST_DB)
    for _ in range(count):
        r = rng.random()
        symbol = rng.choice(list("0123456789")) if r < 0.88 else rng.choice(list("*#ABCD"))
        tone = rng.uniform(*TONE_MS)
        if rng.random() < HOLD_SHARE:
            tone = float(np.exp(rng.uniform(np.log(HOLD_MS[0]), np.log(HOLD_MS[1]))))
        presses.append({
            "symbol": str(symbol),
            "tone_ms": int(round(tone)),
            "gap_ms": int(round(rng.uniform(*GAP_MS))),
            # One hand, one phone: level and twist vary a little press to press.
            "level_db": float(np.clip(level + rng.normal(0, 0.5), *LEVEL_DB)),
            "twist_db": float(np.clip(twist + rng.normal(0, 0.3), -TWIST_DB, TWIST_DB)),
            "low_error_pct": float(rng.uniform(-SOX_FREQ_ERROR_PCT, SOX_FREQ_ERROR_PCT)),
            "high_error_pct": float(rng.uniform(-SOX_FREQ_ERROR_PCT, SOX_FREQ_ERROR_PCT)),
        })
    return presses


def tone_amplitudes(press):
    """Peak amplitudes of the low and high sine."""
    low_db = press["level_db"] - press["twist_db"] / 2
    high_db = press["level_db"] + press["twist_db"] / 2
    return 10 ** (low_db / 20), 10 ** (high_db / 20)


def split_gain(x, rate, low_gain, high_gain):
    """Scales the low group and the high group of a press separately (a
    line's or a phone's tilt), with a smooth crossover between 941 and
    1209 Hz."""
    pad = rate // 20
    y = np.concatenate([np.zeros(pad), x, np.zeros(pad)])
    spectrum = np.fft.rfft(y)
    f = np.fft.rfftfreq(len(y), 1.0 / rate)
    t = np.clip((f - 1000.0) / 150.0, 0.0, 1.0)
    w = 0.5 - 0.5 * np.cos(np.pi * t)
    spectrum *= low_gain * (1 - w) + high_gain * w
    return np.fft.irfft(spectrum, len(y))[pad:pad + len(x)]


class Generators:
    def __init__(self, dtmf, binaries):
        self.dtmf = dtmf
        self.binaries = binaries
        self._coder_cache = {}

    def render(self, generator, presses, rate):
        """The presses one after another, each followed by its gap; returns
        (samples, [(start, end) of each tone in samples])."""
        parts, spans, pos = [], [], 0
        if generator == "spandsp":
            return self._spandsp(presses, rate)
        for p in presses:
            tone = self._coder(p, rate) if generator == "coder" else self._sox(p, rate)
            parts.append(tone)
            n_tone = int(round(p["tone_ms"] * rate / 1000))
            spans.append((pos + (len(tone) - n_tone) // 2, pos + (len(tone) + n_tone) // 2))
            gap = np.zeros(int(round(p["gap_ms"] * rate / 1000)))
            parts.append(gap)
            pos += len(tone) + len(gap)
        return np.concatenate(parts), spans

    def _coder(self, p, rate):
        key = (p["symbol"], p["tone_ms"])
        if key not in self._coder_cache:
            out = subprocess.run([self.dtmf, "generate", p["symbol"], "-r", str(CODER_RATE), "--tone",
                                  str(p["tone_ms"] + CODER_EDGE_MS), "--pause", "0", "--level",
                                  str(CODER_LEVEL_DB), "-o", "-"], check=True, stdout=subprocess.PIPE).stdout
            x = corpus.resample(corpus.from_s16(out), CODER_RATE, rate).astype(np.float64)
            self._coder_cache[key] = x
        x = self._coder_cache[key]
        each = 10 ** ((CODER_LEVEL_DB - 20 * np.log10(2)) / 20)   # the coder's peak per tone
        low, high = tone_amplitudes(p)
        return split_gain(x, rate, low / each, high / each)

    def _sox(self, p, rate):
        low_hz, high_hz = tones_of(p["symbol"])
        low_hz *= 1 + p["low_error_pct"] / 100
        high_hz *= 1 + p["high_error_pct"] / 100
        low, high = tone_amplitudes(p)
        seconds = p["tone_ms"] / 1000.0
        edge = 0.003
        out = subprocess.run(
            ["sox", "-V1", "-r", str(rate), "-c", "2", "-n", "-e", "floating-point", "-b", "32", "-t", "raw", "-",
             "synth", "%.4f" % seconds, "sine", "%.2f" % low_hz, "sine", "%.2f" % high_hz,
             "remix", "1v%.6f,2v%.6f" % (low, high), "fade", "h", "%.4f" % edge, "%.4f" % seconds, "%.4f" % edge],
            check=True, stdout=subprocess.PIPE).stdout
        return np.frombuffer(out, dtype=np.float32).astype(np.float64)

    def _spandsp(self, presses, rate):
        lines = []
        for p in presses:
            # SpanDSP's sum of the two tones wraps around beyond full scale
            # rather than clipping: such a press is sent as loud as it can be
            # (and the manifest says so).
            low, high = tone_amplitudes(p)
            if low + high > SPANDSP_PEAK:
                p["level_db"] += 20 * np.log10(SPANDSP_PEAK / (low + high))
            low_db = p["level_db"] - p["twist_db"] / 2
            # SpanDSP sets whole dBm0 steps: the press keeps its rounded level.
            lines.append("%s %d %d %d %d" % (p["symbol"], p["tone_ms"], p["gap_ms"],
                                           int(round(low_db + DBM0_OF_DBFS)), int(round(p["twist_db"]))))
        out = subprocess.run([self.binaries["spandsp_tx"]], input="\n".join(lines).encode(), check=True,
                             stdout=subprocess.PIPE).stdout
        x = corpus.resample(corpus.from_s16(out), 8000, rate).astype(np.float64)
        spans, pos = [], 0
        for p in presses:
            n_tone = int(round(p["tone_ms"] * rate / 1000))
            spans.append((pos, pos + n_tone))
            pos += n_tone + int(round(p["gap_ms"] * rate / 1000))
        return x, spans
