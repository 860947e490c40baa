#!/usr/bin/python3
# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
"""dtmfreceiver against GStreamer's dtmfdetect on the same files.

  GST_PLUGIN_PATH=build/lib/gstreamer-1.0 /usr/bin/python3 bench/gstreamer/compare_dtmfdetect.py \
      [--recordings DIR] [--markdown FILE]

Two families of input:
  recordings  the third-party recordings of DIR/manifest.tsv (default
              ../shared/recordings beside the repository), read in place;
  synthetic   keys rendered here at 8000 Hz: levels, white noise, frequency
              offsets, twist and timing, 16 keys each.
Each file goes through filesrc ! decodebin ! audioconvert ! audioresample to
  dtmfdetect                 8000 Hz mono S16LE, all it takes;
  dtmfreceiver (8 kHz)       the same 8000 Hz mono input;
  dtmfreceiver (own rate)    the file's own rate (or the nearest of the ten
                             above it), the file's channels with channel=left
                             or right for one channel of a stereo file.
Symbols are scored against the expected ones by an edit-distance alignment:
correct, missed, substituted, extra.
"""
import argparse
import math
import os
import random
import struct
import sys
import tempfile
import wave

import gi

gi.require_version("Gst", "1.0")
from gi.repository import Gst  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "corpus"))
from score import align  # noqa: E402  (the corpus scorer's alignment)

Gst.init(None)

KEYS = "0123456789*#ABCD"
ROWS, COLUMNS = (697, 770, 852, 941), (1209, 1336, 1477, 1633)
LAYOUT = {"1": (0, 0), "2": (0, 1), "3": (0, 2), "A": (0, 3), "4": (1, 0), "5": (1, 1), "6": (1, 2), "B": (1, 3),
          "7": (2, 0), "8": (2, 1), "9": (2, 2), "C": (2, 3), "*": (3, 0), "0": (3, 1), "#": (3, 2), "D": (3, 3)}
NUMBER_SYMBOL = dict(enumerate("0123456789*#ABCD"))  # dtmfdetect's numbers
TELEPHONE_RATES = (8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000, 88200, 96000)


def decode(path, tail, pick=None, timeout=120):
    """Symbols the pipeline's detector posts; pick
    0 or 1 decodes that channel of a stereo file alone."""
    source = "filesrc location=\"%s\" ! decodebin ! audioconvert ! " % path
    if pick is None:
        description = source + "audioresample ! %s ! fakesink" % tail
    else:
        description = source + ("deinterleave name=d d.src_%d ! audioconvert ! audioresample ! %s ! "
                                "fakesink async=false d.src_%d ! fakesink async=false" % (pick, tail, 1 - pick))
    pipeline = Gst.parse_launch(description)
    bus = pipeline.get_bus()
    found = []
    pipeline.set_state(Gst.State.PLAYING)
    while True:
        m = bus.timed_pop(timeout * Gst.SECOND)
        if m is None or m.type in (Gst.MessageType.EOS, Gst.MessageType.ERROR):
            if m is not None and m.type == Gst.MessageType.ERROR:
                print("%s: %s" % (path, m.parse_error()[0].message), file=sys.stderr)
            break
        if m.type == Gst.MessageType.ELEMENT and m.get_structure().get_name() == "dtmf-event":
            s = m.get_structure()
            found.append(NUMBER_SYMBOL.get(s.get_value("number"), "?"))
    pipeline.set_state(Gst.State.NULL)
    return "".join(found)


def score(expected, got):
    """(correct, missed, substituted, extra) of the cheapest alignment."""
    correct, substituted, missed, extra = align(expected, got)
    return [correct, missed, substituted, extra]


