#!/usr/bin/python3
# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
"""What a user pays: the whole `dtmf detect` command against its peers.

Makes 10 minutes of key presses (the tool's `generate`, presses of varied
length, pause and level, seconds of silence between numbers, white noise
under it all) at 8000, 16000 and 44100 Hz mono and 44100 Hz stereo (the
presses on the left, other noise on the right), then times on each file,
in CPU seconds of every process of the command, best of several runs:

  dtmf detect FILE
  sox FILE -t raw -r 8000 -c 1 -e signed -b 16 - | spandsp_rx   (SpanDSP's dtmf_rx)
  sox FILE -t raw -r 22050 -c 1 -e signed -b 16 - | multimon-ng -a DTMF -t raw -

and `dtmf detect -j N` over N copies of the 44100 Hz mono file. Every run's
symbols are counted, so that no side is timed doing nothing. Writes
docs/performance.md and docs/performance.png, with the decoder's and the
kernels' rows of dtmf_bench, the telephone receiver against SpanDSP's
dtmf_rx at 8000 Hz in one dtmf_bench run (the benchmark stream and a call
of speech and silence with a few keys), where the telephone receiver's time
goes on each (perf), and the machine they ran on.

  /usr/bin/python3 bench/pipeline/run.py [--build build] [--runs 5] [--work DIR] [--bench-cpu 13]
"""
import argparse
import json
import os
import random
import re
import resource
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
DURATION_S = 600
BASE_RATE = 48000  # the coder's rate; every file is resampled from it
NOISE_DB = -50     # RMS of the white noise under the presses, dB of full scale
INPUTS = [  # name, rate, channels
    ("8 kHz mono", 8000, 1),
    ("16 kHz mono", 16000, 1),
    ("44.1 kHz mono", 44100, 1),
    ("44.1 kHz stereo", 44100, 2),
]
JOBS = [1, 2, 4, 8]
JOBS_INPUT = "44.1 kHz mono"
# Files per job in the -j runs: one file decodes in well under 0.1 s, so
# with few files per job the start of the process and the last thread to
# finish (on a machine with other work) would weigh as much as the decoding.
FILES_PER_JOB = 8
# What the goals ask of SpanDSP's CPU over ours, per input.
GOALS = {"8 kHz mono": 1.5, "16 kHz mono": 1.5, "44.1 kHz mono": 2.5, "44.1 kHz stereo": 2.5}


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, **kw)


def make_content(work, dtmf):
    """The presses at the coder's rate, DURATION_S long; returns their symbols."""
    rng = random.Random(14)
    parts, symbols, total = [], "", 0.0
    while total < DURATION_S:
        digits = "".join(rng.choice("0123456789*#ABCD" if rng.random() < 0.1 else "0123456789")
                         for _ in range(rng.randint(3, 11)))
        tone, pause = rng.randint(45, 160), rng.randint(60, 250)
        silence = rng.randint(800, 4000)
        level = rng.randint(-26, -8)
        part = os.path.join(work, "part%03d.wav" % len(parts))
        run([dtmf, "generate", digits + ",", "-r", str(BASE_RATE), "--tone", str(tone), "--pause", str(pause),
             "--silence", str(silence), "--level", str(level), "-o", part])
        length = len(digits) * (tone + pause) + silence
        if total + length / 1000.0 > DURATION_S:
            break
        parts.append(part)
        symbols += digits
        total += length / 1000.0
    base = os.path.join(work, "presses.wav")
    # Pad with silence to exactly DURATION_S.
    run(["sox"] + parts + [base, "pad", "0", "%.3f" % (DURATION_S - total)])
    for p in parts:
        os.remove(p)
    return symbols


