#!/usr/bin/python3
# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
"""Scores receivers on a part of the corpus: each file's detected symbols
are aligned with the pressed ones (fewest edits) and counted as correct,
substituted, missed or extra, per channel setting, per channel family, per
speech-to-key ratio and per generator; on the key-free talk-off files every
symbol is false, and is counted per hour of speech and of music.

  /usr/bin/python3 bench/corpus/score.py --part tune [--dtmf build/bin/dtmf] [--peers]
  /usr/bin/python3 bench/corpus/score.py --manifest M.tsv --dtmf build/bin/dtmf -- --min-confidence 3

Receivers: `dtmf` (the given tool's `detect --json`, with the arguments
after `--`), and with --peers SpanDSP's dtmf_rx (bench/pipeline/spandsp_rx.c
at 8000 Hz), multimon-ng (`-a DTMF` at 22050 Hz) and dtmf2num, each on the
same files. --doc FILE rewrites the section of FILE between
<!-- corpus-PART:begin --> and <!-- corpus-PART:end -->; --details FILE
writes what every receiver heard in every file."""
import argparse
import collections
import json
import multiprocessing
import os
import re
import shlex
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import corpus  # noqa: E402

BATCH = 24
PEERS = ("SpanDSP", "multimon-ng", "dtmf2num")


def read_manifest(path):
    with open(path) as f:
        header = f.readline().rstrip("\n").split("\t")
        rows = [dict(zip(header, line.rstrip("\n").split("\t"))) for line in f if line.strip()]
    folder = os.path.dirname(os.path.abspath(path))
    for r in rows:
        r["path"] = os.path.join(folder, r["file"])
    return rows


def align(sent, heard):
    """(correct, substituted, missed, extra) of the fewest-edit alignment."""
    n, m = len(sent), len(heard)
    cost = [[0] * (m + 1) for _ in range(n + 1)]
    for i in range(n + 1):
        cost[i][0] = i
    for j in range(m + 1):
        cost[0][j] = j
    for i in range(1, n + 1):
        for j in range(1, m + 1):
            cost[i][j] = min(cost[i - 1][j - 1] + (sent[i - 1] != heard[j - 1]), cost[i - 1][j] + 1, cost[i][j - 1] + 1)
    i, j, c, s, d, x = n, m, 0, 0, 0, 0
    while i > 0 or j > 0:
        if i > 0 and j > 0 and cost[i][j] == cost[i - 1][j - 1] + (sent[i - 1] != heard[j - 1]):
            if sent[i - 1] == heard[j - 1]:
                c += 1
            else:
                s += 1
            i, j = i - 1, j - 1
        elif i > 0 and cost[i][j] == cost[i - 1][j] + 1:
            d, i = d + 1, i - 1
        else:
            x, j = x + 1, j - 1
    return c, s, d, x


# ---------------------------------------------------------------- receivers

def run_dtmf(task):
    dtmf, extra, paths = task
    out = subprocess.run([dtmf, "detect", "--json"] + extra + paths, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE)
    try:
        doc = json.loads(out.stdout)
    except ValueError:
        raise RuntimeError("dtmf detect gave no JSON: %s" % out.stderr.decode(errors="replace")[-400:])
    heard = {}
    for entry in doc["files"]:
        if "error" in entry:
            raise RuntimeError("dtmf detect: %s: %s" % (entry["file"], entry["error"]))
        heard[entry["file"]] = "".join(d["symbol"] for d in entry.get("detections", []))
    return [heard[p] for p in paths]


def sox_raw(path, rate):
    return subprocess.run(["sox", "-V1", path, "-t", "raw", "-r", str(rate), "-c", "1", "-e", "signed", "-b", "16",
                           "-"], check=True, stdout=subprocess.PIPE).stdout


