#!/usr/bin/python3
# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
"""Checks of the built dtmf tool on real material, made at test time with
the corpus generator's code (bench/corpus):

  corpus_checks.py talkoff --dtmf PATH   real speech and music, no symbol may be found
  corpus_checks.py codecs --dtmf PATH    presses through codec round trips, all found

talkoff reads the diphone voice of festvox-kallpc16k (through festival's
text2wave) and the music of frozen-bubble-data, installed from Debian's
packages (.ci/run installs them); codecs needs sox, ffmpeg with Debian's
libavcodec-extra, libbcg729-dev and a C compiler. Whatever is missing makes
the check skip (exit status 77) with a message saying what to install."""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # the corpus modules are imported from the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "bench", "corpus"))

SKIP = 77
FROZEN_BUBBLE_MUSIC = "/usr/share/games/frozen-bubble/snd"
MUSIC_FILES = ("introzik.ogg", "frozen-mainzik-2p.ogg")
MUSIC_SECONDS = 90                 # of each piece
SPEECH_WORDS = 360                 # about 150 s of the kal voice
LEVELS_DB = (-10, -20)             # active RMS of the talk-off material
# Codec round trips: settings of different kinds (waveform, CELP at 8 and
# 16 kHz, transform), every symbol once in each, at a level and timing well
# inside what a receiver must take, with twist of up to 4 dB either way.
CODEC_SETTINGS = ("g711u", "g711a", "gsm", "g726-32", "g729a", "amrnb-12.2", "amrwb-12.65", "speex-nb",
                  "opus-24", "g722")
ROUND_TRIP_SYMBOLS = "0123456789*#ABCD"
ROUND_TRIP_LEVEL_DB = -16.0
ROUND_TRIP_TWIST_DB = (-4.0, 0.0, 4.0)
ROUND_TRIP_TONE_MS = 90
ROUND_TRIP_GAP_MS = 90


def skip(message):
    print("SKIPPED: " + message)
    sys.exit(SKIP)


def need_python_modules():
    try:
        import numpy  # noqa: F401
        import scipy  # noqa: F401
        import soundfile  # noqa: F401
    except ImportError as e:
        skip("%s (apt-get install python3-numpy python3-scipy python3-soundfile; run with /usr/bin/python3)" % e)


def need_programs(*names):
    missing = [n for n in names if not shutil.which(n)]
    if missing:
        skip("not installed: %s" % ", ".join(missing))


