# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
# The package is used from the source tree: python/ goes on the path, and
# the library comes from $DTMF_LIBRARY or build/lib.
import sys
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))

ROWS = (697.0, 770.0, 852.0, 941.0)
COLUMNS = (1209.0, 1336.0, 1477.0, 1633.0)
KEYS = "123A456B789C*0#D"


def key_tones(symbols, rate, tone_ms=70, gap_ms=70, level_db=-10.0, dtype=np.int16):
    """Key presses at any rate (the coder renders only 44100 and 48000 Hz):
    each tone of the pair at level_db of full scale, then a gap."""
    full = 32767 if dtype == np.int16 else (1 << 23) - 1
    amplitude = full * 10 ** (level_db / 20)
    tone = np.arange(rate * tone_ms // 1000) / rate
    pieces = []
    for symbol in symbols:
        k = KEYS.index(symbol)
        pair = np.sin(2 * np.pi * ROWS[k // 4] * tone) + np.sin(2 * np.pi * COLUMNS[k % 4] * tone)
        pieces += [amplitude * pair, np.zeros(rate * gap_ms // 1000)]
    return np.rint(np.concatenate(pieces)).astype(dtype)
