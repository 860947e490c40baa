# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
"""The tone coder: symbols to mono PCM."""

from __future__ import annotations

import ctypes
from typing import Any

import numpy as np

from ._native import SYMBOL_PAUSE, library
from .settings import _symbol_codes, make_parameters, samples_in


def generate(symbols: str, **settings: Any) -> np.ndarray:
    """Renders the symbols to mono PCM with the coder (44100 or 48000 Hz):
    int16 for output_bytes=2, int32 (24-bit samples) for output_bytes=4."""
    codes = _symbol_codes(symbols)
    params = make_parameters("standard", **settings)
    rate = params.m_nSampleRate
    pauses = codes.count(SYMBOL_PAUSE)
    words = (len(codes) * samples_in(rate, params.m_nPauseDuration)
             + (len(codes) - pauses) * samples_in(rate, params.m_nToneDuration)
             + pauses * samples_in(rate, params.m_nSilenceDuration))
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

