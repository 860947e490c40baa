# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
"""What the corpus is made of: its split, its sources in Debian's packages,
its key generators and its channels. Shared by generate.py, score.py and the
ctest checks in tests/corpus.

Run with /usr/bin/python3 (numpy, scipy and soundfile from Debian).
"""
import glob
import hashlib
import os
import shutil
import subprocess
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
CACHE_ENV = "DTMF_CORPUS_CACHE"
DEFAULT_CACHE = "/work/cache/corpus"

MEGAGLEST_FACTIONS = "usr/share/games/megaglest/techs/megapack/factions"


def megaglest_voices(faction):
    """A faction's unit voices: what units say when selected or given an
    order (their attack shouts and death cries are left out)."""
    units = MEGAGLEST_FACTIONS + "/" + faction + "/units/*/sounds/"
    return ("files", "megaglest-data", units + "*ack* " + units + "*sel*", "unit voices, " + faction)


# The fixed split. Each source is (kind, package, glob inside the package,
# description). Nothing of the held-out part is heard while tuning.
SPLIT = {
    "tune": {
        "seed_base": 1000,
        "music_piece_max_s": None,
        "generators": ("coder", "sox"),
        "speech": [
            megaglest_voices("magic"),
            megaglest_voices("norsemen"),
            megaglest_voices("tech"),
            ("festival", "festvox-kallpc16k", "kal_diphone|GPL-3|150", "diphone voice kal"),
            ("espeak", "espeak-ng-data", "en-us de fr es|GPL-3|300", "espeak-ng"),
        ],
        "music": [
            ("files", "lincity-ng-data", "usr/share/games/lincity-ng/music/default/*.ogg", "music"),
            ("files", "frozen-bubble-data", "usr/share/games/frozen-bubble/snd/*zik*.ogg", "music"),
        ],
        # More of the part's voices, for talk-off only (two hours of speech
        # at the two levels): other texts, so no file repeats another.
        "talkoff-speech": [
            ("festival", "festvox-kallpc16k", "kal_diphone|LGPL-2.1 GFDL-1.3|150|chunks=16", "diphone voice kal"),
            ("espeak", "espeak-ng-data", "en-us de fr es|GFDL-1.3 LGPL-2.1|900", "espeak-ng"),
        ],
    },
    "heldout": {
        "seed_base": 2000,
        "music_piece_max_s": 45,   # many pieces: a part of each, so that no few dominate
        "generators": ("coder", "sox", "spandsp"),
        "speech": [
            megaglest_voices("persian"),
            megaglest_voices("indian"),
            megaglest_voices("egypt"),
            ("files", "supertux-data", "usr/share/games/supertux2/speech/*.ogg", "speech"),
            ("festival", "festvox-italp16k", "lp_diphone|Apache-2.0 GPL-2|150|letters", "Italian diphone voice lp"),
            ("festival", "festvox-itapc16k", "pc_diphone|MPL-2.0|150|letters", "Italian diphone voice pc"),
            ("espeak", "espeak-ng-data", "en-gb-scotland it pt pl nl|Apache-2.0 MPL-2.0 GPL-2|900", "espeak-ng"),
        ],
        "music": [
            ("files", "widelands-data", "usr/share/games/widelands/data/music/*.ogg", "music"),
            ("files", "supertux-data", "usr/share/games/supertux2/music/*/*.ogg", "music"),
            ("files", "supertuxkart-data", "usr/share/games/supertuxkart/data/music/*.ogg", "music"),
            ("files", "pingus-data", "usr/share/games/pingus/data/music/*", "tracker music"),
        ],
    },
}

