#!/usr/bin/python3
# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
"""Makes one part of the development corpus: key presses through channels,
alone and under real speech and music, and key-free speech and music for
talk-off, with a manifest.

  /usr/bin/python3 bench/corpus/generate.py --part tune [--dtmf build/bin/dtmf] [--cache DIR] [-j 8]
  /usr/bin/python3 bench/corpus/generate.py --part heldout ...

The cache (default /work/cache/corpus, or $DTMF_CORPUS_CACHE) holds the
downloaded packages, the speech and music pools, the helper programs and
the parts, each in PART/ with PART/manifest.tsv. Nothing of it belongs in
the repository. See README.md for the split."""
import argparse
import multiprocessing
import os
import shutil
import sys
import time

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import channels  # noqa: E402
import corpus  # noqa: E402
import keys  # noqa: E402

RATIOS_DB = (-10, -5, 0, 5, 10, 15, 20)
PRESSES_PER_ITEM = (4, 12)
LEAD_S = (0.3, 1.5)
TAIL_S = 0.6
LINE_NOISE_DB = (-72.0, -55.0)   # RMS of the white noise every line carries
MIX_PEAK = 0.9                   # a mix louder than this is scaled down (the phone's gain control)
TALKOFF_CHUNK_S = 60
TALKOFF_LEVELS_DB = (-10, -20)   # active RMS of the talk-off material
ITEMS_PER_CHANNEL = {"tune": 12, "heldout": 16}

MANIFEST_COLUMNS = ("file", "symbols", "kind", "channel", "family", "ratio_db", "background", "generator",
                    "level_db", "twist_db", "tone_ms", "duration_s", "seed", "sources", "note")

_state = {}


def _init(cache, part, dtmf):
    _state["binaries"] = corpus.helper_binaries(cache)
    _state["gen"] = keys.Generators(dtmf, _state["binaries"])
    _state["pools"] = {k: corpus.build_pool(cache, part, k) for k in corpus.POOL_KINDS}


