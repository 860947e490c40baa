# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
import ctypes
import shutil
import subprocess
from pathlib import Path

import numpy as np
import pytest

import dtmf
from dtmf import _native
from conftest import key_tones

HEADER_DIR = Path(__file__).resolve().parents[2] / "include"
SOURCE_DIR = HEADER_DIR.parent / "src"
PROBE_C = r"""
#include <stddef.h>
#include <stdio.h>
#include "dtmf.h"
#define OFFSET(type, field) printf("%s %zu ", #field, offsetof(type, field))
static void dump(const cDTMFparameters* p)
{
    const unsigned char* b = (const unsigned char*)p;
    for (size_t i = 0; i < sizeof *p; ++i) printf("%02x", b[i]);
    printf("\n");
}
int main(void)
{
    cDTMFparameters p;
    DTMF_DefaultParameters(&p);
    dump(&p);
    DTMF_TelephoneParameters(&p);
    dump(&p);
    printf("%d %d %d %d %d %d %d %d %d\n", DTMF_VERSION_ID, DTMF_OPTION_DITHER, DTMF_OPTION_TELEPHONE,
           DTMF_OPTION_MONO, DTMF_OPTION_PER_CHANNEL, DTMF_CHANNEL_INPUT, DTMF_CHANNEL_LEFT, DTMF_CHANNEL_RIGHT,
           DTMF_CHANNEL_BOTH);
    FIELDS
    printf("%zu %zu\n", sizeof(cDTMFparameters), sizeof(DTMF_SymbolEvent));
    return 0;
}
"""
# The facts the package reads from the library's sources rather than from
# its header.
PROBE_CXX = r"""
#include <cstdio>
#include "params/host_constants.h"
int main()
{
    std::printf("%s %c %d %d %d", dtmf::kSymbolChars, dtmf::kPauseChar, dtmf::kEndOfStreamSilenceMs,
                DTMF_SYMBOL_PAUSE, dtmf::kStandardFallbackRate);
    for (int rate : dtmf::kTelephoneFallbackRates) std::printf(" %d", rate);
    std::printf("\n");
    return 0;
}
"""


def _compile_and_run(tmp_path, name, source, compiler, *flags):
    (tmp_path / name).write_text(source)
    subprocess.run([compiler, *flags, "-I", str(HEADER_DIR), "-o", str(tmp_path / "probe"),
                    str(tmp_path / name)], check=True)
    return subprocess.run([str(tmp_path / "probe")], check=True, capture_output=True,
                          text=True).stdout.splitlines()


def test_records_and_constants_match_the_header(tmp_path):
    # The package copies the header's inline defaults; compiled, the header
    # must fill in exactly the bytes the package does.
    compiler = shutil.which("cc") or shutil.which("gcc")
    if compiler is None:
        pytest.skip("no C compiler")
    fields = " ".join([f"OFFSET(cDTMFparameters, {name});" for name in _native.OFFSETS]
                      + ['printf("\\n");']
                      + [f"OFFSET(DTMF_SymbolEvent, {name});" for name in _native.EVENT_OFFSETS]
                      + ['printf("\\n");'])
    standard, telephone, constants, offsets, event_offsets, sizes = _compile_and_run(
        tmp_path, "probe.c", PROBE_C.replace("FIELDS", fields), compiler, "-std=c11")
    assert bytes(_native.default_parameters()).hex() == standard
    assert bytes(_native.default_parameters(telephone=True)).hex() == telephone
    assert constants.split() == [str(v) for v in (
        _native.VERSION_ID, _native.OPTION_DITHER, _native.OPTION_TELEPHONE, _native.OPTION_MONO,
        _native.OPTION_PER_CHANNEL, _native.CHANNEL_INPUT, _native.CHANNEL_LEFT, _native.CHANNEL_RIGHT,
        _native.CHANNEL_BOTH)]
    # The record's layout as the compiler lays out the header, not as the
    # package's own table says.
    assert offsets.split() == [str(v) for item in _native.OFFSETS.items() for v in item]
    assert event_offsets.split() == [str(v) for item in _native.EVENT_OFFSETS.items() for v in item]
    assert sizes.split() == [str(ctypes.sizeof(_native.Parameters)), str(ctypes.sizeof(_native.SymbolEvent))]