# The channel settings, the same in both parts: name -> (family, rate of the
# file the receiver reads). The family is what the report groups by.
CHANNELS = {
    "pcm": ("linear", 8000),
    "g711u": ("G.711", 8000),
    "g711a": ("G.711", 8000),
    "gsm": ("GSM", 8000),
    "g726-16": ("G.726", 8000),
    "g726-24": ("G.726", 8000),
    "g726-32": ("G.726", 8000),
    "g726-40": ("G.726", 8000),
    "g729a": ("G.729A", 8000),
    "g723.1": ("G.723.1", 8000),
    "amrnb-4.75": ("AMR-NB", 8000),
    "amrnb-7.95": ("AMR-NB", 8000),
    "amrnb-12.2": ("AMR-NB", 8000),
    "amrwb-6.6": ("AMR-WB", 16000),
    "amrwb-12.65": ("AMR-WB", 16000),
    "amrwb-23.85": ("AMR-WB", 16000),
    "speex-nb": ("Speex", 8000),
    "speex-wb": ("Speex", 16000),
    "opus-6": ("Opus", 16000),
    "opus-12": ("Opus", 16000),
    "opus-24": ("Opus", 16000),
    "mp3-16": ("MP3", 8000),
    "mp3-32": ("MP3", 16000),
    "vorbis": ("Vorbis", 16000),
    "g722": ("G.722", 16000),
    "loss-zero": ("lost packets", 8000),
    "loss-repeat": ("lost packets", 8000),
    "acoustic": ("acoustic path", 8000),
    "acoustic-gsm": ("acoustic path", 8000),
}

# ffmpeg settings of the codecs it carries: (encoder options, container).
FFMPEG_CODECS = {
    "g711u": (["-ar", "8000", "-c:a", "pcm_mulaw"], "wav"),
    "g711a": (["-ar", "8000", "-c:a", "pcm_alaw"], "wav"),
    "gsm": (["-ar", "8000", "-c:a", "libgsm"], "gsm"),
    "g726-16": (["-ar", "8000", "-c:a", "g726", "-b:a", "16k"], "matroska"),
    "g726-24": (["-ar", "8000", "-c:a", "g726", "-b:a", "24k"], "matroska"),
    "g726-32": (["-ar", "8000", "-c:a", "g726", "-b:a", "32k"], "matroska"),
    "g726-40": (["-ar", "8000", "-c:a", "g726", "-b:a", "40k"], "matroska"),
    "g723.1": (["-ar", "8000", "-c:a", "g723_1", "-b:a", "6.3k"], "matroska"),
    "amrnb-4.75": (["-ar", "8000", "-c:a", "libopencore_amrnb", "-b:a", "4.75k"], "amr"),
    "amrnb-7.95": (["-ar", "8000", "-c:a", "libopencore_amrnb", "-b:a", "7.95k"], "amr"),
    "amrnb-12.2": (["-ar", "8000", "-c:a", "libopencore_amrnb", "-b:a", "12.2k"], "amr"),
    "amrwb-6.6": (["-ar", "16000", "-c:a", "libvo_amrwbenc", "-b:a", "6.6k"], "amr"),
    "amrwb-12.65": (["-ar", "16000", "-c:a", "libvo_amrwbenc", "-b:a", "12.65k"], "amr"),
    "amrwb-23.85": (["-ar", "16000", "-c:a", "libvo_amrwbenc", "-b:a", "23.85k"], "amr"),
    "speex-nb": (["-ar", "8000", "-c:a", "libspeex", "-cbr_quality", "4"], "ogg"),
    "speex-wb": (["-ar", "16000", "-c:a", "libspeex", "-cbr_quality", "6"], "ogg"),
    "opus-6": (["-ar", "16000", "-c:a", "libopus", "-b:a", "6k", "-application", "voip"], "ogg"),
    "opus-12": (["-ar", "16000", "-c:a", "libopus", "-b:a", "12k", "-application", "voip"], "ogg"),
    "opus-24": (["-ar", "16000", "-c:a", "libopus", "-b:a", "24k", "-application", "voip"], "ogg"),
    "mp3-16": (["-ar", "8000", "-c:a", "libmp3lame", "-b:a", "16k"], "mp3"),
    "mp3-32": (["-ar", "16000", "-c:a", "libmp3lame", "-b:a", "32k"], "mp3"),
    "vorbis": (["-ar", "16000", "-c:a", "libvorbis", "-q:a", "0"], "ogg"),
    "g722": (["-ar", "16000", "-c:a", "g722"], "matroska"),
}

