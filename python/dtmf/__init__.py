"""DTMF tone coder and two-channel decoder: numpy over libdtmf.

    import dtmf
    pcm = dtmf.generate("123#", sample_rate=48000)        # int16, mono
    assert dtmf.decode(pcm, 48000) == ["1", "2", "3", "#"]

    with dtmf.Decoder(sample_rate=48000) as decoder:       # streaming
        for chunk in chunks:                               # (n, 2) or (n,)
            print(decoder.feed(chunk))

Each symbol returned is an Event: a one-character string that also carries
its tone's start and end (seconds from the decoder's first sample) and the
levels of its low and high tone (dB of a full-scale sine):

    for event in dtmf.decode(pcm, 48000):
        print(event, event.start, event.duration, event.low_level_db, event.high_level_db)

Symbols are the characters 0-9, A-D (either case), * and #; "," is a pause
(silence of silence_duration). Samples are int16 (16-bit words) or int32
(24-bit samples in 32-bit words). A decoder takes interleaved pairs, shape
(n, 2), channel 0 first, and detects a tone in channel 0 minus channel 1; a
shape (n,) array is channel 0 with a silent channel 1.

Settings are keyword arguments, each a field of the parameter record
(every function takes all of them; the coder reads its own, the decoder its
own, and both need the whole record to be valid):

    keyword              record field            default  unit, allowed values
    sample_rate          m_nSampleRate           44100    Hz: 44100 or 48000
    input_bytes          m_nBytePerINSample      2        decoder word: 2 (int16) or 4 (int32)
    output_bytes         m_nBytePerOUTSample     2        coder word: 2 (int16) or 4 (int32)
    tone_duration        m_nToneDuration         40       ms, 0..32767
    pause_duration       m_nPauseDuration        40       ms after each symbol, 0..32767
    silence_duration     m_nSilenceDuration      40       ms per pause ",", 0..32767
    min_tone_duration    m_nMinToneDuration      30       ms, 20..5000, <= max_tone_duration
    max_tone_duration    m_nMaxToneDuration      50       ms, 20..5000
    min_pause_duration   m_nMinPauseDuration     20       ms, 0..5000, <= max_pause_duration
    max_pause_duration   m_nMaxPauseDuration     50       ms, 0..5000
    tone_level           m_fToneLevel            -12.0    dB; 0 dB: the two tones peak at full scale
    min_burst_level      m_fMinBurstLevel        -30.0    dB
    min_tone_level       m_fMinToneLevel         -40.0    dB
    max_twist            m_fMaxTwist             -10.0    dB
    silence_level        m_fSilenceLevel         -50.0    dB
    max_freq_deviation   m_fMaxFreqDeviation     50.0     Hz
    good_freq_deviation  m_fGoodFreqDeviation    10.0     Hz
    valid_block_ratio    m_fValidBlockRatio      0.625    ratio
    majority_ratio       m_fMajorityRatio        0.25     ratio
    noise_level          m_fNoiseLevel           -100.0   dB of dither (Decoder(dither=True))

Float settings must be finite. A bad keyword, value, symbol, dtype or shape
raises ValueError.
"""

import ctypes
import math
import operator

import numpy as np

from ._native import (OPTION_DITHER, SYMBOL_PAUSE, Parameters, SymbolEvent, default_parameters,
                      library, library_candidates)

__all__ = ["generate", "decode", "Decoder", "Event", "Parameters", "SETTINGS", "make_parameters",
           "library", "library_candidates"]

KEYPAD = "0123456789ABCD*#"
PAUSE = ","
MAX_SYMBOLS = 32767

# keyword -> (record field, lowest, highest); None bounds a float setting.
SETTINGS = {
    "sample_rate": ("m_nSampleRate", None, None),
    "input_bytes": ("m_nBytePerINSample", None, None),
    "output_bytes": ("m_nBytePerOUTSample", None, None),
    "tone_duration": ("m_nToneDuration", 0, 32767),
    "pause_duration": ("m_nPauseDuration", 0, 32767),
    "silence_duration": ("m_nSilenceDuration", 0, 32767),
    "min_tone_duration": ("m_nMinToneDuration", 20, 5000),
    "max_tone_duration": ("m_nMaxToneDuration", 20, 5000),
    "min_pause_duration": ("m_nMinPauseDuration", 0, 5000),
    "max_pause_duration": ("m_nMaxPauseDuration", 0, 5000),
    "tone_level": ("m_fToneLevel", None, None),
    "min_burst_level": ("m_fMinBurstLevel", None, None),
    "min_tone_level": ("m_fMinToneLevel", None, None),
    "max_twist": ("m_fMaxTwist", None, None),
    "silence_level": ("m_fSilenceLevel", None, None),
    "max_freq_deviation": ("m_fMaxFreqDeviation", None, None),
    "good_freq_deviation": ("m_fGoodFreqDeviation", None, None),
    "valid_block_ratio": ("m_fValidBlockRatio", None, None),
    "majority_ratio": ("m_fMajorityRatio", None, None),
    "noise_level": ("m_fNoiseLevel", None, None),
}
_CHOICES = {"sample_rate": (44100, 48000), "input_bytes": (2, 4), "output_bytes": (2, 4)}
_FLOAT32_MAX = float(np.finfo(np.float32).max)

# The decoder's receive buffer, emptied after every slice of at most one
# second; a second holds far fewer symbols (a tone lasts at least 20 ms).
_RECEIVE_CAPACITY = 256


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


