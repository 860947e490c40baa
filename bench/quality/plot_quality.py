#!/usr/bin/python3
# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
"""Draws the plots of the detection-quality report from dtmf_quality's output.

    /usr/bin/python3 bench/quality/plot_quality.py DIR [--doc docs/quality.md]

DIR holds results.csv, configs.csv and summary.md as dtmf_quality wrote them;
the PNGs go into DIR as well. With --doc, the table between the markers
<!-- quality-table:begin --> and <!-- quality-table:end --> of that markdown
file is replaced by DIR/summary.md.
"""
import argparse
import csv
import os
import sys
from collections import defaultdict

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

LOW = [697, 770, 852, 941]
HIGH = [1209, 1336, 1477, 1633]
BEGIN = "<!-- quality-table:begin -->"
END = "<!-- quality-table:end -->"
STYLE = {
    "defaults": dict(color="tab:blue", linestyle="-", marker="o"),
    "preset_default": dict(color="tab:cyan", linestyle=":", marker=""),
    "preset_keypad": dict(color="tab:red", linestyle="-", marker="s"),
    "telephone_8k": dict(color="tab:purple", linestyle="-", marker="D"),
    "telephone_44k": dict(color="tab:orange", linestyle="-.", marker="v"),
    "spandsp": dict(color="tab:gray", linestyle="--", marker="^"),
    "try": dict(color="tab:green", linestyle="-.", marker="x"),
}


def load(directory):
    configs = []
    with open(os.path.join(directory, "configs.csv"), newline="") as f:
        for row in csv.DictReader(f):
            configs.append((row["key"], row["title"].replace("`", "")))
    series = defaultdict(list)  # (family, config) -> rows sorted by x
    with open(os.path.join(directory, "results.csv"), newline="") as f:
        for row in csv.DictReader(f):
            for k in ("x", "seconds"):
                row[k] = float(row[k])
            for k in ("sent", "correct", "missed", "substituted", "extra"):
                row[k] = int(row[k])
            series[(row["family"], row["config"])].append(row)
    for rows in series.values():
        rows.sort(key=lambda r: r["x"])
    return configs, series


def percent(rows, what):
    out = []
    for r in rows:
        if what == "correct":
            v = 100.0 * r["correct"] / r["sent"] if r["sent"] else 0.0
        else:  # wrong: substituted and extra symbols, per symbol sent
            v = 100.0 * (r["substituted"] + r["extra"]) / r["sent"] if r["sent"] else 0.0
        out.append(v)
    return out


def curves(ax, configs, series, family, what="correct", wrong=False, markersize=3, library_only=False):
    for key, title in configs:
        rows = series.get((family, key))
        if not rows:
            continue
        style = dict(STYLE.get(key, {}))
        xs = [r["x"] for r in rows]
        ax.plot(xs, percent(rows, what), label=title, markersize=markersize, linewidth=1.2, **style)
        if wrong and any(r["substituted"] + r["extra"] for r in rows):
            style.update(linestyle=(0, (1, 1)), marker="")
            ax.plot(xs, percent(rows, "wrong"), linewidth=1.0, alpha=0.7, **style)
    ax.set_ylim(-3, 103)
    ax.grid(True, alpha=0.3)


def save(fig, directory, name):
    path = os.path.join(directory, name)
    fig.savefig(path, dpi=110, bbox_inches="tight")
    plt.close(fig)
    return path


def plot_level(configs, series, directory):
    fig, ax = plt.subplots(figsize=(8, 4.2))
    curves(ax, configs, series, "level")
    ax.axvline(-25 - 3.14, color="k", linewidth=0.8, linestyle=":")
    ax.text(-25 - 3.14 + 0.5, 8, "−25 dBm0", fontsize=8)
    ax.set_xlabel("level of each tone (dBFS, sine peak; dBm0 = dBFS + 3.14)")
    ax.set_ylabel("symbols correct (%)")
    ax.set_title("Level range: 16 symbols per level, 45 ms tones")
    ax.legend(fontsize=8, loc="lower right")
    return save(fig, directory, "level.png")