# The rate keys and backgrounds are made at before a channel: wide enough for
# the wideband codecs, and what the acoustic path's filters run at.
WORK_RATE = 16000
PACKET_MS = 20


def cache_dir(override=None):
    return os.path.abspath(override or os.environ.get(CACHE_ENV) or DEFAULT_CACHE)


def run(cmd, **kw):
    kw.setdefault("check", True)
    kw.setdefault("stdout", subprocess.DEVNULL)
    kw.setdefault("stderr", subprocess.PIPE)
    try:
        return subprocess.run(cmd, **kw)
    except subprocess.CalledProcessError as e:
        err = e.stderr.decode(errors="replace")[-800:] if e.stderr else ""
        raise RuntimeError("%s failed: %s" % (" ".join(cmd[:3]), err)) from None


# ---------------------------------------------------------------- sources

def split_packages():
    """Every Debian package the split names as a source."""
    return {source[1] for part in SPLIT.values() for sources in part.values() if isinstance(sources, list)
            for source in sources}


def fetch_package(cache, package):
    """Downloads and unpacks one Debian package into the cache; returns the
    folder it was unpacked into."""
    # Only the split's own sources are ever fetched: other packages may be
    # kept for measurements the corpus must not touch.
    if package not in split_packages():
        raise ValueError("package %s is not a source of the corpus's split" % package)
    root = os.path.join(cache, "x", package)
    if os.path.isdir(root):
        return root
    debs = os.path.join(cache, "debs")
    os.makedirs(debs, exist_ok=True)
    found = glob.glob(os.path.join(debs, package + "_*.deb"))
    if not found:
        try:
            run(["apt-get", "download", package], cwd=debs)
        except RuntimeError as e:
            raise RuntimeError("%s (run apt-get update first if apt has no package lists)" % e) from None
        found = glob.glob(os.path.join(debs, package + "_*.deb"))
    os.makedirs(os.path.dirname(root), exist_ok=True)
    tmp = root + ".part"
    shutil.rmtree(tmp, ignore_errors=True)
    run(["dpkg-deb", "-x", found[0], tmp])
    os.rename(tmp, root)
    return root


def decode_to_array(path, rate):
    """Any file sox or ffmpeg reads, as mono float32 at rate."""
    try:
        out = run(["sox", "-V1", path, "-t", "raw", "-e", "floating-point", "-b", "32", "-c", "1", "-r", str(rate), "-"],
                  stdout=subprocess.PIPE).stdout
    except RuntimeError:
        out = run(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-ac", "1", "-ar", str(rate), "-f", "f32le", "-"],
                  stdout=subprocess.PIPE).stdout
    return np.frombuffer(out, dtype=np.float32).copy()


def license_text(path):
    with open(os.path.join("/usr/share/common-licenses", path), encoding="utf-8") as f:
        words = f.read().split()
    return words


def text_chunks(names, words_per_chunk, count, letters_only=False):
    words = []
    for name in names:
        words += license_text(name)
    if letters_only:
        # Voices whose letter-to-sound rules know no digits or punctuation.
        words = [w for w in ("".join(c for c in w.lower() if "a" <= c <= "z") for w in words) if w]
    chunks = []
    for i in range(count):
        chunk = words[i * words_per_chunk:(i + 1) * words_per_chunk]
        if chunk:
            chunks.append(" ".join(chunk))
    return chunks


FESTIVAL_CHUNKS = 8


