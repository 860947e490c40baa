# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
"""DTMF tone coder and streaming decoder: numpy over libdtmf.

    import dtmf
    pcm = dtmf.generate("123#", sample_rate=48000)         # int16, mono
    assert dtmf.decode(pcm, 48000) == ["1", "2", "3", "#"]
    events = dtmf.decode_file("call.wav")                   # any file libsndfile reads

    with dtmf.Decoder(sample_rate=8000, channels=1) as decoder:   # streaming
        for chunk in chunks:
            print(decoder.feed(chunk))

Receivers. The decoders use the telephone receiver by default: it is for
recordings, calls and live lines (key presses with human timing, speech,
music, noise, dial tone) and decodes at the input's own rate, 8000, 11025,
16000, 22050, 24000, 32000, 44100, 48000, 88200 or 96000 Hz.
receiver="standard" selects the standard receiver, tuned for exactly what
the coder sends (30-50 ms tones at 44100 or 48000 Hz).

Each symbol returned is an Event: a one-character string that also carries
its tone's start and end (seconds from the decoder's first sample) and the
levels of its low and high tone (dB of a full-scale sine):

    for event in dtmf.decode(pcm, 48000):
        print(event, event.start, event.duration, event.low_level_db, event.high_level_db)

Symbols are the characters 0-9, A-D (either case), * and #; "," is a pause
(silence of silence_duration). Samples are int16 (16-bit words) or int32
(24-bit samples in 32-bit words). A two-channel decoder takes interleaved
pairs, shape (n, 2), channel 0 first, and detects a tone in channel 0 minus
channel 1; a shape (n,) array is channel 0 with a silent channel 1. A
one-channel decoder (channels=1) takes shape (n,).

Settings are keyword arguments, each a field of the parameter record. Every
function takes all of them; the coder reads its own, the decoder its own.
Defaults (standard / telephone receiver) and what each receiver allows:

    keyword              record field          standard       telephone
    sample_rate          m_nSampleRate         44100          8000; the ten rates above
    input_bytes          m_nBytePerINSample    2              2 (int16) or 4 (int32)
    output_bytes         m_nBytePerOUTSample   2              coder word: 2 or 4
    tone_duration        m_nToneDuration       40             coder, ms, 0..32767
    pause_duration       m_nPauseDuration      40             coder, ms after each symbol
    silence_duration     m_nSilenceDuration    40             coder, ms per pause ","
    min_tone_duration    m_nMinToneDuration    30 (20..5000)  28 (20..1000) ms
    max_tone_duration    m_nMaxToneDuration    50 (20..5000)  5000 (min..5000) ms
    min_pause_duration   m_nMinPauseDuration   20 (0..5000)   10 (5..100) ms
    max_pause_duration   m_nMaxPauseDuration   50 (0..5000)   5000 (min..5000; unused) ms
    tone_level           m_fToneLevel          -12.0          coder, dB; 0 dB: the sum peaks at full scale
    min_burst_level      m_fMinBurstLevel      -30.0          -45.0 (-90..0) dB
    min_tone_level       m_fMinToneLevel       -40.0          -48.0 (-90..0) dB
    max_twist            m_fMaxTwist           -10.0          -10.0 (-20..0) dB
    reverse_twist        m_fReserved           (unused)       -8.0 (-20..0) dB
    silence_level        m_fSilenceLevel       -50.0          -60.0 (-120..min_tone_level) dB
    max_freq_deviation   m_fMaxFreqDeviation   50.0 Hz        3.0 (good..5) percent
    good_freq_deviation  m_fGoodFreqDeviation  10.0 Hz        2.0 (0.5..max) percent
    valid_block_ratio    m_fValidBlockRatio    0.625          0.5 (0..1)
    majority_ratio       m_fMajorityRatio      0.25           0.25 (0..1)
    noise_level          m_fNoiseLevel         -100.0         dB of dither (dither=True)

Float settings must be finite. A bad keyword, value, symbol, dtype, shape or
file raises ValueError with a one-line message.
"""

from __future__ import annotations

import ctypes
import math
import operator
import os
import threading
from typing import Any, BinaryIO, Iterable, List, Optional, Union

import numpy as np

from ._native import (OPTION_DITHER, OPTION_MONO, OPTION_TELEPHONE, STANDARD_RATES, SYMBOL_PAUSE,
                      TELEPHONE_RATES, VERSION_ID, Parameters, SymbolEvent, default_parameters,
                      library, library_candidates)

__version__ = f"{VERSION_ID >> 24}.{(VERSION_ID >> 16) & 0xFF}.{(VERSION_ID >> 8) & 0xFF}"