def test_alphabet_end_of_stream_silence_and_fallback_rates_match_the_library(tmp_path):
    compiler = shutil.which("c++") or shutil.which("g++")
    if compiler is None:
        pytest.skip("no C++ compiler")
    (line,) = _compile_and_run(tmp_path, "probe.cpp", PROBE_CXX, compiler, "-std=c++17", "-I", str(SOURCE_DIR))
    assert line.split() == [dtmf.KEYPAD, dtmf.PAUSE, str(dtmf.END_OF_STREAM_SILENCE_MS),
                            str(_native.SYMBOL_PAUSE), str(_native.STANDARD_FALLBACK_RATE),
                            *map(str, _native.TELEPHONE_FALLBACK_RATES)]


def _library_accepts(receiver, params):
    lib = dtmf.library()
    options = _native.OPTION_TELEPHONE if receiver == "telephone" else 0
    handle = lib.DTMF_CreateDecoder(8, options, ctypes.byref(params))
    if handle:
        lib.DTMF_DeleteObject(handle)
    return handle != 0


def _probes(receiver):
    # Each bound of the package's table, and one step to either side.
    defaults = _native.default_parameters(telephone=receiver == "telephone")
    # The coder's durations are checked by the package alone (int16 fields).
    for name, bounds in dtmf.RANGES[receiver].items():
        if name in ("tone_duration", "pause_duration", "silence_duration"):
            continue
        step = 0.01 if dtmf.SETTINGS[name].startswith("m_f") else 1
        for bound in bounds:
            value = getattr(defaults, dtmf.SETTINGS[bound]) if isinstance(bound, str) else bound
            for probe in (value - step, value, value + step):
                yield name, probe if step == 1 else round(probe, 4)
    if receiver == "telephone":
        yield from (("max_tone_duration", value) for value in (-1, 0, 1))
    for rate in set(_native.TELEPHONE_RATES + _native.STANDARD_RATES + (4000, 8001, 12000, 192000)):
        yield "sample_rate", rate


@pytest.mark.parametrize("receiver", dtmf.RECEIVERS)
def test_the_package_checks_settings_as_the_library_does(receiver):
    disagreements = []
    for name, value in _probes(receiver):
        params = _native.default_parameters(telephone=receiver == "telephone")
        setattr(params, dtmf.SETTINGS[name], value)
        try:
            dtmf.make_parameters(receiver, **{name: value})
            package = True
        except ValueError:
            package = False
        if package != _library_accepts(receiver, params):
            disagreements.append((name, value, package))
    assert disagreements == []


@pytest.mark.parametrize("rate", _native.TELEPHONE_RATES)
def test_telephone_receiver_at_each_rate_mono_and_stereo(rate):
    text = "0123456789ABCD*#"
    tones = key_tones(text, rate)
    mono = dtmf.decode(tones, rate)
    assert mono == list(text) and mono.channel_policy == "mono"
    # Tones of 70 ms every 140 ms.
    assert [round(e.start / 0.14) for e in mono] == list(range(len(text)))
    assert all(abs(e.duration - 0.07) < 0.01 for e in mono)
    # Mono, a pair with a silent channel 1, and 24-bit words all give the
    # same events.
    pairs = np.stack([tones, np.zeros_like(tones)], axis=1)
    stereo = dtmf.decode(pairs, rate, channel="difference")
    per_channel = dtmf.decode(pairs, rate)
    assert {e.channel for e in per_channel} == {"left"}
    wide = dtmf.decode(tones.astype(np.int32) << 8, rate)
    for other in (stereo, per_channel, wide):
        assert [(e, e.start, e.end) for e in other] == [(e, e.start, e.end) for e in mono]