def synthesised_speech(kind, recipe, rate, work):
    """festival's diphone voices or espeak-ng voices reading licence texts.
    recipe is "VOICES|TEXTS|WORDS[|OPTIONS]": festival reads FESTIVAL_CHUNKS
    pieces (OPTIONS chunks=N: N) of WORDS words, espeak-ng one piece of WORDS
    words per voice; OPTIONS letters: the words' letters only.
    Returns [(description, array)]."""
    fields = recipe.split("|")
    voices, texts, words = fields[0].split(), fields[1].split(), int(fields[2])
    options = fields[3].split(",") if len(fields) > 3 else []
    letters = "letters" in options
    festival_chunks = FESTIVAL_CHUNKS
    for o in options:
        if o.startswith("chunks="):
            festival_chunks = int(o[len("chunks="):])
    out = []
    if kind == "festival":
        if not shutil.which("text2wave"):
            raise RuntimeError("festival's text2wave is not installed (apt-get install festival and the voice)")
        for voice in voices:
            for i, text in enumerate(text_chunks(texts, words, festival_chunks, letters)):
                txt = os.path.join(work, "%s%d.txt" % (voice, i))
                wav = os.path.join(work, "%s%d.wav" % (voice, i))
                with open(txt, "w") as f:
                    f.write(text)
                run(["text2wave", "-eval", "(voice_%s)" % voice, txt, "-o", wav])
                out.append(("festival %s text %d" % (voice, i), decode_to_array(wav, rate)))
    else:
        chunks = text_chunks(texts, words, len(voices), letters)
        for i, voice in enumerate(voices):
            wav = os.path.join(work, "espeak-%s.wav" % voice)
            speed, pitch = 145 + 10 * i, 35 + 10 * i
            run(["espeak-ng", "-v", voice, "-s", str(speed), "-p", str(pitch), "-w", wav, chunks[i % len(chunks)]])
            out.append(("espeak-ng %s" % voice, decode_to_array(wav, rate)))
    return out


def trim_silence(x, rate, floor_db=-50.0):
    frame = rate // 50
    n = len(x) // frame
    if n == 0:
        return x
    e = 10 * np.log10(np.mean(x[:n * frame].reshape(n, frame) ** 2, axis=1) + 1e-12)
    active = np.nonzero(e > max(floor_db, e.max() - 45))[0]
    if len(active) == 0:
        return x[:0]
    return x[active[0] * frame:(active[-1] + 1) * frame]


POOL_KINDS = ("speech", "music", "talkoff-speech")


def build_pool(cache, part, kind, log=print):
    """The part's speech or music at WORK_RATE as one array, the pieces
    joined by short gaps, with the list of pieces (source, start sample,
    length). Cached."""
    pools = os.path.join(cache, "pools")
    os.makedirs(pools, exist_ok=True)
    base = os.path.join(pools, "%s-%s" % (part, kind))
    if os.path.exists(base + ".npy") and os.path.exists(base + ".tsv"):
        pieces = []
        with open(base + ".tsv") as f:
            for line in f:
                src, start, length = line.rstrip("\n").split("\t")
                pieces.append((src, int(start), int(length)))
        return np.load(base + ".npy", mmap_mode="r"), pieces
    rng = np.random.default_rng(SPLIT[part]["seed_base"] + POOL_KINDS.index(kind) + 1)
    arrays, pieces, pos = [], [], 0
    with tempfile.TemporaryDirectory() as work:
        for source_kind, package, selection, desc in SPLIT[part].get(kind, []):
            if source_kind == "files":
                root = fetch_package(cache, package)
                files = sorted(f for pattern in selection.split() for f in glob.glob(os.path.join(root, pattern))
                               if os.path.isfile(f)
                               and not f.endswith((".xml", ".txt", ".music")))
                items = []
                for f in files:
                    try:
                        items.append((package + ":" + os.path.relpath(f, root), decode_to_array(f, WORK_RATE)))
                    except RuntimeError as e:
                        log("skipped %s: %s" % (f, e))
            else:
                items = synthesised_speech(source_kind, selection, WORK_RATE, work)
            piece_max = SPLIT[part].get("music_piece_max_s") if kind == "music" else None
            for name, x in items:
                x = trim_silence(x, WORK_RATE)
                if piece_max:
                    x = x[:int(piece_max * WORK_RATE)]
                if len(x) < WORK_RATE // 10:
                    continue
                gap = np.zeros(int(rng.uniform(0.15, 0.6) * WORK_RATE), dtype=np.float32)
                arrays += [x.astype(np.float32), gap]
                pieces.append((name, pos, len(x)))
                pos += len(x) + len(gap)
            log("%s %s: %s %s, %.1f min so far" % (part, kind, package, desc, pos / WORK_RATE / 60))
    pool = np.concatenate(arrays) if arrays else np.zeros(0, dtype=np.float32)
    np.save(base + ".npy", pool)
    with open(base + ".tsv", "w") as f:
        for p in pieces:
            f.write("%s\t%d\t%d\n" % p)
    return pool, pieces