__all__ = ["generate", "decode", "decode_file", "Decoder", "Event", "Events", "Parameters",
           "RECEIVERS", "SETTINGS", "make_parameters", "library", "library_candidates",
           "__version__"]

# The library's characters for codes 0..15 and the pause (kSymbolChars and
# kPauseChar in src/params/host_constants.h; tests/test_receivers.py checks
# them against it compiled).
KEYPAD = "0123456789ABCD*#"
PAUSE = ","
MAX_SYMBOLS = 32767
RECEIVERS = ("telephone", "standard")
CHANNELS = ("auto", "left", "right", "difference")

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

# The decoder's receive buffer, emptied after every slice of at most one
# second; a second holds far fewer symbols (a tone lasts at least 20 ms).
_RECEIVE_CAPACITY = 256

# As the tool decides: a channel is silent when no sample reaches one 16-bit
# step; two channels are the same when their difference stays 40 dB below
# the louder one. Either way the difference would lose the tones.
_SILENT_PEAK = 1.0 / 32768.0
_SAME_CHANNELS_RATIO = 0.01

# Milliseconds of silence appended after a whole recording, beyond the
# shortest pause, so that a tone at its very end is completed: the library's
# kEndOfStreamSilenceMs (src/params/host_constants.h, checked against it by
# tests/test_receivers.py), which the dtmf tool feeds as well.
END_OF_STREAM_SILENCE_MS = 100

# Frames read from a file at a time.
_FILE_BLOCK = 65536


class Event(str):
    """A received symbol: the character itself (so it compares equal to
    "5"), with where its tone lay and how loud its two tones were."""

    start: float          # seconds from the decoder's first sample
    end: float            # seconds; the tone's end
    low_level_db: float   # the low-group tone, dB of a full-scale sine
    high_level_db: float  # the high-group tone

    def __new__(cls, symbol: str, start: float, end: float, low_level_db: float,
                high_level_db: float) -> "Event":
        event = super().__new__(cls, symbol)
        event.start = start
        event.end = end
        event.low_level_db = low_level_db
        event.high_level_db = high_level_db
        return event

    def __getnewargs__(self):
        # Pickling (to processes, Dask workers) rebuilds through __new__.
        return (str(self), self.start, self.end, self.low_level_db, self.high_level_db)

    @property
    def symbol(self) -> str:
        """The symbol as a plain string."""
        return str(self)

    @property
    def duration(self) -> float:
        """Seconds the tone lasted."""
        return self.end - self.start

    def __repr__(self) -> str:
        return (f"Event({str(self)!r}, start={self.start:.3f}, end={self.end:.3f}, "
                f"low_level_db={self.low_level_db:.1f}, high_level_db={self.high_level_db:.1f})")