def _integer(name, value):
    if isinstance(value, (bool, np.bool_)):
        raise ValueError(f"{name} must be an integer, got {value!r}")
    try:
        return operator.index(value)
    except TypeError:
        raise ValueError(f"{name} must be an integer, got {value!r}") from None


def _real(name, value):
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, (int, float, np.integer, np.floating)):
        raise ValueError(f"{name} must be a number, got {value!r}")
    value = float(value)
    if not math.isfinite(value) or abs(value) > _FLOAT32_MAX:
        raise ValueError(f"{name} must be a finite single-precision number, got {value!r}")
    return value


def make_parameters(**settings):
    """The parameter record for the given settings (see the module help),
    checked as the library checks it, plus the ranges of the coder's
    durations and finite floats."""
    params = default_parameters()
    for name, value in settings.items():
        if name not in SETTINGS:
            raise ValueError(f"unknown setting {name!r}; known: {', '.join(SETTINGS)}")
        field, low, high = SETTINGS[name]
        if field.startswith("m_f"):
            setattr(params, field, _real(name, value))
            continue
        value = _integer(name, value)
        if name in _CHOICES and value not in _CHOICES[name]:
            raise ValueError(f"{name} must be one of {_CHOICES[name]}, got {value}")
        if low is not None and not low <= value <= high:
            raise ValueError(f"{name} must be within {low}..{high}, got {value}")
        setattr(params, field, value)
    if params.m_nMinToneDuration > params.m_nMaxToneDuration:
        raise ValueError(f"min_tone_duration ({params.m_nMinToneDuration}) exceeds "
                         f"max_tone_duration ({params.m_nMaxToneDuration})")
    if params.m_nMinPauseDuration > params.m_nMaxPauseDuration:
        raise ValueError(f"min_pause_duration ({params.m_nMinPauseDuration}) exceeds "
                         f"max_pause_duration ({params.m_nMaxPauseDuration})")
    return params


def _symbol_codes(symbols):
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


def _samples(rate, ms):
    # The library's rule: trunc(rate x ms / 1000), exact for both rates.
    return rate * ms // 1000


def generate(symbols, **settings):
    """Renders the symbols to mono PCM: int16 for output_bytes=2, int32
    (24-bit samples) for output_bytes=4."""
    codes = _symbol_codes(symbols)
    params = make_parameters(**settings)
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
    library's object."""

    def __init__(self, *, dither=False, **settings):
        params = make_parameters(**settings)
        self.sample_rate = params.m_nSampleRate
        self.min_pause_duration = params.m_nMinPauseDuration
        self.dtype = np.dtype(np.int16 if params.m_nBytePerINSample == 2 else np.int32)
        self._lib = library()
        options = OPTION_DITHER if dither else 0
        self._handle = self._lib.DTMF_CreateDecoder(_RECEIVE_CAPACITY, options, ctypes.byref(params))
        if self._handle == 0:
            raise MemoryError("the library could not create the decoder")

    def _pairs(self, samples):
        array = np.asarray(samples)
        if array.dtype.kind != "i" or array.dtype.itemsize not in (2, 4):
            raise ValueError(f"samples must be int16 or int32, got {array.dtype}")
        if array.dtype.itemsize != self.dtype.itemsize:
            raise ValueError(f"this decoder takes {self.dtype} samples (input_bytes="
                             f"{self.dtype.itemsize}), got {array.dtype}")
        if array.ndim == 1:
            pairs = np.zeros((array.shape[0], 2), dtype=self.dtype.newbyteorder("<"))
            pairs[:, 0] = array
        elif array.ndim == 2 and array.shape[1] == 2:
            pairs = np.ascontiguousarray(array, dtype=self.dtype.newbyteorder("<"))
        else:
            raise ValueError(f"samples must have shape (n, 2) or (n,), got {array.shape}")
        if self.dtype.itemsize == 4 and pairs.size and (pairs.min() < -(1 << 23) or pairs.max() >= 1 << 23):
            raise ValueError("int32 samples must be 24-bit values (-8388608..8388607)")
        return pairs

    def feed(self, samples):
        """Decodes a chunk: int16 or int32 (as the decoder's input_bytes),
        shape (n, 2) or (n,). Returns the symbols detected, as Events."""
        if self._handle == 0:
            raise ValueError("the decoder is closed")
        pairs = self._pairs(samples)
        received = []
        for start in range(0, pairs.shape[0], self.sample_rate):
            piece = pairs[start:start + self.sample_rate]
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

    def close(self):
        """Deletes the library's decoder; later calls do nothing."""
        if self._handle != 0:
            self._lib.DTMF_DeleteObject(self._handle)
            self._handle = 0

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __del__(self):
        if getattr(self, "_handle", 0):
            self.close()


def decode(samples, rate, *, dither=False, **settings):
    """Decodes a whole recording (int16 or int32, shape (n, 2) or (n,)) at
    the sample rate given. Silence is appended so that a tone at the very
    end is completed."""
    dtype = np.asarray(samples).dtype
    if dtype.kind != "i" or dtype.itemsize not in (2, 4):
        raise ValueError(f"samples must be int16 or int32, got {dtype}")
    if settings.setdefault("input_bytes", dtype.itemsize) != dtype.itemsize:
        raise ValueError(f"input_bytes={settings['input_bytes']} does not match {dtype} samples")
    with Decoder(dither=dither, sample_rate=rate, **settings) as decoder:
        received = decoder.feed(samples)
        tail_ms = decoder.min_pause_duration + 100
        tail = np.zeros((_samples(decoder.sample_rate, tail_ms), 2), dtype=decoder.dtype)
        return received + decoder.feed(tail)
