# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
"""The streaming decoder and decode(): samples in, Events out, with the
channel policy, the resampling rule and the bad-sample rule the dtmf tool
follows."""

from __future__ import annotations

import ctypes
import threading
import warnings
from typing import Any, Iterable, List, Optional

import numpy as np

from ._native import (CHANNEL_BOTH, CHANNEL_LEFT, CHANNEL_RIGHT, OPTION_DITHER, OPTION_MONO,
                      OPTION_PER_CHANNEL, OPTION_TELEPHONE, STANDARD_FALLBACK_RATE, STANDARD_RATES,
                      TELEPHONE_FALLBACK_RATES, TELEPHONE_RATES, SymbolEvent, library)
from ._resample import Resampler
from .settings import KEYPAD, _integer, _real, _receiver, make_parameters, samples_in

# What a stereo input becomes: "auto" is the receiver's own policy (each
# channel by its own receiver for the telephone receiver, the difference for
# the standard one).
CHANNELS = ("auto", "per-channel", "difference", "left", "right")

# Milliseconds of silence appended after a whole recording, beyond the
# shortest pause, so that a tone at its very end is completed: the library's
# kEndOfStreamSilenceMs (src/params/host_constants.h, checked against it by
# tests/test_receivers.py), which the dtmf tool feeds as well.
END_OF_STREAM_SILENCE_MS = 100

# Input rates decoded, resampled where the receiver refuses them: the range
# the dtmf tool takes (its kMinRate and kMaxRate).
MIN_RATE, MAX_RATE = 4000, 384000

# The decoder's receive buffer, emptied after every slice of at most one
# second; a second holds far fewer symbols (a tone lasts at least 20 ms).
_RECEIVE_CAPACITY = 256

# Full scale of the decoder's input words: float 1.0 is this many steps.
_FULL_SCALE = {2: 32768.0, 4: float(1 << 23)}
_RANGE = {2: (-32768, 32767), 4: (-(1 << 23), (1 << 23) - 1)}


class Event(str):
    """A received symbol: the character itself (so it compares equal to
    "5"), with where its tone lay, in which channel it was heard, how loud
    its two tones were and how clearly it was accepted."""

    start: float          # seconds from the decoder's first sample
    end: float            # seconds; the tone's end
    low_level_db: float   # the low-group tone, dB of a full-scale sine
    high_level_db: float  # the high-group tone
    channel: str          # "mono", "left", "right", "both" or "difference"
    confidence_db: float  # dB by which the tone cleared the receiver's closest limit

    def __new__(cls, symbol: str, start: float, end: float, low_level_db: float, high_level_db: float,
                channel: str = "mono", confidence_db: float = 0.0) -> "Event":
        event = super().__new__(cls, symbol)
        event.start = start
        event.end = end
        event.low_level_db = low_level_db
        event.high_level_db = high_level_db
        event.channel = channel
        event.confidence_db = confidence_db
        return event

    def __getnewargs__(self):
        # Pickling (to processes, Dask workers) rebuilds through __new__.
        return (str(self), self.start, self.end, self.low_level_db, self.high_level_db, self.channel,
                self.confidence_db)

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
                f"low_level_db={self.low_level_db:.1f}, high_level_db={self.high_level_db:.1f}, "
                f"channel={self.channel!r}, confidence_db={self.confidence_db:.1f})")


class Events(list):
    """The events of a whole recording, in order, with how it was decoded:
    channel_policy is "mono", "per-channel", "difference", "left" or
    "right"; sample_rate is the input's rate and decoded_rate the rate the
    receiver ran at (different when the input was resampled)."""

    channel_policy: str
    sample_rate: int
    decoded_rate: int

    def __init__(self, events: Iterable[Event] = (), channel_policy: str = "mono", sample_rate: int = 0,
                 decoded_rate: int = 0):
        super().__init__(events)
        self.channel_policy = channel_policy
        self.sample_rate = sample_rate
        self.decoded_rate = decoded_rate or sample_rate


def decoded_rate(receiver: str, sample_rate: int) -> int:
    """The rate the receiver decodes input at sample_rate at: the input's
    own when the receiver takes it; else, as the dtmf tool resamples, the
    standard receiver's fallback rate, or the first of the telephone
    receiver's fallback rates at or above the input's (the last above them
    all)."""
    if sample_rate in (TELEPHONE_RATES if receiver == "telephone" else STANDARD_RATES):
        return sample_rate
    if receiver != "telephone":
        return STANDARD_FALLBACK_RATE
    return next((rate for rate in TELEPHONE_FALLBACK_RATES if rate >= sample_rate), TELEPHONE_FALLBACK_RATES[-1])