def plot_frequency(configs, series, directory):
    fig, axes = plt.subplots(2, 4, figsize=(14, 6.4), sharey=True)
    for g, group in enumerate((LOW, HIGH)):
        for k, hz in enumerate(group):
            ax = axes[g][k]
            lo = 50.0 * (group[k - 1] - hz) / hz if k > 0 else -7.0
            hi = 50.0 * (group[k + 1] - hz) / hz if k < 3 else 7.0
            ax.axvspan(-1.5, 1.5, color="tab:green", alpha=0.12)
            ax.axvspan(max(lo, -7), -3.5, color="tab:red", alpha=0.08)
            ax.axvspan(3.5, min(hi, 7), color="tab:red", alpha=0.08)
            if k > 0:
                ax.axvspan(-7, lo, color="0.85", alpha=0.6)
            if k < 3:
                ax.axvspan(hi, 7, color="0.85", alpha=0.6)
            curves(ax, configs, series, "freq_%d" % hz, wrong=True, markersize=0)
            ax.set_xlim(-7, 7)
            ax.set_title("%d Hz" % hz, fontsize=10)
            if g == 1:
                ax.set_xlabel("frequency offset (%)")
            if k == 0:
                ax.set_ylabel("symbols correct (%)")
    axes[0][0].legend(fontsize=7, loc="upper left")
    fig.suptitle("Acceptance bandwidth: green must be accepted (±1.5 %), red rejected (beyond ±3.5 %);"
                 " grey is nearer the neighbouring tone. Dotted: wrong symbols.", fontsize=10)
    fig.tight_layout()
    return save(fig, directory, "frequency.png")


def plot_twist(configs, series, directory):
    fig, ax = plt.subplots(figsize=(8, 4.2))
    ax.axvspan(-8, 4, color="tab:green", alpha=0.12)
    curves(ax, configs, series, "twist")
    ax.set_xlabel("twist: high-group level minus low-group level (dB); stronger tone at −10 dBFS")
    ax.set_ylabel("symbols correct (%)")
    ax.set_title("Twist: green must be accepted (low group louder by 8 dB … high group louder by 4 dB)")
    ax.legend(fontsize=8, loc="lower center")
    return save(fig, directory, "twist.png")


def plot_snr(configs, series, directory):
    fig, ax = plt.subplots(figsize=(8, 4.2))
    curves(ax, configs, series, "snr", wrong=True)
    ax.axvline(15, color="k", linewidth=0.8, linestyle=":")
    ax.set_xlabel("signal-to-noise ratio (dB): both tones against noise of 300–3400 Hz")
    ax.set_ylabel("symbols correct (%)")
    ax.set_title("White noise in channel 0 (channel 1 silent), 48 symbols per point; dotted: wrong symbols")
    ax.legend(fontsize=8, loc="center right")
    return save(fig, directory, "snr.png")


def plot_timing(configs, series, directory):
    fig, axes = plt.subplots(1, 3, figsize=(15, 4.2), sharey=True)
    ax = axes[0]
    ax.axvspan(40, 5000, color="tab:green", alpha=0.12)
    ax.axvspan(8, 23, color="tab:red", alpha=0.08)
    curves(ax, configs, series, "tone_ms")
    ax.set_xscale("log")
    ax.set_xlim(9, 5300)
    ax.set_xlabel("tone duration (ms), pauses of 200 ms")
    ax.set_ylabel("symbols correct (%)")
    ax.set_title("Tone duration: accept ≥ 40 ms, reject ≤ 23 ms")
    ax.legend(fontsize=7, loc="center right")
    ax = axes[1]
    ax.axvspan(40, 500, color="tab:green", alpha=0.12)
    curves(ax, configs, series, "pause_ms", wrong=True)
    ax.set_xscale("symlog", linthresh=10)
    ax.set_xlim(0, 520)
    ax.set_xlabel("pause between 45 ms tones (ms); each symbol sent twice")
    ax.set_title("Pause duration: accept ≥ 40 ms")
    ax = axes[2]
    ax.axvspan(0, 10, color="tab:green", alpha=0.12)
    curves(ax, configs, series, "break_ms", wrong=True)
    ax.set_xlabel("break in the middle of a tone of 2 × 45 ms (ms)")
    ax.set_title("Interruption: one symbol per broken tone (dotted: wrong)")
    fig.tight_layout()
    return save(fig, directory, "timing.png")


def plot_extras(configs, series, directory):
    fig, axes = plt.subplots(2, 2, figsize=(13, 8.0))
    axes = [a for row in axes for a in row]
    for ax, family, title in ((axes[0], "noise_only", "noise only"), (axes[1], "speech", "speech-like sound"),
                              (axes[2], "espeak", "espeak-ng speech"), (axes[3], "music", "synthetic music")):
        keys = [(k, t) for k, t in configs if series.get((family, k))]
        if keys:
            title += " (%g s per level)" % series[(family, keys[0][0])][0]["seconds"]
        levels = sorted({r["x"] for k, _ in keys for r in series[(family, k)]})
        width = 0.8 / max(1, len(keys))
        for i, (key, label) in enumerate(keys):
            by_x = {r["x"]: r["extra"] + r["substituted"] + r["correct"] for r in series[(family, key)]}
            xs = [j + i * width for j in range(len(levels))]
            bars = ax.bar(xs, [by_x.get(x, 0) for x in levels], width=width, label=label,
                          color=STYLE.get(key, {}).get("color"))
            ax.bar_label(bars, fontsize=7)
        ax.set_xticks([j + 0.4 - width / 2 for j in range(len(levels))])
        ax.set_xticklabels(["%g" % x for x in levels])
        ax.set_xlabel("segment (voice or piece)" if family in ("espeak", "music") else "RMS level (dBFS)")
        ax.set_ylabel("symbols detected")
        ax.set_ylim(0, max(1, ax.get_ylim()[1]))
        ax.yaxis.get_major_locator().set_params(integer=True)
        ax.set_title("Extra symbols on " + title)
        ax.grid(True, axis="y", alpha=0.3)
    axes[0].legend(fontsize=8)
    fig.tight_layout()
    return save(fig, directory, "extras.png")