def detect(dtmf, paths):
    out = subprocess.run([dtmf, "detect", "--json"] + paths, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    doc = json.loads(out.stdout)
    result = {}
    for entry in doc["files"]:
        if "error" in entry:
            raise SystemExit("dtmf detect: %s: %s" % (entry["file"], entry["error"]))
        result[entry["file"]] = entry.get("detections", [])
    return result


def talkoff(args):
    need_python_modules()
    need_programs("sox", "text2wave")
    import corpus
    kal = "/usr/share/festival/voices/english/kal_diphone"
    if not os.path.isdir(kal):
        skip("festvox-kallpc16k is not installed (apt-get install festival festvox-kallpc16k)")
    music = [os.path.join(FROZEN_BUBBLE_MUSIC, f) for f in MUSIC_FILES]
    if not all(os.path.exists(m) for m in music):
        skip("frozen-bubble-data is not installed (apt-get install frozen-bubble-data)")
    rate = 8000
    with tempfile.TemporaryDirectory() as work:
        pieces = []
        text = os.path.join(work, "text.txt")
        with open(text, "w") as f:
            f.write(" ".join(corpus.license_text("GPL-3")[:SPEECH_WORDS]))
        wav = os.path.join(work, "kal.wav")
        corpus.run(["text2wave", "-eval", "(voice_kal_diphone)", text, "-o", wav])
        pieces.append(("speech, festvox-kallpc16k", corpus.decode_to_array(wav, rate)))
        for m in music:
            pieces.append(("music, frozen-bubble-data " + os.path.basename(m),
                           corpus.decode_to_array(m, rate)[:MUSIC_SECONDS * rate]))
        files, seconds = {}, 0.0
        for name, x in pieces:
            level = corpus.active_rms(x, rate)
            for db in LEVELS_DB:
                path = os.path.join(work, "%d.wav" % len(files))
                corpus.write_wav(path, x * (10 ** (db / 20) / level), rate)
                files[path] = "%s at %d dBFS" % (name, db)
                seconds += len(x) / rate
        found = detect(args.dtmf, list(files))
    false = 0
    for path, detections in found.items():
        for d in detections:
            print("false symbol %s at %.3f s (%.3f s long) in %s" % (d["symbol"], d["start"], d["duration"],
                                                                     files[path]))
        false += len(detections)
    print("%d false symbols in %.1f min of real speech and music" % (false, seconds / 60))
    return 1 if false else 0


def codecs(args):
    need_python_modules()
    need_programs("sox", "ffmpeg", "cc", "pkg-config")
    import numpy as np
    import channels
    import corpus
    import keys
    for lib in ("libbcg729", "spandsp"):
        if subprocess.run(["pkg-config", "--exists", lib]).returncode != 0:
            skip("pkg-config finds no %s (apt-get install libbcg729-dev libspandsp-dev)" % lib)
    encoders = subprocess.run(["ffmpeg", "-hide_banner", "-encoders"], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL).stdout.decode()
    for encoder in ("libgsm", "libopencore_amrnb", "libvo_amrwbenc", "libspeex", "libopus"):
        if encoder not in encoders:
            skip("ffmpeg has no %s encoder (apt-get install libavcodec-extra)" % encoder)
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        binaries = corpus.helper_binaries(os.path.join(work, "cache"))
        generators = keys.Generators(args.dtmf, binaries)
        files, settings = {}, {}
        for n, setting in enumerate(CODEC_SETTINGS):
            twist = ROUND_TRIP_TWIST_DB[n % len(ROUND_TRIP_TWIST_DB)]
            presses = [{"symbol": s, "tone_ms": ROUND_TRIP_TONE_MS, "gap_ms": ROUND_TRIP_GAP_MS,
                        "level_db": ROUND_TRIP_LEVEL_DB, "twist_db": twist, "low_error_pct": 0.0,
                        "high_error_pct": 0.0} for s in ROUND_TRIP_SYMBOLS]
            generator = ("coder", "sox")[n % 2]
            tones, _ = generators.render(generator, presses, corpus.WORK_RATE)
            lead = np.zeros(corpus.WORK_RATE // 2)
            x = np.concatenate([lead, tones, lead])
            y, rate, _ = channels.apply(setting, x, np.random.default_rng(n), binaries)
            path = os.path.join(work, "%s.wav" % setting)
            corpus.write_wav(path, y, rate)
            files[path] = "%s (%s presses, twist %+.0f dB)" % (setting, generator, twist)
            settings[path] = setting
        found = detect(args.dtmf, list(files))
    known = set(k for k in args.known_failures.split(",") if k)
    unknown = known - set(CODEC_SETTINGS)
    if unknown:
        raise SystemExit("--known-failures names no codec setting of this check: %s" % ", ".join(sorted(unknown)))
    passed = 0
    for path, detections in found.items():
        setting = settings[path]
        heard = "".join(d["symbol"] for d in detections)
        ok = heard == ROUND_TRIP_SYMBOLS
        passed += ok
        if ok and setting in known:
            verdict = "FAIL (passes now: remove it from DTMF_CORPUS_KNOWN_CODEC_FAILURES)"
        elif ok:
            verdict = "ok"
        elif setting in known:
            verdict = "known failure"
        else:
            verdict = "FAIL"
        failures += verdict.startswith("FAIL")
        print("%s: sent %s, heard %s: %s" % (files[path], ROUND_TRIP_SYMBOLS, heard, verdict))
    print("%d of %d codec settings decoded every press (%d known failures)" % (passed, len(found), len(known)))
    return 1 if failures else 0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("check", choices=("talkoff", "codecs"))
    ap.add_argument("--dtmf", required=True, help="the built dtmf tool")
    ap.add_argument("--known-failures", default="",
                    help="codecs: comma-separated settings expected to miss a press; one that passes fails the check")
    args = ap.parse_args()
    sys.exit(talkoff(args) if args.check == "talkoff" else codecs(args))


if __name__ == "__main__":
    main()