def render(path, rate=8000, level_db=-10.0, twist_db=0.0, offset=0.0, snr_db=None, tone_ms=60, pause_ms=60, seed=1):
    """The 16 keys; level per tone in dB of a full-scale sine, the high tone
    twist_db below the low one, both frequencies off by the factor offset."""
    rnd = random.Random(seed)
    a_low = 32767 * 10 ** (level_db / 20)
    a_high = a_low * 10 ** (twist_db / 20)
    noise = None if snr_db is None else math.sqrt((a_low ** 2 + a_high ** 2) / 2) * 10 ** (-snr_db / 20)
    samples = []
    gap = [0.0] * (rate * pause_ms // 1000)
    samples += gap
    for key in KEYS:
        r, c = LAYOUT[key]
        fl, fh = ROWS[r] * (1 + offset), COLUMNS[c] * (1 + offset)
        for i in range(rate * tone_ms // 1000):
            t = i / rate
            samples.append(a_low * math.sin(2 * math.pi * fl * t) + a_high * math.sin(2 * math.pi * fh * t))
        samples += gap
    if noise is not None:
        samples = [s + rnd.gauss(0, noise) for s in samples]
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(struct.pack("<%dh" % len(samples), *(max(-32768, min(32767, int(round(s)))) for s in samples)))


SYNTHETIC = [
    ("level -10 dB", {}),
    ("level -25 dB", {"level_db": -25}),
    ("level -35 dB", {"level_db": -35}),
    ("noise SNR 20 dB", {"snr_db": 20}),
    ("noise SNR 10 dB", {"snr_db": 10}),
    ("noise SNR 5 dB", {"snr_db": 5}),
    ("offset +1.5 %", {"offset": 0.015}),
    ("offset -2.5 %", {"offset": -0.025}),
    ("twist -6 dB", {"twist_db": -6}),
    ("twist +6 dB", {"twist_db": 6}),
    ("tones 40/40 ms", {"tone_ms": 40, "pause_ms": 40}),
    ("tones 30/30 ms", {"tone_ms": 30, "pause_ms": 30}),
]

RECEIVERS = [
    ("dtmfdetect", lambda row: "audio/x-raw,format=S16LE,rate=8000,channels=1 ! dtmfdetect"),
    ("dtmfreceiver 8 kHz", lambda row: "audio/x-raw,format=S16LE,rate=8000,channels=1 ! dtmfreceiver"),
    ("dtmfreceiver own rate", lambda row: "audio/x-raw,rate=%d ! dtmfreceiver%s" % (
        next((r for r in TELEPHONE_RATES if r >= row["rate"]), 48000),
        "" if row["channel"] == "mono" else " channel=" + row["channel"])),
]


def pick(row, tail):
    """The channel a stereo file's row is scored on, for a receiver that
    hears mono only."""
    if row["channel"] == "mono" or "channel=" in tail:
        return None
    return 0 if row["channel"] == "left" else 1


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--recordings", default=os.path.join(here, "..", "..", "..", "shared", "recordings"))
    parser.add_argument("--markdown", help="also write the tables to this file")
    args = parser.parse_args()

    rows = []
    manifest = os.path.join(args.recordings, "manifest.tsv")
    if os.path.exists(manifest):
        with open(manifest) as f:
            header = f.readline().rstrip("\n").split("\t")
            for line in f:
                d = dict(zip(header, line.rstrip("\n").split("\t")))
                rows.append({"family": "recordings", "name": d["file"] + ("" if d["channel"] == "mono" else
                                                                         " (" + d["channel"] + ")"),
                             "path": os.path.join(args.recordings, "files", d["file"]), "channel": d["channel"],
                             "rate": int(d["rate"]), "expected": d["expected"]})
    else:
        print("no %s: synthetic files only" % manifest, file=sys.stderr)
    tmp = tempfile.TemporaryDirectory()
    for name, settings in SYNTHETIC:
        path = os.path.join(tmp.name, name.replace(" ", "_").replace("/", "_") + ".wav")
        render(path, **settings)
        rows.append({"family": "synthetic", "name": name, "path": path, "channel": "mono", "rate": 8000,
                     "expected": KEYS})

    totals = {}
    lines = []
    for row in rows:
        results = []
        for receiver, tail in RECEIVERS:
            description = tail(row)
            got = decode(row["path"], description, pick(row, description))
            counts = score(row["expected"], got)
            key = (row["family"], receiver)
            t = totals.setdefault(key, [0, 0, 0, 0, 0])
            for i in range(4):
                t[i] += counts[i]
            t[4] += len(row["expected"])
            results.append("%d/%d +%d" % (counts[0], len(row["expected"]), counts[3]))
        lines.append("| %s | %s | %s |" % (row["family"], row["name"], " | ".join(results)))

    out = ["Per file: correct/expected +extra.", "",
           "| family | file | " + " | ".join(r for r, _ in RECEIVERS) + " |",
           "|---|---|" + "---|" * len(RECEIVERS)] + lines + [
        "", "Totals:", "",
        "| family | receiver | correct | missed | substituted | extra | of |",
        "|---|---|---:|---:|---:|---:|---:|"]
    for (family, receiver), t in totals.items():
        out.append("| %s | %s | %d | %d | %d | %d | %d |" % (family, receiver, t[0], t[1], t[2], t[3], t[4]))
    text = "\n".join(out) + "\n"
    sys.stdout.write(text)
    if args.markdown:
        with open(args.markdown, "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
