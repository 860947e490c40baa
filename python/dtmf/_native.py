# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
"""ctypes view of libdtmf: the parameter record, the twelve exports and the
event extension, and finding the shared library."""

import ctypes
import os
import sys
from pathlib import Path

from ctypes import c_float, c_int16, c_int32, c_int64, c_void_p, POINTER

VERSION_ID = 0x03090400
SYMBOL_PAUSE = 16
OPTION_DITHER = 2
OPTION_TELEPHONE = 4
OPTION_MONO = 8
OPTION_PER_CHANNEL = 16

# Where an event's key was heard (DTMF_CHANNEL_*).
CHANNEL_INPUT = 0
CHANNEL_LEFT = 1
CHANNEL_RIGHT = 2
CHANNEL_BOTH = 3

# The rates each receiver decodes natively.
STANDARD_RATES = (44100, 48000)
TELEPHONE_RATES = (8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000, 88200, 96000)

# The rates input at any other rate is resampled to: kStandardFallbackRate
# and kTelephoneFallbackRates of src/params/host_constants.h, which the dtmf
# tool reads (tests/test_receivers.py checks these against it compiled).
STANDARD_FALLBACK_RATE = 48000
TELEPHONE_FALLBACK_RATES = (8000, 16000, 48000)


class Parameters(ctypes.Structure):
    """cDTMFparameters: 332 bytes, natural alignment (padding at 22 and 74)."""

    _fields_ = [
        ("m_nSampleRate", c_int32),
        ("m_nBytePerINSample", c_int16),
        ("m_nBytePerOUTSample", c_int16),
        ("m_nToneDuration", c_int16),
        ("m_nPauseDuration", c_int16),
        ("m_nSilenceDuration", c_int16),
        ("m_nMinToneDuration", c_int16),
        ("m_nMaxToneDuration", c_int16),
        ("m_nMinPauseDuration", c_int16),
        ("m_nMaxPauseDuration", c_int16),
        ("m_fToneLevel", c_float),
        ("m_fMinBurstLevel", c_float),
        ("m_fMinToneLevel", c_float),
        ("m_fMaxTwist", c_float),
        ("m_fSilenceLevel", c_float),
        ("m_fMaxFreqDeviation", c_float),
        ("m_fGoodFreqDeviation", c_float),
        ("m_fReserved", c_float),
        ("m_fValidBlockRatio", c_float),
        ("m_fMajorityRatio", c_float),
        ("m_fNoiseLevel", c_float),
        ("m_bValid", c_int16),
        ("m_nDecimation", c_int16),
        ("m_nDecimatedSampleRate", c_int16),
        ("m_NormFreq", c_float * 32),
        ("m_NormFreqDecimated", c_float * 32),
    ]


# The byte offsets of the header; a record laid out differently would be
# misread by the library without any error.
OFFSETS = {
    "m_nSampleRate": 0, "m_nBytePerINSample": 4, "m_nBytePerOUTSample": 6,
    "m_nToneDuration": 8, "m_nPauseDuration": 10, "m_nSilenceDuration": 12,
    "m_nMinToneDuration": 14, "m_nMaxToneDuration": 16, "m_nMinPauseDuration": 18,
    "m_nMaxPauseDuration": 20, "m_fToneLevel": 24, "m_fMinBurstLevel": 28,
    "m_fMinToneLevel": 32, "m_fMaxTwist": 36, "m_fSilenceLevel": 40,
    "m_fMaxFreqDeviation": 44, "m_fGoodFreqDeviation": 48, "m_fReserved": 52,
    "m_fValidBlockRatio": 56, "m_fMajorityRatio": 60, "m_fNoiseLevel": 64,
    "m_bValid": 68, "m_nDecimation": 70, "m_nDecimatedSampleRate": 72,
    "m_NormFreq": 76, "m_NormFreqDecimated": 204,
}
assert ctypes.sizeof(Parameters) == 332
for _name, _offset in OFFSETS.items():
    assert getattr(Parameters, _name).offset == _offset, _name

class SymbolEvent(ctypes.Structure):
    """DTMF_SymbolEvent: 40 bytes, m_nSize first."""

    _fields_ = [
        ("m_nSize", c_int32),
        ("m_nSymbol", c_int32),
        ("m_nStartFrame", c_int64),
        ("m_nEndFrame", c_int64),
        ("m_fLowLevel", c_float),
        ("m_fHighLevel", c_float),
        ("m_fConfidence", c_float),
        ("m_nChannel", c_int32),
    ]


EVENT_OFFSETS = {"m_nSize": 0, "m_nSymbol": 4, "m_nStartFrame": 8, "m_nEndFrame": 16,
                 "m_fLowLevel": 24, "m_fHighLevel": 28, "m_fConfidence": 32, "m_nChannel": 36}
assert ctypes.sizeof(SymbolEvent) == 40
for _name, _offset in EVENT_OFFSETS.items():
    assert getattr(SymbolEvent, _name).offset == _offset, _name

