# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
"""Streaming sample-rate conversion with libsoxr through ctypes.

The dtmf tool resamples with the same library and the same settings (soxr's
defaults: interleaved 32-bit floats in and out, its high quality), so input
at a rate the receiver refuses gives the package the samples it gives the
tool."""

import ctypes
import ctypes.util
from ctypes import POINTER, c_char_p, c_double, c_size_t, c_uint, c_void_p

import numpy as np

_soxr = None


def _library():
    global _soxr
    if _soxr is not None:
        return _soxr
    names = [n for n in (ctypes.util.find_library("soxr"), "libsoxr.so.0", "libsoxr.0.dylib", "soxr.dll") if n]
    for name in names:
        try:
            lib = ctypes.CDLL(name)
            break
        except OSError:
            continue
    else:
        raise OSError("resampling needs libsoxr (Debian's libsoxr0), which was not found")
    lib.soxr_create.restype = c_void_p
    lib.soxr_create.argtypes = [c_double, c_double, c_uint, POINTER(c_char_p), c_void_p, c_void_p, c_void_p]
    lib.soxr_process.restype = c_char_p
    lib.soxr_process.argtypes = [c_void_p, c_void_p, c_size_t, POINTER(c_size_t), c_void_p, c_size_t,
                                 POINTER(c_size_t)]
    lib.soxr_delete.restype = None
    lib.soxr_delete.argtypes = [c_void_p]
    _soxr = lib
    return lib


class Resampler:
    """Converts float32 frames, shape (n, channels), from one rate to
    another; the filter state runs on from call to call."""

    def __init__(self, input_rate: int, output_rate: int, channels: int) -> None:
        self._handle = None
        self._lib = _library()
        failure = c_char_p()
        # No quality or I/O records: soxr's defaults, as the tool creates it.
        handle = self._lib.soxr_create(float(input_rate), float(output_rate), channels, ctypes.byref(failure),
                                       None, None, None)
        if not handle or failure.value:
            message = failure.value.decode(errors="replace") if failure.value else "no resampler"
            if handle:
                self._lib.soxr_delete(handle)
            raise ValueError(f"cannot resample from {input_rate} to {output_rate} Hz: {message}")
        self._handle = handle
        self.channels = channels
        self._ratio = output_rate / input_rate

    def process(self, frames) -> np.ndarray:
        """The output for frames (None: the end of the stream, flushing what
        the filter still holds)."""
        if frames is not None:
            frames = np.ascontiguousarray(frames, dtype=np.float32).reshape(-1, self.channels)
        count = 0 if frames is None else frames.shape[0]
        room = int(count * self._ratio) + 256
        pieces = []
        used = 0
        while True:
            out = np.empty((room, self.channels), dtype=np.float32)
            consumed = c_size_t(0)
            produced = c_size_t(0)
            source = None if frames is None else frames[used:].ctypes.data
            failure = self._lib.soxr_process(self._handle, source, count - used, ctypes.byref(consumed),
                                             out.ctypes.data, room, ctypes.byref(produced))
            if failure:
                raise RuntimeError(f"resampling failed: {failure.decode(errors='replace')}")
            pieces.append(out[:produced.value])
            used += consumed.value
            # Done once the input is taken and the output did not fill up.
            if produced.value < room and (frames is None or used >= count):
                break
        return np.concatenate(pieces) if len(pieces) > 1 else pieces[0]

    def close(self) -> None:
        if self._handle:
            self._lib.soxr_delete(self._handle)
            self._handle = None

    def __del__(self) -> None:
        self.close()