def _policy(receiver: str, channels: int, channel: Any) -> str:
    if channel not in CHANNELS:
        raise ValueError(f"unknown channel {channel!r}; known: {', '.join(CHANNELS)}")
    if channels == 1:
        # A mono input is its own left channel, as in the tool.
        if channel in ("right", "difference"):
            raise ValueError(f"channel={channel!r} needs two channels; this input is mono")
        return "mono"
    if channel == "auto":
        return "per-channel" if receiver == "telephone" else "difference"
    if channel == "per-channel" and receiver != "telephone":
        raise ValueError("channel='per-channel' needs the telephone receiver")
    return channel


def _non_finite_to_silence(samples: np.ndarray) -> tuple:
    """Float samples with NaN and infinities replaced by 0, and how many
    there were."""
    bad = ~np.isfinite(samples)
    count = int(np.count_nonzero(bad))
    if count:
        samples = np.where(bad, 0, samples)
    return samples, count


def _words(samples: np.ndarray, width: int) -> np.ndarray:
    """Finite float samples (full scale 1.0) as the decoder's words, as the
    tool converts them: scaled, rounded to nearest (ties to even), clamped."""
    low, high = _RANGE[width]
    scaled = np.rint(samples.astype(np.float64) * _FULL_SCALE[width])
    return np.clip(scaled, low, high).astype(np.int16 if width == 2 else np.int32)