def make_inputs(work, base):
    files = {}
    noise = os.path.join(work, "noise%d.wav")
    amplitude = 10 ** (NOISE_DB / 20.0) * 3 ** 0.5  # whitenoise is uniform: RMS = amplitude / sqrt(3)
    for i in (0, 1):
        # A seed of its own per channel, so that the right is other noise.
        run(["sox", "-R", "-n", "-r", str(BASE_RATE), "-c", "1", "-b", "16", noise % i, "synth", str(DURATION_S),
             "pinknoise" if i else "whitenoise", "vol", "%.6f" % amplitude])
    left = os.path.join(work, "left48k.wav")
    run(["sox", "-m", "-v", "1", base, "-v", "1", noise % 0, "-b", "16", left])
    for name, rate, channels in INPUTS:
        path = os.path.join(work, "%s.wav" % name.replace(" ", "_").replace(".", ""))
        if channels == 1:
            run(["sox", left, "-b", "16", path, "rate", "-v", str(rate)])
        else:
            run(["sox", "-M", left, noise % 1, "-b", "16", path, "rate", "-v", str(rate)])
        files[name] = path
    return files


def timed(shell_cmd):
    """CPU seconds (user + system) of every process of the command, wall seconds, stdout."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    out = subprocess.run(["bash", "-o", "pipefail", "-c", shell_cmd], check=True, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL).stdout.decode()
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return cpu, wall, out


def best(shell_cmd, count, runs):
    """Best CPU and wall of `runs` runs; count(stdout) is the symbols found."""
    cpus, walls, found = [], [], None
    for _ in range(runs):
        cpu, wall, out = timed(shell_cmd)
        cpus.append(cpu)
        walls.append(wall)
        n = count(out)
        if found is not None and n != found:
            sys.exit("%s: %d symbols, then %d" % (shell_cmd, found, n))
        found = n
    return min(cpus), min(walls), found


def detect_count(out):
    # One summary line per file: "FILE: SYMBOLS".
    return sum(len(m.group(1)) for m in re.finditer(r"^.*\.wav: (\S+)$", out, re.M) if m.group(1) != "(no")


def spandsp_count(out):
    return int(re.search(r"^symbols (\d+)$", out, re.M).group(1))


def multimon_count(out):
    return len(re.findall(r"^DTMF: ", out, re.M))


def q(path):
    return "'" + path.replace("'", "'\\''") + "'"


def machine():
    fields = {}
    with open("/proc/cpuinfo") as f:
        for line in f:
            if not line.strip():
                break  # the first core tells
            key, _, value = line.partition(":")
            fields[key.strip()] = value.strip()
    flags = fields.get("flags", "").split()
    model = "%s (family %s, model %s, stepping %s; %s)" % (
        fields.get("model name", "?"), fields.get("cpu family", "?"), fields.get("model", "?"),
        fields.get("stepping", "?"), ", ".join(f for f in ("avx2", "fma", "avx512f") if f in flags) or "no AVX2")
    nproc = int(subprocess.run(["nproc"], stdout=subprocess.PIPE).stdout)
    return model, os.cpu_count(), nproc


def profile(dtmf, files, work):
    """Shares of `dtmf detect`'s samples by library (perf, -e cpu-clock); None without perf."""
    if not shutil.which("perf"):
        return None
    shares = {}
    data = os.path.join(work, "perf.data")
    for name, _, _ in INPUTS:
        try:
            run(["perf", "record", "-q", "-e", "cpu-clock", "-F", "20000", "-o", data, dtmf, "detect", files[name]],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            out = subprocess.run(["perf", "report", "-i", data, "--stdio", "-q", "--sort", "dso"], check=True,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.decode()
        except (subprocess.CalledProcessError, OSError):
            return None
        rows = {}
        for line in out.splitlines():
            m = re.match(r"\s*([\d.]+)%\s+(\S+)", line)
            if m:
                dso = m.group(2)
                key = ("receiver (libdtmf)" if dso.startswith("libdtmf") else "tool" if dso == "dtmf" else
                       "kernel" if dso.startswith("[kernel") else "libsndfile" if dso.startswith("libsndfile") else
                       "other")
                rows[key] = rows.get(key, 0.0) + float(m.group(1))
        shares[name] = rows
    os.remove(data)
    return shares


BENCH_REPETITIONS = 7


def bench_rows(bench, cpu=None):
    """The decoder's cycles per pair and the kernels' multiply-adds per cycle, pinned to cpu if given.

    The best of the repetitions: other work on the machine only ever slows a
    run, so the best is the figure least disturbed by it."""
    pin = ["taskset", "-c", str(cpu)] if cpu is not None else []
    out = subprocess.run(pin + [bench, "--benchmark_filter=Throughput_Decoder|Throughput_CoreClock|FirKernel",
                          "--benchmark_repetitions=%d" % BENCH_REPETITIONS, "--benchmark_format=json"],
                         check=True, stdout=subprocess.PIPE).stdout
    best = {}
    order = []
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") == "aggregate":
            continue
        name = b["run_name"]
        for key in ("cycles", "macs_per_cycle", "GHz"):
            if key not in b:
                continue
            if (name, key) not in best:
                order.append((name, key))
                best[(name, key)] = b[key]
            else:
                better = min if key == "cycles" else max
                best[(name, key)] = better(best[(name, key)], b[key])
    return [(name, key, best[(name, key)]) for name, key in order]


# The telephone receiver against SpanDSP in one dtmf_bench run: stream,
# the telephone row, SpanDSP's row, what SpanDSP's cycles over ours must
# reach.
PEER_ROWS = [
    ("benchmark stream (keys, pauses, a second of silence)", "BM_Throughput_Telephone_Mono8k",
     "BM_Throughput_SpanDSP_Rx8k", 1.5),
    ("call (speech and silence, five keys)", "BM_Throughput_Telephone_Call8k", "BM_Throughput_SpanDSP_Call8k", 3.0),
    ("dial tone 5 s, then seven keys", "BM_Throughput_Telephone_DialTone8k", "BM_Throughput_SpanDSP_DialTone8k", None),
]
# Where the telephone receiver's time goes, by function name.
PARTS = [
    ("Goertzel bank", r"goertzel|GoertzelBlock|cGoertzelBank"),
    ("window analysis", r"cToneWindow::(Analyse|Zoom|Coherence|KeySums|ZoomAll)|zoom_kernels|ZoomHalves|KeyPowers|"
                        r"__logf|__expf|BlockBandPower"),
    ("dial tone", r"cDialToneCanceller|RemoveDialTone|__sincos"),
    ("input conversion", r"telephone_input|ConvertTelephoneInput"),
    ("tracking and the rest of the receiver", r"cTelephoneReceiver|cTelephoneDecoder|DTMF_Decoder"),
]


def peer_rows(bench, cpu=None):
    """Best cycles per sample and symbols of each PEER_ROWS row, in one dtmf_bench run."""
    pin = ["taskset", "-c", str(cpu)] if cpu is not None else []
    names = [r for _, ours, theirs, _ in PEER_ROWS for r in (ours, theirs)]
    out = subprocess.run(pin + [bench, "--benchmark_filter=^(%s)$" % "|".join(names),
                                "--benchmark_repetitions=%d" % BENCH_REPETITIONS, "--benchmark_format=json"],
                         check=True, stdout=subprocess.PIPE).stdout
    best = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") == "aggregate" or "cycles" not in b:
            continue
        cycles, symbols = best.get(b["run_name"], (float("inf"), 0))
        best[b["run_name"]] = (min(cycles, b["cycles"]), int(b.get("symbols", 0)))
    return best


def peer_profile(bench, work):
    """Shares of the telephone rows' samples by PARTS (perf, -e cpu-clock); None without perf."""
    if not shutil.which("perf"):
        return None
    data = os.path.join(work, "perf-peer.data")
    shares = {}
    for _, ours, _, _ in PEER_ROWS:
        try:
            run(["perf", "record", "-q", "-e", "cpu-clock", "-o", data, bench, "--benchmark_filter=^%s$" % ours,
                 "--benchmark_min_time=2"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            out = subprocess.run(["perf", "report", "-i", data, "--stdio", "-q", "--sort", "symbol"], check=True,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.decode()
        except (subprocess.CalledProcessError, OSError):
            return None
        rows, total = {}, 0.0
        for line in out.splitlines():
            m = re.match(r"\s*([\d.]+)%\s+\[[.k]\]\s+(.*)$", line)
            if not m:
                continue
            share, symbol = float(m.group(1)), m.group(2)
            if "dtmf::bench" in symbol or "benchmark::" in symbol or "mersenne" in symbol:
                continue  # the benchmark's own work: the stream and the clock
            part = next((name for name, pattern in PARTS if re.search(pattern, symbol)), "other")
            rows[part] = rows.get(part, 0.0) + share
            total += share
        shares[ours] = {k: 100.0 * v / total for k, v in rows.items()} if total else {}
    os.remove(data)
    return shares


def plot(results, path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    names = [name for name, _, _ in INPUTS]
    sides = [s for s in ("dtmf detect", "sox + SpanDSP dtmf_rx", "sox + multimon-ng") if s in results[names[0]]]
    fig, ax = plt.subplots(figsize=(8, 4.2))
    width = 0.8 / len(sides)
    for k, side in enumerate(sides):
        xs = [i + (k - (len(sides) - 1) / 2) * width for i in range(len(names))]
        ax.bar(xs, [results[n][side][0] for n in names], width, label=side)
    ax.set_xticks(range(len(names)))
    ax.set_xticklabels(names)
    ax.set_ylabel("CPU seconds for 10 minutes of audio")
    ax.set_title("Whole command, best of runs (lower is cheaper)")
    ax.legend()
    ax.grid(axis="y", alpha=0.3)
    fig.tight_layout()
    fig.savefig(path, dpi=100)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--work", default=os.path.join(ROOT, "build", "pipeline"))
    ap.add_argument("--docs", default=os.path.join(ROOT, "docs"))
    ap.add_argument("--skip-bench", action="store_true", help="leave out the dtmf_bench rows")
    ap.add_argument("--bench-cpu", type=int, help="run dtmf_bench pinned to this core (taskset -c)")
    args = ap.parse_args()
    dtmf = os.path.join(args.build, "bin", "dtmf")
    os.makedirs(args.work, exist_ok=True)

    rx = os.path.join(args.work, "spandsp_rx")
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "spandsp"], check=True,
                           stdout=subprocess.PIPE).stdout.decode().split()
    run(["cc", "-O2", "-Wall", "-Wextra", "-Werror", os.path.join(HERE, "spandsp_rx.c"), "-o", rx] + flags)
    multimon = shutil.which("multimon-ng")

    print("making %d s of presses at %d Hz..." % (DURATION_S, BASE_RATE), file=sys.stderr)
    symbols = make_content(args.work, dtmf)
    files = make_inputs(args.work, os.path.join(args.work, "presses.wav"))
    os.remove(os.path.join(args.work, "presses.wav"))

    results = {}
    for name, _, _ in INPUTS:
        f = q(files[name])
        sides = {
            "dtmf detect": ("%s detect %s" % (q(dtmf), f), detect_count),
            "sox + SpanDSP dtmf_rx": ("sox %s -t raw -r 8000 -c 1 -e signed -b 16 - | %s" % (f, q(rx)),
                                      spandsp_count),
        }
        if multimon:
            sides["sox + multimon-ng"] = ("sox %s -t raw -r 22050 -c 1 -e signed -b 16 - | multimon-ng -q -a DTMF "
                                          "-t raw -" % f, multimon_count)
        results[name] = {}
        for side, (cmd, count) in sides.items():
            cpu, wall, found = best(cmd, count, args.runs)
            results[name][side] = (cpu, wall, found)
            print("%-16s %-22s cpu %7.3f s  wall %7.3f s  symbols %d/%d" % (name, side, cpu, wall, found,
                                                                            len(symbols)), file=sys.stderr)
            if found < len(symbols) // 2:
                sys.exit("%s found too few symbols: %s" % (side, cmd))

    jobs = []
    one = files[JOBS_INPUT]
    for n in JOBS:
        copies = []
        for i in range(n * FILES_PER_JOB):
            copy = os.path.join(args.work, "copy%d.wav" % i)
            if not os.path.exists(copy):
                os.link(one, copy)
            copies.append(q(copy))
        before = os.getloadavg()[0]  # the other work on the machine around the runs
        cpu, wall, found = best("%s detect -j %d %s" % (q(dtmf), n, " ".join(copies)), detect_count, args.runs)
        load = (before, os.getloadavg()[0])
        jobs.append((n, cpu, wall, found, load))
        print("-j %d: cpu %.3f s wall %.3f s symbols %d load %.1f / %.1f" % ((n, cpu, wall, found) + load),
              file=sys.stderr)

    shares = profile(dtmf, files, args.work)
    bench = os.path.join(args.build, "bin", "dtmf_bench")
    rows = [] if args.skip_bench else bench_rows(bench, args.bench_cpu)
    peers = {} if args.skip_bench else peer_rows(bench, args.bench_cpu)
    peer_shares = None if args.skip_bench else peer_profile(bench, args.work)
    model, cores, nproc = machine()
    os.makedirs(args.docs, exist_ok=True)
    plot(results, os.path.join(args.docs, "performance.png"))
    write_doc(os.path.join(args.docs, "performance.md"), results, jobs, shares, rows, symbols, model, cores, nproc,
              args.runs, args.bench_cpu, peers, peer_shares)


def write_doc(path, results, jobs, shares, rows, symbols, model, cores, nproc, runs, bench_cpu=None, peers=None,
              peer_shares=None):
    L = []
    L.append("# Performance\n")
    L.append("Measured on %s, %d cores (`nproc` %d), with other work on the machine. Written by "
             "`/usr/bin/python3 bench/pipeline/run.py%s` over a Release build (`cmake -S . -B build "
             "-DDTMF_WERROR=ON && cmake --build build`); it makes the files itself.\n"
             % (model, cores, nproc, " --bench-cpu %d" % bench_cpu if bench_cpu is not None else ""))
    L.append("## The whole command\n")
    L.append("Ten minutes of key presses (%d symbols, numbers of 3 to 11 keys with tones of 45 to 160 ms, "
             "pauses of 60 to 250 ms, levels of -26 to -8 dB, 0.8 to 4 s of silence between numbers, "
             "white noise %d dB RMS under everything; stereo: the presses on the left, other noise on "
             "the right), made by `dtmf generate` at %d Hz and resampled by sox to each rate. CPU seconds "
             "(user + system) of every process of the command, best of %d runs:\n" % (len(symbols), NOISE_DB,
                                                                                     BASE_RATE, runs))
    L.append("- `dtmf detect FILE` (telephone receiver at the file's rate)")
    L.append("- `sox FILE -t raw -r 8000 -c 1 -e signed -b 16 - | spandsp_rx` (SpanDSP's `dtmf_rx`, "
             "bench/pipeline/spandsp_rx.c)")
    L.append("- `sox FILE -t raw -r 22050 -c 1 -e signed -b 16 - | multimon-ng -q -a DTMF -t raw -`\n")
    sides = list(results[INPUTS[0][0]].keys())
    L.append("| input | " + " | ".join("%s CPU s (symbols)" % s for s in sides) +
             " | SpanDSP / dtmf | goal |")
    L.append("|---" * (len(sides) + 3) + "|")
    for name, _, _ in INPUTS:
        r = results[name]
        ratio = r["sox + SpanDSP dtmf_rx"][0] / r["dtmf detect"][0]
        L.append("| %s | " % name + " | ".join("%.3f (%d)" % (r[s][0], r[s][2]) for s in sides) +
                 " | %.2f | ≥ %.1f |" % (ratio, GOALS[name]))
    L.append("\nA ratio above 1: `dtmf detect` is cheaper.\n")
    L.append("![CPU seconds per input](performance.png)\n")
    if shares:
        L.append("Where `dtmf detect`'s time goes, share of its samples under `perf record -e cpu-clock` "
                 "(`perf report --sort dso`): the receiver is the library, the tool is the reading, channel "
                 "choice, conversion and output around it, the kernel mostly the file's reads.\n")
        keys = ["receiver (libdtmf)", "tool", "libsndfile", "kernel", "other"]
        L.append("| input | " + " | ".join(keys) + " |")
        L.append("|---" * (len(keys) + 1) + "|")
        for name, _, _ in INPUTS:
            L.append("| %s | " % name + " | ".join("%.0f %%" % shares[name].get(k, 0.0) for k in keys) + " |")
        L.append("")
    L.append("## Many files\n")
    L.append("`dtmf detect -j N` over %d × N copies of the %s file (%d per job, so that the start of the "
             "process and the last job to finish weigh little); throughput is audio seconds per wall second, "
             "against N times that of one job (`-j 1`), best of %d runs. The load is the machine's one-minute "
             "load average before / after the runs: jobs beyond the cores the other work leaves idle share "
             "theirs.\n" % (FILES_PER_JOB, JOBS_INPUT, FILES_PER_JOB, runs))
    L.append("| N | files | wall s | CPU s | symbols | load | throughput / (N × one job's) |")
    L.append("|---|---|---|---|---|---|---|")
    base_wall = jobs[0][2]
    for n, cpu, wall, found, load in jobs:
        L.append("| %d | %d | %.2f | %.2f | %d | %.1f / %.1f | %.2f |" % (n, n * FILES_PER_JOB, wall, cpu, found,
                                                                     load[0], load[1], base_wall / wall))
    pin = "taskset -c %d " % bench_cpu if bench_cpu is not None else ""
    if peers and all(ours in peers and theirs in peers for _, ours, theirs, _ in PEER_ROWS):
        L.append("\n## The telephone receiver against SpanDSP at 8 kHz\n")
        L.append("One run of `%sbuild/bin/dtmf_bench --benchmark_filter='^(%s)$' --benchmark_repetitions=%d` "
                 "(best of the repetitions): both receivers fed 10 ms chunks of 16-bit mono words at 8000 Hz. "
                 "The benchmark stream is the decoder rows' keys, pauses and second of silence (bench_stream.h); "
                 "the call is %s: espeak-ng speech rendered when dtmf_bench is built, silence, and five keys of "
                 "80 ms (`CallStream8k`); the dial tone five seconds of 350 and 440 Hz, then a number (`DialToneStream8k`). "
                 "Cycles per sample at the measured core clock.\n"
                 % (pin, "|".join(r for _, a, b, _ in PEER_ROWS for r in (a, b)), BENCH_REPETITIONS,
                    "mostly speech and silence"))
        L.append("| stream | telephone receiver cycles (symbols) | SpanDSP dtmf_rx cycles (symbols) | "
                 "SpanDSP / telephone | goal |")
        L.append("|---|---|---|---|---|")
        for label, ours, theirs, goal in PEER_ROWS:
            a, b = peers[ours], peers[theirs]
            L.append("| %s | %.2f (%d) | %.2f (%d) | %.2f | %s |" % (label, a[0], a[1], b[0], b[1], b[0] / a[0],
                                                                    "≥ %.1f" % goal if goal else "—"))
        if peer_shares:
            L.append("\nWhere the telephone receiver's time goes in those rows, share of its samples under "
                     "`perf record -e cpu-clock` (`perf report --sort symbol`, the benchmark's own work left "
                     "out), by function: the bank is `src/dsp/goertzel_*`, the window analysis "
                     "`cToneWindow::Analyse` with the zoom kernels (`src/dsp/zoom_kernels*`), the dial tone its "
                     "canceller (`cDialToneCanceller`: its look, its fit and their sines, and `RemoveDialTone`).\n")
            parts = [name for name, _ in PARTS] + ["other"]
            L.append("| stream | " + " | ".join(parts) + " |")
            L.append("|---" * (len(parts) + 1) + "|")
            for label, ours, _, _ in PEER_ROWS:
                L.append("| %s | " % label + " | ".join("%.0f %%" % peer_shares[ours].get(p, 0.0) for p in parts) +
                         " |")
    if rows:
        L.append("\n## The decoder and its kernels\n")
        L.append("`%sbuild/bin/dtmf_bench --benchmark_filter='Throughput_Decoder|Throughput_CoreClock|FirKernel' "
                 "--benchmark_repetitions=%d` (best of the repetitions). `cycles` is per sample pair (per sample with "
                 "input:2, mono words) at the measured core clock; input:0 stereo, input:1 channel 1 all "
                 "zeros, input:2 mono words. `macs_per_cycle` is the FIR kernels' multiply-adds per cycle.\n"
                 % (pin, BENCH_REPETITIONS))
        L.append("| row | figure | value |")
        L.append("|---|---|---|")
        for name, key, value in rows:
            L.append("| `%s` | %s | %.2f |" % (name, key, value))
    L.append("")
    with open(path, "w") as f:
        f.write("\n".join(L))


if __name__ == "__main__":
    main()