def pool_sources(pieces, start, length):
    names = []
    for name, s, n in pieces:
        if s < start + length and s + n > start:
            names.append(name)
    return names


def active_rms(x, rate):
    """RMS over the 20 ms frames within 30 dB of the loudest: the level of
    speech or music while it sounds."""
    frame = rate // 50
    n = len(x) // frame
    if n == 0:
        return 0.0
    p = np.mean(x[:n * frame].reshape(n, frame).astype(np.float64) ** 2, axis=1)
    if p.max() <= 0:
        return 0.0
    return float(np.sqrt(np.mean(p[p > p.max() * 1e-3])))


# ---------------------------------------------------------------- helpers

def helper_binaries(cache):
    """Builds the small C programs (SpanDSP's generator and receiver, the
    G.729A round trip) into the cache; returns name -> path."""
    bins = os.path.join(cache, "bin")
    os.makedirs(bins, exist_ok=True)
    sources = {
        "spandsp_tx": (os.path.join(HERE, "spandsp_tx.c"), "spandsp"),
        "spandsp_rx": (os.path.join(ROOT, "bench", "pipeline", "spandsp_rx.c"), "spandsp"),
        "g729a_round_trip": (os.path.join(HERE, "g729a_round_trip.c"), "libbcg729"),
    }
    out = {}
    for name, (src, pkg) in sources.items():
        with open(src, "rb") as f:
            digest = hashlib.sha1(f.read()).hexdigest()[:10]
        exe = os.path.join(bins, "%s-%s" % (name, digest))
        if not os.path.exists(exe):
            flags = run(["pkg-config", "--cflags", "--libs", pkg], stdout=subprocess.PIPE).stdout.decode().split()
            run(["cc", "-O2", "-o", exe + ".tmp", src] + flags)
            os.rename(exe + ".tmp", exe)
        out[name] = exe
    return out


def write_wav(path, x, rate):
    import soundfile
    soundfile.write(path, np.clip(x, -1.0, 32767 / 32768.0), rate, subtype="PCM_16")


def to_s16(x):
    return (np.clip(x, -1.0, 32767 / 32768.0) * 32768.0).round().astype("<i2").tobytes()


def from_s16(b):
    return np.frombuffer(b, dtype="<i2").astype(np.float32) / 32768.0


def resample(x, rate_in, rate_out):
    if rate_in == rate_out:
        return x
    out = run(["sox", "-V1", "-t", "raw", "-e", "floating-point", "-b", "32", "-c", "1", "-r", str(rate_in), "-",
               "-t", "raw", "-e", "floating-point", "-b", "32", "-r", str(rate_out), "-"],
              input=x.astype(np.float32).tobytes(), stdout=subprocess.PIPE).stdout
    return np.frombuffer(out, dtype=np.float32).copy()