class Events(list):
    """The events of a whole recording, in order, with what was decoded:
    channel is "mono", "left", "right" or "left-minus-right", and
    channel_reason why a single channel of a stereo input was taken ("" when
    it was asked for or the input was not stereo)."""

    channel: str
    channel_reason: str

    def __init__(self, events: Iterable[Event] = (), channel: str = "mono", channel_reason: str = ""):
        super().__init__(events)
        self.channel = channel
        self.channel_reason = channel_reason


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
        for bound, below in ((low, True), (high, False)):
            if isinstance(bound, str):
                other = current(bound)
                if (value < other) if below else (value > other):
                    raise ValueError(f"{name} ({value:g}) {'is below' if below else 'exceeds'} "
                                     f"{bound} ({other:g})")
            elif (value < bound) if below else (value > bound):
                number = [b if isinstance(b, str) else f"{b:g}" for b in (low, high)]
                raise ValueError(f"{name} must be within {number[0]}..{number[1]} for the "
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
    for position, char in enumerate(symbols):
        if char == PAUSE:
            codes.append(SYMBOL_PAUSE)
            continue
        code = KEYPAD.find(char.upper())
        if code < 0:
            raise ValueError(f"invalid symbol {char!r} at position {position} "
                             f"(use 0-9, A-D, *, # and {PAUSE!r} for a pause)")
        codes.append(code)
    return codes


def _samples(rate: int, ms: int) -> int:
    # The library's rule: trunc(rate x ms / 1000), exact for both rates.
    return rate * ms // 1000


def generate(symbols: str, **settings: Any) -> np.ndarray:
    """Renders the symbols to mono PCM with the coder (44100 or 48000 Hz):
    int16 for output_bytes=2, int32 (24-bit samples) for output_bytes=4."""
    codes = _symbol_codes(symbols)
    params = make_parameters("standard", **settings)
    rate = params.m_nSampleRate
    pauses = codes.count(SYMBOL_PAUSE)
    words = (len(codes) * _samples(rate, params.m_nPauseDuration)
             + (len(codes) - pauses) * _samples(rate, params.m_nToneDuration)
             + pauses * _samples(rate, params.m_nSilenceDuration))
    width = params.m_nBytePerOUTSample
    if words * width > 0x7FFFFFFF:
        raise ValueError(f"the output would be {words * width} bytes, more than 2 GiB")
    lib = library()
    array = (ctypes.c_int32 * len(codes))(*codes)
    handle = lib.DTMF_CreateCoder(len(codes), array, ctypes.byref(params))
    if handle == 0:
        # The record and the output size passed the checks above, which are
        # the library's own (the tests hold them to it): what is left is
        # memory.
        raise MemoryError("the library could not create the coder")
    try:
        size = lib.DTMF_GetOutputBufferSize(handle)
        dtype = np.int16 if width == 2 else np.int32
        if size == 0:
            return np.zeros(0, dtype=dtype)
        address = lib.DTMF_GenerateSignal(handle)
        if not address:
            raise MemoryError("the library could not render the signal")
        buffer = (ctypes.c_char * size).from_address(address)
        return np.frombuffer(buffer, dtype=np.dtype(dtype).newbyteorder("<")).astype(dtype)
    finally:
        lib.DTMF_DeleteObject(handle)


class Decoder:
    """A streaming decoder. feed() takes the stream in chunks of any length
    and returns the symbols detected so far; the result does not depend on
    the chunking. Close it (or use it as a context manager) to delete the
    library's object.

    receiver is "telephone" (the default) or "standard"; channels is 2
    (pairs, the tone in channel 0 minus channel 1; a shape (n,) chunk is
    channel 0 with a silent channel 1) or 1 (shape (n,) chunks only).
    Different decoders may be fed from different threads at once (the
    library call runs without the GIL); the calls on one decoder are
    serialised."""

    def __init__(self, *, receiver: str = "telephone", channels: int = 2, dither: bool = False,
                 **settings: Any) -> None:
        self._handle = 0
        params = make_parameters(receiver, **settings)
        if channels not in (1, 2):
            raise ValueError(f"channels must be 1 or 2, got {channels!r}")
        self.receiver: str = receiver
        self.channels: int = channels
        self.sample_rate: int = params.m_nSampleRate
        self.min_pause_duration: int = params.m_nMinPauseDuration
        self.dtype: np.dtype = np.dtype(np.int16 if params.m_nBytePerINSample == 2 else np.int32)
        self._lib = library()
        self._lock = threading.Lock()
        options = ((OPTION_DITHER if dither else 0) | (OPTION_MONO if channels == 1 else 0)
                   | (OPTION_TELEPHONE if receiver == "telephone" else 0))
        self._handle = self._lib.DTMF_CreateDecoder(_RECEIVE_CAPACITY, options, ctypes.byref(params))
        if self._handle == 0:
            # make_parameters refused every record the library refuses, so
            # what is left is memory.
            raise MemoryError("the library could not create the decoder")

    def _frames(self, samples: Any) -> np.ndarray:
        array = np.asarray(samples)
        if array.dtype.kind != "i" or array.dtype.itemsize not in (2, 4):
            raise ValueError(f"samples must be int16 or int32, got {array.dtype}")
        if array.dtype.itemsize != self.dtype.itemsize:
            raise ValueError(f"this decoder takes {self.dtype} samples (input_bytes="
                             f"{self.dtype.itemsize}), got {array.dtype}")
        little = self.dtype.newbyteorder("<")
        if self.channels == 1:
            if array.ndim != 1:
                raise ValueError(f"this decoder takes one channel, shape (n,), got {array.shape}")
            frames = np.ascontiguousarray(array, dtype=little)
        elif array.ndim == 1:
            frames = np.zeros((array.shape[0], 2), dtype=little)
            frames[:, 0] = array
        elif array.ndim == 2 and array.shape[1] == 2:
            frames = np.ascontiguousarray(array, dtype=little)
        else:
            raise ValueError(f"samples must have shape (n, 2) or (n,), got {array.shape}")
        if self.dtype.itemsize == 4 and frames.size and (frames.min() < -(1 << 23) or frames.max() >= 1 << 23):
            raise ValueError("int32 samples must be 24-bit values (-8388608..8388607)")
        return frames

    def feed(self, samples: Any) -> List[Event]:
        """Decodes a chunk: int16 or int32 (as the decoder's input_bytes),
        shape (n, 2) or (n,). Returns the symbols detected, as Events."""
        frames = self._frames(samples)
        received = []
        with self._lock:
            if self._handle == 0:
                raise ValueError("the decoder is closed")
            for start in range(0, frames.shape[0], self.sample_rate):
                piece = frames[start:start + self.sample_rate]
                if self._lib.DTMF_Decoder(self._handle, piece.ctypes.data, piece.shape[0]) < 0:
                    raise MemoryError("the decoder could not take the chunk")
                if self._lib.DTMF_IsReceiveBufferFull(self._handle):
                    raise RuntimeError("the receive buffer filled up; symbols were dropped")
                event = SymbolEvent(m_nSize=ctypes.sizeof(SymbolEvent))
                while (symbol := self._lib.DTMF_PopSymbolEvent(self._handle, ctypes.byref(event))) >= 0:
                    received.append(Event(KEYPAD[symbol], event.m_nStartFrame / self.sample_rate,
                                          event.m_nEndFrame / self.sample_rate, event.m_fLowLevel,
                                          event.m_fHighLevel))
        return received

    def finish(self) -> List[Event]:
        """Feeds enough silence to complete a tone still sounding at the end
        of the input and returns what that yields. The stream may go on
        afterwards (the silence is part of it)."""
        frames = _samples(self.sample_rate, self.min_pause_duration) + _samples(self.sample_rate, END_OF_STREAM_SILENCE_MS)
        shape = (frames,) if self.channels == 1 else (frames, 2)
        return self.feed(np.zeros(shape, dtype=self.dtype))

    def close(self) -> None:
        """Deletes the library's decoder; later calls do nothing."""
        with self._lock:
            if self._handle != 0:
                self._lib.DTMF_DeleteObject(self._handle)
                self._handle = 0

    def __enter__(self) -> "Decoder":
        return self

    def __exit__(self, *exc: Any) -> None:
        self.close()

    def __del__(self) -> None:
        if getattr(self, "_handle", 0):
            self.close()


class _Peaks:
    """Peaks of the left, right and left-minus-right channels, in full
    scale, gathered block by block."""

    def __init__(self) -> None:
        self.left = self.right = self.difference = 0.0

    def add(self, block: np.ndarray, full_scale: float) -> None:
        if block.size:
            block = block.astype(np.float64)
            self.left = max(self.left, float(np.abs(block[:, 0]).max()) / full_scale)
            self.right = max(self.right, float(np.abs(block[:, 1]).max()) / full_scale)
            self.difference = max(self.difference, float(np.abs(block[:, 0] - block[:, 1]).max()) / full_scale)

    def choose(self) -> tuple:
        """(channel, reason) as the tool chooses for channel="auto"."""
        louder = max(self.left, self.right)
        if louder < _SILENT_PEAK:
            return "left-minus-right", ""
        if self.right < _SILENT_PEAK:
            return "left", "right channel silent"
        if self.left < _SILENT_PEAK:
            return "right", "left channel silent"
        if self.difference <= _SAME_CHANNELS_RATIO * louder:
            return "left", "channels identical"
        return "left-minus-right", ""


def _channel_choice(channel: Any) -> str:
    if channel not in CHANNELS:
        raise ValueError(f"unknown channel {channel!r}; known: {', '.join(CHANNELS)}")
    return {"difference": "left-minus-right"}.get(channel, channel)


def _select(block: np.ndarray, channel: str) -> np.ndarray:
    if channel == "left":
        return block[:, 0]
    if channel == "right":
        return block[:, 1]
    return block


def decode(samples: Any, sample_rate: Optional[int] = None, *, receiver: str = "telephone",
           channel: str = "auto", dither: bool = False, rate: Optional[int] = None,
           **settings: Any) -> Events:
    """Decodes a whole recording at the sample rate given (the second
    argument, or sample_rate= as everywhere else; rate= still works for
    older callers): int16 or int32 (24-bit) samples, shape (n,) for mono or
    (n, 2) for stereo. For stereo,
    channel is "left", "right", "difference" (left minus right, what the
    library's two-channel input means) or "auto": the difference, unless
    the channels are identical or one is silent, when the other is decoded
    alone. Silence is appended so that a tone at the very end is
    completed."""
    if rate is not None:
        if sample_rate is not None:
            raise ValueError("give the sample rate once: sample_rate or rate, not both")
        sample_rate = rate
    if sample_rate is None:
        raise ValueError("decode needs the sample rate: decode(samples, sample_rate)")
    array = np.asarray(samples)
    if array.dtype.kind != "i" or array.dtype.itemsize not in (2, 4):
        raise ValueError(f"samples must be int16 or int32, got {array.dtype}")
    if settings.setdefault("input_bytes", array.dtype.itemsize) != array.dtype.itemsize:
        raise ValueError(f"input_bytes={settings['input_bytes']} does not match {array.dtype} samples")
    choice = _channel_choice(channel)
    if array.ndim == 2 and array.shape[1] == 2:
        reason = ""
        if choice == "auto":
            peaks = _Peaks()
            peaks.add(array, 32768.0 if array.dtype.itemsize == 2 else float(1 << 23))
            choice, reason = peaks.choose()
        frames, used = _select(array, choice), choice
    elif array.ndim == 1:
        if choice not in ("auto", "left"):
            raise ValueError(f"channel={channel!r} needs stereo samples, shape (n, 2)")
        frames, used, reason = array, "mono", ""
    else:
        raise ValueError(f"samples must have shape (n, 2) or (n,), got {array.shape}")
    with Decoder(receiver=receiver, channels=frames.ndim if frames.ndim == 1 else 2, dither=dither,
                 sample_rate=sample_rate, **settings) as decoder:
        received = decoder.feed(frames)
        received += decoder.finish()
    return Events(received, used, reason)


def _soundfile():
    try:
        import soundfile
    except ImportError:
        raise ModuleNotFoundError("dtmf.decode_file needs the soundfile module: install Debian's "
                                  "python3-soundfile (or pip install soundfile)") from None
    return soundfile


def _to_24_bit(block: np.ndarray, name: str, offset: int) -> np.ndarray:
    """Float samples (full scale 1.0) as 24-bit words; 16- and 24-bit
    sources convert exactly, louder than full scale clips."""
    finite = np.isfinite(block)
    if not finite.all():
        frame = offset + int(np.argwhere(~finite)[0][0])
        raise ValueError(f"{name}: frame {frame} holds a sample that is not a finite number (NaN or infinity)")
    return np.clip(np.rint(block * (1 << 23)), -(1 << 23), (1 << 23) - 1).astype(np.int32)


def decode_file(file: Union[str, os.PathLike, BinaryIO], *, receiver: str = "telephone",
                channel: str = "auto", dither: bool = False, **settings: Any) -> Events:
    """Decodes an audio file that libsndfile reads (WAV, FLAC, Ogg, AIFF,
    µ-law and A-law, ...; a path or an open binary file) at the file's own
    rate, which the receiver must take. Mono files are decoded as they are;
    stereo files as decode() does with channel. The file is read in blocks,
    so memory stays small whatever its length. Samples go to the decoder as
    24-bit words (16- and 24-bit files exactly; float beyond full scale is
    clipped); NaN or infinite samples raise ValueError. Needs the soundfile
    module (Debian's python3-soundfile)."""
    soundfile = _soundfile()
    name = os.fspath(file) if isinstance(file, (str, os.PathLike)) else getattr(file, "name", "<file>")
    if isinstance(file, (str, os.PathLike)) and not os.path.exists(file):
        raise FileNotFoundError(f"{name}: no such file")
    if "input_bytes" in settings or "sample_rate" in settings:
        raise ValueError("decode_file takes the sample rate and word size from the file")
    choice = _channel_choice(channel)
    try:
        source = soundfile.SoundFile(file)
    except (RuntimeError, TypeError) as error:  # LibsndfileError is a RuntimeError
        message = " ".join(str(error).split())
        raise ValueError(f"{name}: not an audio file libsndfile reads ({message})") from None
    with source:
        channels = source.channels
        if channels > 2:
            raise ValueError(f"{name}: {channels} channels; only mono and stereo files are decoded")
        if channels == 1 and choice not in ("auto", "left"):
            raise ValueError(f"{name}: channel={channel!r} needs a stereo file")
        try:
            decoder = Decoder(receiver=receiver, channels=1 if channels == 1 else 2, dither=dither,
                              sample_rate=source.samplerate, input_bytes=4, **settings)
        except ValueError as error:
            raise ValueError(f"{name}: {error}") from None
        with decoder:
            reason = ""
            if channels == 1:
                choice = "mono"
            elif choice == "auto":
                peaks = _Peaks()
                offset = 0
                for block in source.blocks(_FILE_BLOCK, dtype="float64", always_2d=True):
                    peaks.add(_to_24_bit(block, name, offset), float(1 << 23))
                    offset += block.shape[0]
                choice, reason = peaks.choose()
                source.seek(0)
            received = []
            offset = 0
            for block in source.blocks(_FILE_BLOCK, dtype="float64", always_2d=True):
                words = _to_24_bit(block, name, offset)
                offset += block.shape[0]
                received += decoder.feed(words[:, 0] if channels == 1 else _select(words, choice))
            received += decoder.finish()
    return Events(received, choice, reason)
