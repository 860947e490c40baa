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
PROBE_C = r"""
#include <stdio.h>
#include "dtmf.h"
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
    printf("%d %d %d %d\n", DTMF_VERSION_ID, DTMF_OPTION_DITHER, DTMF_OPTION_TELEPHONE, DTMF_OPTION_MONO);
    return 0;
}
"""


def test_records_and_constants_match_the_header(tmp_path):
    # The package copies the header's inline defaults; compiled, the header
    # must fill in exactly the bytes the package does.
    compiler = shutil.which("cc") or shutil.which("gcc")
    if compiler is None:
        pytest.skip("no C compiler")
    (tmp_path / "probe.c").write_text(PROBE_C)
    subprocess.run([compiler, "-std=c11", "-I", str(HEADER_DIR), "-o", str(tmp_path / "probe"),
                    str(tmp_path / "probe.c")], check=True)
    standard, telephone, constants = subprocess.run(
        [str(tmp_path / "probe")], check=True, capture_output=True, text=True).stdout.splitlines()
    assert bytes(_native.default_parameters()).hex() == standard
    assert bytes(_native.default_parameters(telephone=True)).hex() == telephone
    assert constants.split() == [str(v) for v in (_native.VERSION_ID, _native.OPTION_DITHER,
                                                  _native.OPTION_TELEPHONE, _native.OPTION_MONO)]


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
    assert mono == list(text) and mono.channel == "mono"
    # Tones of 70 ms every 140 ms.
    assert [round(e.start / 0.14) for e in mono] == list(range(len(text)))
    assert all(abs(e.duration - 0.07) < 0.01 for e in mono)
    # Mono, a pair with a silent channel 1, and 24-bit words all give the
    # same events.
    pairs = np.stack([tones, np.zeros_like(tones)], axis=1)
    stereo = dtmf.decode(pairs, rate, channel="difference")
    wide = dtmf.decode(tones.astype(np.int32) << 8, rate)
    for other in (stereo, wide):
        assert [(e, e.start, e.end) for e in other] == [(e, e.start, e.end) for e in mono]


def test_standard_receiver_refuses_telephone_rates():
    with pytest.raises(ValueError, match="sample_rate must be one of 44100, 48000 for the standard receiver"):
        dtmf.decode(key_tones("1", 8000), 8000, receiver="standard")