def run_peer(task):
    name, binaries, paths = task
    out = []
    for path in paths:
        if name == "SpanDSP":
            text = subprocess.run([binaries["spandsp_rx"]], input=sox_raw(path, 8000), check=True,
                                  stdout=subprocess.PIPE).stdout.decode()
            out.append(text.split("\n")[0].strip())
        elif name == "multimon-ng":
            text = subprocess.run(["multimon-ng", "-q", "-a", "DTMF", "-t", "raw", "-"], input=sox_raw(path, 22050),
                                  check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.decode()
            out.append("".join(re.findall(r"^DTMF: (\S)", text, re.M)))
        elif name == "dtmf2num":
            text = subprocess.run(["dtmf2num", path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT).stdout
            m = re.search(r"- DTMF numbers:\s*(\S*)", text.decode(errors="replace"))
            digits = m.group(1) if m else ""
            out.append("" if digits == "none" else digits)
    return out


def hear(receiver, rows, args, binaries):
    paths = [r["path"] for r in rows]
    batches = [paths[i:i + BATCH] for i in range(0, len(paths), BATCH)]
    with multiprocessing.Pool(args.jobs) as workers:
        if receiver == "dtmf":
            parts = workers.map(run_dtmf, [(args.dtmf, args.extra, b) for b in batches], chunksize=1)
        else:
            parts = workers.map(run_peer, [(receiver, binaries, b) for b in batches], chunksize=1)
    return [h for part in parts for h in part]


# ---------------------------------------------------------------- tables

class Tally:
    def __init__(self):
        self.sent = self.correct = self.substituted = self.missed = self.extra = 0

    def add(self, sent, heard):
        c, s, d, x = align(sent, heard)
        self.sent += len(sent)
        self.correct += c
        self.substituted += s
        self.missed += d
        self.extra += x

    def cell(self):
        if self.sent == 0:
            return "%d extra" % self.extra
        return "%.1f %% (%d sub, %d extra)" % (100.0 * self.correct / self.sent, self.substituted, self.extra)


GROUPINGS = (  # (title, which files, the group of a file)
    ("channel family, keys alone", lambda r: r["background"] == "none", lambda r: r["family"]),
    ("channel setting, keys alone", lambda r: r["background"] == "none", lambda r: r["channel"]),
    ("speech-to-key ratio, all channels", lambda r: True,
     lambda r: "keys alone" if r["ratio_db"] == "" else "%+d dB" % int(r["ratio_db"])),
    ("background, all channels", lambda r: True, lambda r: r["background"]),
    ("generator, all channels", lambda r: True, lambda r: r["generator"]),
    ("level per tone, keys alone", lambda r: r["background"] == "none", lambda r: level_band(r["level_db"])),
    ("twist (high tone minus low), keys alone", lambda r: r["background"] == "none",
     lambda r: twist_band(r["twist_db"])),
)
LEVEL_BANDS_DB = (-30, -20, -10)
TWIST_BANDS_DB = (-4, 4)


def signed(v):
    return ("%d" % v).replace("-", "\u2212")


def level_band(value):
    """The file's mean level per tone, in bands of LEVEL_BANDS_DB."""
    v = float(value)
    edges = (-40,) + LEVEL_BANDS_DB + (0,)
    for lo, hi in zip(edges, edges[1:]):
        if v < hi:
            return "%s … %s dBFS" % (signed(lo), signed(hi))
    return "above 0 dBFS"


def twist_band(value):
    v = float(value)
    lo, hi = TWIST_BANDS_DB
    if v < lo:
        return "low tone louder by more than %d dB" % -lo
    if v > hi:
        return "high tone louder by more than %d dB" % hi
    return "within ±%d dB" % hi


def tables(rows, results, names):
    """Markdown: the summary, then one table per grouping."""
    keyrows = [i for i, r in enumerate(rows) if r["kind"] == "keys"]
    talkrows = [i for i, r in enumerate(rows) if r["kind"] == "talkoff"]
    lines = []
    total = {n: Tally() for n in names}
    for i in keyrows:
        for n in names:
            total[n].add(rows[i]["symbols"], results[n][i])
    presses = sum(len(rows[i]["symbols"]) for i in keyrows)
    lines.append("%d key presses in %d files; talk-off: %.1f min of speech, %.1f min of music." % (
        presses, len(keyrows),
        sum(float(rows[i]["duration_s"]) for i in talkrows if rows[i]["background"] == "speech") / 60,
        sum(float(rows[i]["duration_s"]) for i in talkrows if rows[i]["background"] == "music") / 60))
    lines.append("")
    lines.append("| | " + " | ".join(names) + " |")
    lines.append("|---|" + "---|" * len(names))
    lines.append("| all presses: found (substituted, extra) | " + " | ".join(total[n].cell() for n in names) + " |")
    for kind in ("speech", "music"):
        idx = [i for i in talkrows if rows[i]["background"] == kind]
        hours = sum(float(rows[i]["duration_s"]) for i in idx) / 3600
        if not idx:
            continue
        cells = []
        for n in names:
            false = sum(len(results[n][i]) for i in idx)
            cells.append("%d (%.1f per hour)" % (false, false / hours))
        lines.append("| false symbols in %.0f min of %s | " % (hours * 60, kind) + " | ".join(cells) + " |")
    lines.append("")
    for title, keep, group_of in GROUPINGS:
        groups = collections.OrderedDict()
        for i in sorted((i for i in keyrows if keep(rows[i])), key=lambda i: sort_key(title, rows[i])):
            t = groups.setdefault(group_of(rows[i]), {n: Tally() for n in names})
            for n in names:
                t[n].add(rows[i]["symbols"], results[n][i])
        lines.append("| %s | presses | " % title + " | ".join(names) + " |")
        lines.append("|---|---|" + "---|" * len(names))
        for g, t in groups.items():
            lines.append("| %s | %d | " % (g, t[names[0]].sent) + " | ".join(t[n].cell() for n in names) + " |")
        lines.append("")
    return "\n".join(lines)


def sort_key(title, r):
    if title.startswith("speech-to-key"):
        return (r["ratio_db"] != "", int(r["ratio_db"]) if r["ratio_db"] else 0)
    if title.startswith("channel"):
        return list(corpus.CHANNELS).index(r["channel"])
    if title.startswith("level"):
        return float(r["level_db"])
    if title.startswith("twist"):
        return float(r["twist_db"])
    return r["background"] if title.startswith("background") else r["generator"]


def replace_section(doc, part, text):
    begin, end = "<!-- corpus-%s:begin -->" % part, "<!-- corpus-%s:end -->" % part
    with open(doc, encoding="utf-8") as f:
        content = f.read()
    if begin not in content or end not in content:
        sys.exit("score.py: %s has no %s ... %s section" % (doc, begin, end))
    head, rest = content.split(begin, 1)
    _, tail = rest.split(end, 1)
    with open(doc, "w", encoding="utf-8") as f:
        f.write(head + begin + "\n" + text.rstrip("\n") + "\n" + end + tail)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--part", choices=sorted(corpus.SPLIT), help="score CACHE/PART/manifest.tsv")
    ap.add_argument("--manifest", help="a manifest anywhere")
    ap.add_argument("--cache")
    ap.add_argument("--dtmf", default=os.path.join(corpus.ROOT, "build", "bin", "dtmf"))
    ap.add_argument("--no-dtmf", action="store_true", help="only the peers")
    ap.add_argument("--peers", action="store_true", help="also SpanDSP, multimon-ng and dtmf2num")
    ap.add_argument("-j", "--jobs", type=int, default=max(1, min(8, os.cpu_count() or 1)))
    ap.add_argument("--doc", help="write the tables into this Markdown file's corpus section")
    ap.add_argument("--details", help="write every file's symbols per receiver to this TSV")
    ap.add_argument("extra", nargs="*", help="after --: more arguments for dtmf detect")
    args = ap.parse_args()
    cache = corpus.cache_dir(args.cache)
    manifest = args.manifest or (os.path.join(cache, args.part, "manifest.tsv") if args.part else None)
    if not manifest:
        sys.exit("score.py: give --part or --manifest")
    if not os.path.exists(manifest):
        sys.exit("score.py: no manifest at %s (make the part with generate.py)" % manifest)
    rows = read_manifest(manifest)
    names = [] if args.no_dtmf else ["dtmf"]
    if args.peers:
        names += list(PEERS)
    binaries = corpus.helper_binaries(cache) if args.peers else {}
    results = {n: hear(n, rows, args, binaries) for n in names}
    label = dict(zip(names, names))
    if "dtmf" in label:
        label["dtmf"] = "this library" + (" (%s)" % " ".join(args.extra) if args.extra else "")
    text = tables(rows, {label[n]: results[n] for n in names}, [label[n] for n in names])
    print(text)
    if args.details:
        with open(args.details, "w") as f:
            f.write("file\tkind\tchannel\tratio_db\tsent\t" + "\t".join(names) + "\n")
            for i, r in enumerate(rows):
                f.write("\t".join([r["file"], r["kind"], r["channel"], r["ratio_db"], r["symbols"]]
                                  + [results[n][i] for n in names]) + "\n")
    if args.doc:
        part = args.part or os.path.basename(os.path.dirname(os.path.abspath(manifest)))
        # Paths inside the tree as the reader would type them, from its top.
        relative = [a.replace(corpus.ROOT + os.sep, "") for a in sys.argv[1:]]
        if "--details" in relative:   # a side output, not what the section needs
            at = relative.index("--details")
            del relative[at:at + 2]
        command = "/usr/bin/python3 bench/corpus/score.py " + " ".join(shlex.quote(a) for a in relative)
        replace_section(args.doc, part, "Made by `%s`.\n\n%s" % (command, text))


if __name__ == "__main__":
    main()