class Decoder:
    """A streaming decoder for input at sample_rate (required: the input's
    own rate; a rate the receiver does not take is resampled as the dtmf
    tool does, and event times stay seconds of the input). feed() takes the
    stream in chunks of any length and returns the symbols detected so far;
    the result does not depend on the chunking (within the resampler's
    rounding when resampling). Close it (or use it as a context manager) to
    delete the library's object.

    receiver is "telephone" (the default) or "standard". channels is 2 (shape
    (n, 2) chunks, channel 0 first; a shape (n,) chunk is channel 0 with a
    silent channel 1) or 1 (shape (n,) only, channel "mono"). For two
    channels, channel chooses what is decoded: "auto" (each channel by its
    own telephone receiver, a key in both at once reported once as "both";
    the difference for the standard receiver), "per-channel" (the same,
    said outright), "difference" (channel 0 minus channel 1: a tone equal in
    both cancels) or "left"/"right" (that channel alone).

    Chunks are int16 or int32 (24-bit) words as input_bytes (2, the
    default, or 4) says, or float32/float64 samples with full scale 1.0,
    converted to the decoder's words (louder clips). NaN and infinite
    samples are taken as silence, with one RuntimeWarning per decoder.
    Events whose confidence_db is below min_confidence (default 0.0: all
    the receiver accepts) are dropped. Different decoders may be fed from
    different threads at once (the library call runs without the GIL); the
    calls on one decoder are serialised."""

    def __init__(self, *, sample_rate: int, receiver: str = "telephone", channels: int = 2,
                 channel: str = "auto", dither: bool = False, min_confidence: float = 0.0,
                 **settings: Any) -> None:
        self._handle = 0
        self._resampler: Optional[Resampler] = None
        receiver = _receiver(receiver)
        rate = _integer("sample_rate", sample_rate)
        if not MIN_RATE <= rate <= MAX_RATE:
            raise ValueError(f"sample_rate {rate} Hz is outside {MIN_RATE}..{MAX_RATE} Hz")
        if channels not in (1, 2):
            raise ValueError(f"channels must be 1 or 2, got {channels!r}")
        self.receiver: str = receiver
        self.channels: int = channels
        self.channel_policy: str = _policy(receiver, channels, channel)
        self.min_confidence: float = _real("min_confidence", min_confidence)
        self.sample_rate: int = rate
        self.decoded_rate: int = decoded_rate(receiver, rate)
        params = make_parameters(receiver, **{**settings, "sample_rate": self.decoded_rate})
        self.min_pause_duration: int = params.m_nMinPauseDuration
        self.dtype: np.dtype = np.dtype(np.int16 if params.m_nBytePerINSample == 2 else np.int32)
        # What the library is fed: one column (mono, or the channel chosen)
        # or both.
        self._columns = 2 if self.channel_policy in ("per-channel", "difference") else 1
        self._input_channel = {"per-channel": "difference"}.get(self.channel_policy, self.channel_policy)
        self.non_finite_samples: int = 0
        self._warn = True
        resample = self.decoded_rate != rate
        if resample:
            # Resampled samples go to the decoder as 24-bit words, as in the
            # tool.
            self._resampler = Resampler(rate, self.decoded_rate, self._columns)
            params.m_nBytePerINSample = 4
        self._width = params.m_nBytePerINSample
        self._lib = library()
        self._lock = threading.Lock()
        options = ((OPTION_DITHER if dither else 0) | (OPTION_MONO if self._columns == 1 else 0)
                   | (OPTION_TELEPHONE if receiver == "telephone" else 0)
                   | (OPTION_PER_CHANNEL if self.channel_policy == "per-channel" else 0))
        self._handle = self._lib.DTMF_CreateDecoder(_RECEIVE_CAPACITY, options, ctypes.byref(params))
        if self._handle == 0:
            if options & OPTION_PER_CHANNEL:
                raise OSError("the library does not decode the channels separately (DTMF_OPTION_PER_CHANNEL); "
                              "channel='difference', 'left' or 'right' work with it")
            # make_parameters refused every record the library refuses, so
            # what is left is memory.
            raise MemoryError("the library could not create the decoder")

    def _columns_of(self, samples: Any) -> np.ndarray:
        """The chunk checked, as the columns the library is fed."""
        array = np.asarray(samples)
        kind, size = array.dtype.kind, array.dtype.itemsize
        if not ((kind == "i" and size in (2, 4)) or (kind == "f" and size in (4, 8))):
            raise ValueError(f"samples must be int16, int32, float32 or float64, got {array.dtype}")
        if kind == "i" and size != self.dtype.itemsize:
            raise ValueError(f"this decoder takes {self.dtype} samples (input_bytes="
                             f"{self.dtype.itemsize}) or floats, got {array.dtype}")
        if self.channels == 1:
            if array.ndim != 1:
                raise ValueError(f"this decoder takes one channel, shape (n,), got {array.shape}")
        elif array.ndim == 1:
            pairs = np.zeros((array.shape[0], 2), dtype=array.dtype)
            pairs[:, 0] = array
            array = pairs
        elif not (array.ndim == 2 and array.shape[1] == 2):
            raise ValueError(f"samples must have shape (n, 2) or (n,), got {array.shape}")
        if kind == "i" and size == 4 and array.size and (array.min() < -(1 << 23) or array.max() >= 1 << 23):
            raise ValueError("int32 samples must be 24-bit values (-8388608..8388607)")
        if self.channel_policy in ("left", "right"):
            array = array[:, 0 if self.channel_policy == "left" else 1]
        return array

    def _decoder_words(self, array: np.ndarray) -> np.ndarray:
        """The library's input words for the columns, through the resampler
        when there is one."""
        if array.dtype.kind == "f":
            array, count = _non_finite_to_silence(array)
            if count:
                self.non_finite_samples += count
                if self._warn:
                    warnings.warn(f"{count} samples were NaN or infinite and were taken as silence",
                                  RuntimeWarning, stacklevel=3)
                    self._warn = False
        if self._resampler is not None:
            if array.dtype.kind == "i":
                array = array / _FULL_SCALE[array.dtype.itemsize]
            array = self._resampler.process(array.astype(np.float32))
            if self._columns == 1:
                array = array[:, 0]
        if array.dtype.kind == "f":
            array = _words(array, self._width)
        return np.ascontiguousarray(array, dtype=array.dtype.newbyteorder("<"))

    def _channel_name(self, code: int) -> str:
        return {CHANNEL_LEFT: "left", CHANNEL_RIGHT: "right", CHANNEL_BOTH: "both"}.get(code, self._input_channel)

    def _feed_words(self, words: np.ndarray) -> List[Event]:
        received = []
        rate = self.decoded_rate
        for start in range(0, words.shape[0], rate):
            piece = words[start:start + rate]
            if self._lib.DTMF_Decoder(self._handle, piece.ctypes.data, piece.shape[0]) < 0:
                raise MemoryError("the decoder could not take the chunk")
            if self._lib.DTMF_IsReceiveBufferFull(self._handle):
                raise RuntimeError("the receive buffer filled up; symbols were dropped")
            event = SymbolEvent(m_nSize=ctypes.sizeof(SymbolEvent))
            while (symbol := self._lib.DTMF_PopSymbolEvent(self._handle, ctypes.byref(event))) >= 0:
                if event.m_fConfidence < self.min_confidence:
                    continue
                received.append(Event(KEYPAD[symbol], event.m_nStartFrame / rate, event.m_nEndFrame / rate,
                                      event.m_fLowLevel, event.m_fHighLevel, self._channel_name(event.m_nChannel),
                                      event.m_fConfidence))
        return received

    def feed(self, samples: Any) -> List[Event]:
        """Decodes a chunk: int16 or int32 (as the decoder's input_bytes) or
        float32/float64, shape (n, 2) or (n,). Returns the symbols detected,
        as Events."""
        array = self._columns_of(samples)
        with self._lock:
            if self._handle == 0:
                raise ValueError("the decoder is closed")
            return self._feed_words(self._decoder_words(array))

    def finish(self) -> List[Event]:
        """Feeds enough silence to complete a tone still sounding at the end
        of the input and returns what that yields. The stream may go on
        afterwards (the silence is part of it)."""
        frames = samples_in(self.decoded_rate, self.min_pause_duration + END_OF_STREAM_SILENCE_MS)
        if self._resampler is not None:
            # Input-rate silence that gives at least as much after the
            # resampler, and pushes out what its filter still holds.
            frames = (frames * self.sample_rate + self.decoded_rate - 1) // self.decoded_rate + self.sample_rate // 10
        shape = (frames,) if self.channels == 1 else (frames, 2)
        return self.feed(np.zeros(shape, dtype=self.dtype))

    def close(self) -> None:
        """Deletes the library's decoder; later calls do nothing."""
        with self._lock:
            if self._handle != 0:
                self._lib.DTMF_DeleteObject(self._handle)
                self._handle = 0
            if self._resampler is not None:
                self._resampler.close()

    def __enter__(self) -> "Decoder":
        return self

    def __exit__(self, *exc: Any) -> None:
        self.close()

    def __del__(self) -> None:
        if getattr(self, "_handle", 0):
            self.close()