def plot_channels(configs, series, directory):
    library = [(k, t) for k, t in configs if k != "spandsp"]
    fig, axes = plt.subplots(2, 3, figsize=(15, 7.6))
    ax = axes[0][0]
    for key, title in library:
        rows = series.get(("ch_both", key), [])
        ax.plot([r["x"] for r in rows], [r["extra"] for r in rows], label=title, **STYLE.get(key, {}))
    ax.set_ylim(-0.5, 16.5)
    ax.grid(True, alpha=0.3)
    ax.set_xlabel("level of each tone in both channels (dBFS)")
    ax.set_ylabel("symbols detected (of 16 sent)")
    ax.set_title("Tone in both channels equally (ignored by design)")
    ax.legend(fontsize=7)
    panels = [
        (axes[0][1], "ch1_only", "level of each tone in channel 1 (dBFS)", "Tone in channel 1 only", False),
        (axes[0][2], "partial_cancel", "in-phase copy in channel 1, relative to channel 0 (dB)",
         "Partial cancellation (tones at −10 dBFS)", False),
        (axes[1][0], "ch1_speech", "speech-like sound in channel 1 (dBFS RMS)",
         "Tone in ch 0 (−20 dBFS), speech-like in ch 1", True),
        (axes[1][1], "ch1_noise", "noise in channel 1 (dBFS RMS)", "Tone in ch 0 (−20 dBFS), noise in ch 1", True),
        (axes[1][2], "ch_common_speech", "speech-like sound in both channels (dBFS RMS)",
         "Tone in ch 0 (−20 dBFS), speech-like in both", True),
    ]
    for ax, family, xlabel, title, wrong in panels:
        curves(ax, library, series, family, wrong=wrong)
        ax.set_xlabel(xlabel)
        ax.set_ylabel("symbols correct (%)")
        ax.set_title(title)
    fig.suptitle("The channel-difference cases of this decoder (dotted: wrong symbols)", fontsize=11)
    fig.tight_layout()
    return save(fig, directory, "channels.png")


def plot_line(configs, series, directory):
    fig, axes = plt.subplots(1, 3, figsize=(15, 4.2), sharey=True)
    panels = [
        (axes[0], "level_step", "weak press below a loud one (−6 dBFS) ending 100 ms before it (dB)",
         "Weak after loud: found up to 30 dB", 30),
        (axes[1], "dial_tone", "dial tone 350 + 440 Hz, each tone against each DTMF tone (dB)",
         "Dial tone: up to 10 dB above each tone", 10),
        (axes[2], "dc_offset", "constant offset of channel 0 (% of full scale)", "DC offset", None),
    ]
    for ax, family, xlabel, title, goal in panels:
        curves(ax, configs, series, family, wrong=True)
        if goal is not None:
            ax.axvline(goal, color="k", linewidth=0.8, linestyle=":")
        ax.set_xlabel(xlabel)
        ax.set_title(title)
    axes[0].set_ylabel("symbols correct (%)")
    axes[0].legend(fontsize=7, loc="lower left")
    fig.tight_layout()
    return save(fig, directory, "line.png")


def update_doc(doc, directory):
    with open(os.path.join(directory, "summary.md")) as f:
        table = f.read().rstrip("\n")
    with open(doc) as f:
        text = f.read()
    if BEGIN not in text or END not in text:
        sys.exit("plot_quality.py: %s has no %s ... %s markers" % (doc, BEGIN, END))
    head, rest = text.split(BEGIN, 1)
    _, tail = rest.split(END, 1)
    with open(doc, "w") as f:
        f.write(head + BEGIN + "\n" + table + "\n" + END + tail)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("directory")
    parser.add_argument("--doc", help="markdown file whose table to replace with DIR/summary.md")
    args = parser.parse_args()
    configs, series = load(args.directory)
    written = [f(configs, series, args.directory) for f in
               (plot_level, plot_frequency, plot_twist, plot_snr, plot_timing, plot_line, plot_extras,
                plot_channels)]
    if args.doc:
        update_doc(args.doc, args.directory)
        written.append(args.doc)
    print("plot_quality.py: wrote " + ", ".join(written))


if __name__ == "__main__":
    main()