def plan(part):
    items = []
    base = corpus.SPLIT[part]["seed_base"]
    generators = corpus.SPLIT[part]["generators"]
    n = mixes = 0
    for channel in corpus.CHANNELS:
        per_channel = ITEMS_PER_CHANNEL[part]
        for i in range(per_channel):
            # Half of each channel's files are keys alone (what the channel
            # does to them), half under speech or music at a ratio that walks
            # the whole range across the channels.
            background, ratio = "none", None
            if i >= per_channel // 2:
                background = ("speech", "music")[mixes % 2]
                ratio = RATIOS_DB[(mixes // 2) % len(RATIOS_DB)]
                mixes += 1
            items.append({"name": "k%04d-%s" % (n, channel), "channel": channel, "background": background,
                          "ratio_db": ratio, "generator": generators[n % len(generators)], "seed": base * 1000 + n})
            n += 1
    return items


def make_keys(item, out_dir):
    rng = np.random.default_rng(item["seed"])
    rate = corpus.WORK_RATE
    presses = keys.draw_number(rng, int(rng.integers(PRESSES_PER_ITEM[0], PRESSES_PER_ITEM[1] + 1)))
    tones, spans = _state["gen"].render(item["generator"], presses, rate)
    lead = int(rng.uniform(*LEAD_S) * rate)
    x = np.concatenate([np.zeros(lead), tones, np.zeros(int(TAIL_S * rate))])
    key_power = np.mean([np.mean(tones[a:b] ** 2) for a, b in spans if b > a])
    sources = ""
    if item["background"] != "none":
        pool, pieces = _state["pools"][item["background"]]
        start = int(rng.integers(0, max(1, len(pool) - len(x))))
        bg = np.asarray(pool[start:start + len(x)], dtype=np.float64)
        bg = np.pad(bg, (0, len(x) - len(bg)))
        level = corpus.active_rms(bg, rate)
        if level > 0:
            bg *= np.sqrt(key_power * 10 ** (item["ratio_db"] / 10)) / level
        x = x + bg
        sources = ",".join(corpus.pool_sources(pieces, start, len(x)))
    x = x + 10 ** (rng.uniform(*LINE_NOISE_DB) / 20) * rng.standard_normal(len(x))
    peak = np.max(np.abs(x))
    if item["background"] != "none" and peak > MIX_PEAK:
        x *= MIX_PEAK / peak
    y, out_rate, note = channels.apply(item["channel"], x, rng, _state["binaries"])
    path = os.path.join(out_dir, item["name"] + ".wav")
    corpus.write_wav(path, y, out_rate)
    return {"file": os.path.basename(path), "symbols": "".join(p["symbol"] for p in presses), "kind": "keys",
            "channel": item["channel"], "family": corpus.CHANNELS[item["channel"]][0],
            "ratio_db": "" if item["ratio_db"] is None else str(item["ratio_db"]),
            "background": item["background"], "generator": item["generator"],
            "level_db": "%.1f" % np.mean([p["level_db"] for p in presses]),
            "twist_db": "%.1f" % np.mean([p["twist_db"] for p in presses]),
            "tone_ms": ",".join(str(p["tone_ms"]) for p in presses),
            "duration_s": "%.2f" % (len(y) / out_rate), "seed": str(item["seed"]), "sources": sources, "note": note}


def make_talkoff(item, out_dir):
    pool, pieces = _state["pools"][item["pool"]]
    rate = corpus.WORK_RATE
    start, length = item["start"], item["length"]
    x = np.asarray(pool[start:start + length], dtype=np.float64)
    level = corpus.active_rms(x, rate)
    if level > 0:
        x = x * 10 ** (item["level_db"] / 20) / level
    y, out_rate, note = channels.apply(item["channel"], x, np.random.default_rng(item["seed"]), _state["binaries"])
    path = os.path.join(out_dir, item["name"] + ".wav")
    corpus.write_wav(path, y, out_rate)
    return {"file": os.path.basename(path), "symbols": "", "kind": "talkoff", "channel": item["channel"],
            "family": corpus.CHANNELS[item["channel"]][0], "ratio_db": "", "background": item["background"],
            "generator": "", "level_db": str(item["level_db"]), "twist_db": "", "tone_ms": "",
            "duration_s": "%.2f" % (len(y) / out_rate), "seed": str(item["seed"]),
            "sources": ",".join(corpus.pool_sources(pieces, start, length)), "note": note}


def make(task):
    item, out_dir = task
    return make_keys(item, out_dir) if "start" not in item else make_talkoff(item, out_dir)


def talkoff_plan(part, pools):
    items = []
    base = corpus.SPLIT[part]["seed_base"]
    # (pool, background, file name prefix); new pools go last, so that the
    # files before them keep their names and seeds.
    for kind, background, prefix in (("speech", "speech", "speech"), ("music", "music", "music"),
                                     ("talkoff-speech", "speech", "speechx")):
        pool, _ = pools[kind]
        chunk = TALKOFF_CHUNK_S * corpus.WORK_RATE
        for c, start in enumerate(range(0, len(pool) - corpus.WORK_RATE * 5, chunk)):
            for level in TALKOFF_LEVELS_DB:
                items.append({"name": "t-%s%03d-%ddB" % (prefix, c, -level), "background": background,
                              "pool": kind, "channel": "pcm", "level_db": level, "start": start,
                              "length": min(chunk, len(pool) - start), "seed": base * 1000 + 900000 + len(items)})
    return items


def write_manifest(path, rows):
    with open(path + ".tmp", "w") as f:
        f.write("\t".join(MANIFEST_COLUMNS) + "\n")
        for r in rows:
            f.write("\t".join(r[c] for c in MANIFEST_COLUMNS) + "\n")
    os.rename(path + ".tmp", path)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--part", choices=sorted(corpus.SPLIT), required=True)
    ap.add_argument("--cache", help="cache folder (default $%s or %s)" % (corpus.CACHE_ENV, corpus.DEFAULT_CACHE))
    ap.add_argument("--dtmf", default=os.path.join(corpus.ROOT, "build", "bin", "dtmf"), help="the built dtmf tool")
    ap.add_argument("-j", "--jobs", type=int, default=max(1, min(8, os.cpu_count() or 1)))
    ap.add_argument("--no-talkoff", action="store_true", help="key presses only")
    args = ap.parse_args()
    cache = corpus.cache_dir(args.cache)
    if cache.startswith(corpus.ROOT + os.sep):
        sys.exit("generate.py: the cache %s is inside the repository; choose a folder outside it" % cache)
    if not os.access(args.dtmf, os.X_OK):
        sys.exit("generate.py: no dtmf tool at %s (build it, or give --dtmf)" % args.dtmf)
    t0 = time.time()
    os.makedirs(cache, exist_ok=True)
    corpus.helper_binaries(cache)
    pools = {k: corpus.build_pool(cache, args.part, k) for k in corpus.POOL_KINDS}
    for k, (pool, pieces) in pools.items():
        print("%s %s pool: %.1f min from %d pieces" % (args.part, k, len(pool) / corpus.WORK_RATE / 60, len(pieces)))
    # Made beside the part and swapped in at the end, so that a scorer
    # reading the part meanwhile sees the old one whole.
    part_dir = os.path.join(cache, args.part)
    out_dir = part_dir + ".new"
    shutil.rmtree(out_dir, ignore_errors=True)
    os.makedirs(out_dir)
    tasks = plan(args.part)
    if not args.no_talkoff:
        tasks += talkoff_plan(args.part, pools)
    with multiprocessing.Pool(args.jobs, initializer=_init, initargs=(cache, args.part, args.dtmf)) as workers:
        rows = workers.map(make, [(t, out_dir) for t in tasks], chunksize=1)
    write_manifest(os.path.join(out_dir, "manifest.tsv"), rows)
    old_dir = part_dir + ".old"
    shutil.rmtree(old_dir, ignore_errors=True)
    if os.path.exists(part_dir):
        os.rename(part_dir, old_dir)
    os.rename(out_dir, part_dir)
    shutil.rmtree(old_dir, ignore_errors=True)
    presses = sum(len(r["symbols"]) for r in rows)
    talk = sum(float(r["duration_s"]) for r in rows if r["kind"] == "talkoff")
    print("%s: %d files, %d presses, %.1f min of talk-off material, in %.0f s -> %s" %
          (args.part, len(rows), presses, talk / 60, time.time() - t0, part_dir))


if __name__ == "__main__":
    main()