def _warn_non_finite(count: int, where: str = "") -> None:
    if count:
        warnings.warn(f"{where}{count} samples were NaN or infinite and were taken as silence", RuntimeWarning,
                      stacklevel=3)


def decode(samples: Any, sample_rate: Optional[int] = None, *, receiver: str = "telephone",
           channel: str = "auto", dither: bool = False, min_confidence: float = 0.0,
           rate: Optional[int] = None, **settings: Any) -> Events:
    """Decodes a whole recording at the sample rate given (the second
    argument, or sample_rate= as everywhere else; rate= still works for
    older callers): int16 or int32 (24-bit) words, or float32/float64
    samples with full scale 1.0 (as soundfile and librosa return them;
    decoded as 24-bit words), shape (n,) for mono or (n, 2) for stereo.
    channel, min_confidence, the resampling and the bad samples are as for
    Decoder. Silence is appended so that a tone at the very end is
    completed."""
    if rate is not None:
        if sample_rate is not None:
            raise ValueError("give the sample rate once: sample_rate or rate, not both")
        sample_rate = rate
    if sample_rate is None:
        raise TypeError("decode needs the sample rate: decode(samples, sample_rate)")
    array = np.asarray(samples)
    kind, size = array.dtype.kind, array.dtype.itemsize
    if kind == "i" and size in (2, 4):
        if settings.setdefault("input_bytes", size) != size:
            raise ValueError(f"input_bytes={settings['input_bytes']} does not match {array.dtype} samples")
    elif kind == "f" and size in (4, 8):
        settings.setdefault("input_bytes", 4)
    else:
        raise ValueError(f"samples must be int16, int32, float32 or float64, got {array.dtype}")
    if array.ndim not in (1, 2) or (array.ndim == 2 and array.shape[1] != 2):
        raise ValueError(f"samples must have shape (n, 2) or (n,), got {array.shape}")
    with Decoder(receiver=receiver, channels=array.ndim, channel=channel, dither=dither,
                 min_confidence=min_confidence, sample_rate=sample_rate, **settings) as decoder:
        decoder._warn = False
        received = decoder.feed(array)
        received += decoder.finish()
    _warn_non_finite(decoder.non_finite_samples)
    return Events(received, decoder.channel_policy, decoder.sample_rate, decoder.decoded_rate)
