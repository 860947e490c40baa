# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
"""The settings: keywords for the parameter record's fields, the bounds each
receiver enforces, and the record built and checked from them."""

from __future__ import annotations

import math
import operator
from typing import Any, List

import numpy as np

from ._native import STANDARD_RATES, SYMBOL_PAUSE, TELEPHONE_RATES, Parameters, default_parameters

# The library's characters for codes 0..15 and the pause (kSymbolChars and
# kPauseChar in src/params/host_constants.h; tests/test_receivers.py checks
# them against it compiled).
KEYPAD = "0123456789ABCD*#"
PAUSE = ","
MAX_SYMBOLS = 32767
RECEIVERS = ("telephone", "standard")

# keyword -> record field.
SETTINGS = {
    "sample_rate": "m_nSampleRate",
    "input_bytes": "m_nBytePerINSample",
    "output_bytes": "m_nBytePerOUTSample",
    "tone_duration": "m_nToneDuration",
    "pause_duration": "m_nPauseDuration",
    "silence_duration": "m_nSilenceDuration",
    "min_tone_duration": "m_nMinToneDuration",
    "max_tone_duration": "m_nMaxToneDuration",
    "min_pause_duration": "m_nMinPauseDuration",
    "max_pause_duration": "m_nMaxPauseDuration",
    "tone_level": "m_fToneLevel",
    "min_burst_level": "m_fMinBurstLevel",
    "min_tone_level": "m_fMinToneLevel",
    "max_twist": "m_fMaxTwist",
    "reverse_twist": "m_fReserved",
    "silence_level": "m_fSilenceLevel",
    "max_freq_deviation": "m_fMaxFreqDeviation",
    "good_freq_deviation": "m_fGoodFreqDeviation",
    "valid_block_ratio": "m_fValidBlockRatio",
    "majority_ratio": "m_fMajorityRatio",
    "noise_level": "m_fNoiseLevel",
}

# The library's bounds, so that a bad setting is named instead of the
# creation just failing: keyword -> (lowest, highest), a bound given as a
# keyword being that setting's value. The tests check every number here
# against the library.
_CODER_RANGES = {"tone_duration": (0, 32767), "pause_duration": (0, 32767),
                 "silence_duration": (0, 32767)}
RANGES = {
    "standard": {
        **_CODER_RANGES,
        "min_tone_duration": (20, "max_tone_duration"), "max_tone_duration": (20, 5000),
        "min_pause_duration": (0, "max_pause_duration"), "max_pause_duration": (0, 5000),
    },
    "telephone": {
        **_CODER_RANGES,
        "min_tone_duration": (20, 1000), "max_tone_duration": ("min_tone_duration", 5000),
        "min_pause_duration": (5, 100), "max_pause_duration": ("min_pause_duration", 5000),
        "min_tone_level": (-90.0, 0.0), "min_burst_level": (-90.0, 0.0),
        "silence_level": (-120.0, "min_tone_level"), "max_twist": (-20.0, 0.0),
        "reverse_twist": (-20.0, 0.0), "good_freq_deviation": (0.5, "max_freq_deviation"),
        "max_freq_deviation": ("good_freq_deviation", 5.0), "valid_block_ratio": (0.0, 1.0),
        "majority_ratio": (0.0, 1.0),
    },
}
_CHOICES = {
    "standard": {"sample_rate": STANDARD_RATES, "input_bytes": (2, 4), "output_bytes": (2, 4)},
    "telephone": {"sample_rate": TELEPHONE_RATES, "input_bytes": (2, 4), "output_bytes": (2, 4)},
}
_FLOAT32_MAX = float(np.finfo(np.float32).max)

# The telephone receiver's longest tone may also be 0: no limit.
_UNLIMITED = {"telephone": {"max_tone_duration": 0}}


def _integer(name: str, value: Any) -> int:
    if isinstance(value, (bool, np.bool_)):
        raise ValueError(f"{name} must be an integer, got {value!r}")
    try:
        return operator.index(value)
    except TypeError:
        raise ValueError(f"{name} must be an integer, got {value!r}") from None


def _real(name: str, value: Any) -> float:
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, (int, float, np.integer, np.floating)):
        raise ValueError(f"{name} must be a number, got {value!r}")
    value = float(value)
    if not math.isfinite(value) or abs(value) > _FLOAT32_MAX:
        raise ValueError(f"{name} must be a finite single-precision number, got {value!r}")
    return value


def _receiver(receiver: Any) -> str:
    if receiver not in RECEIVERS:
        raise ValueError(f"unknown receiver {receiver!r}; known: {', '.join(RECEIVERS)}")
    return receiver


def make_parameters(receiver: str = "standard", **settings: Any) -> Parameters:
    """The parameter record for the given settings (see the module help),
    starting from the receiver's defaults and checked against its bounds as
    the library checks them, plus finite floats. The coder always uses the
    standard receiver's record."""
    receiver = _receiver(receiver)
    params = default_parameters(telephone=receiver == "telephone")
    for name, value in settings.items():
        if name not in SETTINGS:
            raise ValueError(f"unknown setting {name!r}; known: {', '.join(SETTINGS)}")
        if name == "reverse_twist" and receiver != "telephone":
            raise ValueError("reverse_twist is a setting of the telephone receiver only")
        field = SETTINGS[name]
        if field.startswith("m_f"):
            setattr(params, field, _real(name, value))
            continue
        value = _integer(name, value)
        choices = _CHOICES[receiver].get(name)
        if choices and value not in choices:
            raise ValueError(f"{name} must be one of {', '.join(map(str, choices))} "
                             f"for the {receiver} receiver, got {value}")
        setattr(params, field, value)

    def current(name):
        return getattr(params, SETTINGS[name])

    for name, (low, high) in RANGES[receiver].items():
        value = current(name)
        unlimited = _UNLIMITED.get(receiver, {}).get(name)
        if value == unlimited:
            continue
        for bound, below in ((low, True), (high, False)):
            if isinstance(bound, str):
                other = current(bound)
                if (value < other) if below else (value > other):
                    also = "" if unlimited is None else f" and is not {unlimited} (no limit)"
                    raise ValueError(f"{name} ({value:g}) {'is below' if below else 'exceeds'} "
                                     f"{bound} ({other:g}){also}")
            elif (value < bound) if below else (value > bound):
                number = [b if isinstance(b, str) else f"{b:g}" for b in (low, high)]
                also = "" if unlimited is None else f"{unlimited} (no limit) or "
                raise ValueError(f"{name} must be {also}within {number[0]}..{number[1]} for the "
                                 f"{receiver} receiver, got {value:g}")
    return params


def _symbol_codes(symbols: str) -> List[int]:
    if not isinstance(symbols, str):
        raise ValueError(f"symbols must be a string, got {type(symbols).__name__}")
    if not symbols:
        raise ValueError("symbols is empty")
    if len(symbols) > MAX_SYMBOLS:
        raise ValueError(f"at most {MAX_SYMBOLS} symbols, got {len(symbols)}")
    codes = []
    # Positions count from 1, as the dtmf tool gives them.
    for position, char in enumerate(symbols, 1):
        if char == PAUSE:
            codes.append(SYMBOL_PAUSE)
            continue
        code = KEYPAD.find(char.upper())
        if code < 0:
            raise ValueError(f"invalid symbol {char!r} at position {position} "
                             f"(use 0-9, A-D, *, # and {PAUSE!r} for a pause)")
        codes.append(code)
    return codes


def samples_in(rate: int, ms: int) -> int:
    """Samples in ms milliseconds at rate: the library's rule,
    trunc(rate x ms / 1000)."""
    return rate * ms // 1000