# What DTMF_DefaultParameters (inline in the header) fills in.
DEFAULTS = {
    "m_nSampleRate": 44100, "m_nBytePerINSample": 2, "m_nBytePerOUTSample": 2,
    "m_nToneDuration": 40, "m_nPauseDuration": 40, "m_nSilenceDuration": 40,
    "m_nMinToneDuration": 30, "m_nMaxToneDuration": 50,
    "m_nMinPauseDuration": 20, "m_nMaxPauseDuration": 50,
    "m_fToneLevel": -12.0, "m_fMinBurstLevel": -30.0, "m_fMinToneLevel": -40.0,
    "m_fMaxTwist": -10.0, "m_fSilenceLevel": -50.0, "m_fMaxFreqDeviation": 50.0,
    "m_fGoodFreqDeviation": 10.0, "m_fReserved": 30.0, "m_fValidBlockRatio": 0.625,
    "m_fMajorityRatio": 0.25, "m_fNoiseLevel": -100.0,
}

# What DTMF_TelephoneParameters (inline in the header) fills in: the
# defaults with these changed. Both copies are checked against the header
# compiled (tests/test_receivers.py).
TELEPHONE_DEFAULTS = {
    **DEFAULTS,
    "m_nSampleRate": 8000, "m_nMinToneDuration": 28, "m_nMaxToneDuration": 0,
    "m_nMinPauseDuration": 10, "m_nMaxPauseDuration": 5000, "m_fMinToneLevel": -48.0,
    "m_fMinBurstLevel": -45.0, "m_fSilenceLevel": -60.0, "m_fMaxTwist": -10.0,
    "m_fReserved": -12.0, "m_fGoodFreqDeviation": 2.0, "m_fMaxFreqDeviation": 3.0,
    "m_fValidBlockRatio": 0.5, "m_fMajorityRatio": 0.25,
}


def default_parameters(telephone=False):
    """A record with the library's defaults (the telephone receiver's with
    telephone=True) and zeroed derived fields."""
    params = Parameters()
    for name, value in (TELEPHONE_DEFAULTS if telephone else DEFAULTS).items():
        setattr(params, name, value)
    return params


_PROTOTYPES = {
    "DTMF_GetIDVersion": (c_int32, []),
    "DTMF_CreateCoder": (c_int32, [c_int32, POINTER(c_int32), POINTER(Parameters)]),
    "DTMF_GetOutputBufferSize": (c_int32, [c_int32]),
    "DTMF_GenerateSignal": (c_void_p, [c_int32]),
    "DTMF_CreateDecoder": (c_int32, [c_int32, c_int32, POINTER(Parameters)]),
    "DTMF_Decoder": (c_int32, [c_int32, c_void_p, c_int32]),
    "DTMF_IsReceiveBufferFull": (c_int32, [c_int32]),
    "DTMF_GetReceiveBufferSizeInSymbols": (c_int32, [c_int32]),
    "DTMF_GetNumberOfSymbolsInReceiveBuffer": (c_int32, [c_int32]),
    "DTMF_GetSymbolInReceiveBuffer": (c_int32, [c_int32, c_int32]),
    "DTMF_PopSymbolFromReceiveBuffer": (c_int32, [c_int32, POINTER(c_int32)]),
    "DTMF_DeleteObject": (c_int32, [c_int32]),
    "DTMF_PopSymbolEvent": (c_int32, [c_int32, POINTER(SymbolEvent)]),
}

_PACKAGE_DIR = Path(__file__).resolve().parent
_library = None


def library_names(platform=None):
    """The shared library's file names on the platform (sys.platform by
    default), the plain name first, then the one with the major version
    (the soname) where there is one."""
    platform = sys.platform if platform is None else platform
    major = VERSION_ID >> 24
    if platform in ("win32", "cygwin"):
        return ["dtmf.dll"]
    if platform == "darwin":
        return ["libdtmf.dylib", f"libdtmf.{major}.dylib"]
    return ["libdtmf.so", f"libdtmf.so.{major}"]


def library_candidates():
    """Where the shared library is looked for, in order: $DTMF_LIBRARY
    (a file, or a folder holding the library), beside the package, then the
    source tree's build folder (build/lib, or build/bin for the DLL)."""
    names = library_names()
    override = os.environ.get("DTMF_LIBRARY")
    if override:
        path = Path(override)
        return [path / names[0] if path.is_dir() else path]
    build = _PACKAGE_DIR.parent.parent / "build" / ("bin" if names[0].endswith(".dll") else "lib")
    return [_PACKAGE_DIR / name for name in names] + [build / names[0]]


def library():
    """The loaded library with its prototypes set; loaded on first use."""
    global _library
    if _library is not None:
        return _library
    candidates = library_candidates()
    path = next((p for p in candidates if p.exists()), None)
    if path is None:
        raise OSError(f"{library_names()[0]} not found; looked at " + ", ".join(map(str, candidates))
                      + " (set DTMF_LIBRARY to the library's path)")
    lib = ctypes.CDLL(str(path))
    for name, (restype, argtypes) in _PROTOTYPES.items():
        function = getattr(lib, name)
        function.restype = restype
        function.argtypes = argtypes
    version = lib.DTMF_GetIDVersion()
    if version != VERSION_ID:
        raise OSError(f"{path} answers version 0x{version:08x}, expected 0x{VERSION_ID:08x}")
    _library = lib
    return lib
