# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
"""The channels a key press goes through on its way to the receiver: codecs
(through ffmpeg, or libbcg729 for G.729A), lost packets, and an acoustic
path (a phone's loudspeaker, a room, a microphone, rumble). Each takes mono
float samples at corpus.WORK_RATE and returns (samples, rate)."""
import os
import subprocess
import tempfile

import numpy as np
from scipy import signal

import corpus

LOSS_SHARE = (0.02, 0.08)    # share of 20 ms packets lost
LOSS_BURST = (1, 3)          # packets lost in a row


def ffmpeg_round_trip(x, rate_in, options, container, rate_out):
    with tempfile.TemporaryDirectory() as work:
        enc = os.path.join(work, "coded")
        corpus.run(["ffmpeg", "-nostdin", "-v", "error", "-f", "f32le", "-ar", str(rate_in), "-ac", "1", "-i", "-"]
                   + options + ["-ac", "1", "-f", container, enc], input=x.astype(np.float32).tobytes())
        out = corpus.run(["ffmpeg", "-nostdin", "-v", "error", "-i", enc, "-ac", "1", "-ar", str(rate_out),
                          "-f", "s16le", "-"], stdout=subprocess.PIPE).stdout
    return corpus.from_s16(out)


def g729a(x, rate_in, binaries):
    pcm = corpus.to_s16(corpus.resample(x, rate_in, 8000))
    out = corpus.run([binaries["g729a_round_trip"]], input=pcm, stdout=subprocess.PIPE).stdout
    return corpus.from_s16(out)


def lose_packets(x, rate, rng, repeat):
    """Drops 20 ms packets at random (short bursts); the gap is filled with
    silence or with the previous packet again, as a jitter buffer without
    concealment or with the simplest one does."""
    frame = rate * corpus.PACKET_MS // 1000
    y = x.copy()
    n = len(y) // frame
    share = rng.uniform(*LOSS_SHARE)
    lost = np.zeros(n, dtype=bool)
    i = 1
    while i < n:
        if rng.random() < share / 2:
            burst = int(rng.integers(LOSS_BURST[0], LOSS_BURST[1] + 1))
            lost[i:i + burst] = True
            i += burst
        i += 1
    last = y[:frame].copy()
    for k in range(n):
        seg = slice(k * frame, (k + 1) * frame)
        if lost[k]:
            y[seg] = last if repeat else 0.0
        else:
            last = y[seg].copy()
    return y, int(lost.sum())


def acoustic_path(x, rate, rng):
    """A phone's loudspeaker (narrow band, a resonance), a room (sox reverb),
    a microphone (its own band) and rumble (traffic, handling, mains hum)."""
    lo, hi = rng.uniform(250, 450), rng.uniform(3000, 3600)
    sos = signal.butter(2, [lo, hi], btype="bandpass", fs=rate, output="sos")
    y = signal.sosfilt(sos, x)
    peak_hz = rng.uniform(800, 2500)
    b, a = signal.iirpeak(peak_hz, 2.0, fs=rate)
    y = y + rng.uniform(0.2, 0.6) * signal.lfilter(b, a, y)
    reverberance = rng.uniform(20, 70)
    room = rng.uniform(20, 80)
    out = corpus.run(["sox", "-V1", "-t", "raw", "-e", "floating-point", "-b", "32", "-c", "1", "-r", str(rate), "-",
                      "-t", "raw", "-", "reverb", "%.0f" % reverberance, "50", "%.0f" % room, "100", "0",
                      str(round(rng.uniform(-10, -3), 1))],
                     input=y.astype(np.float32).tobytes(), stdout=subprocess.PIPE).stdout
    y = np.frombuffer(out, dtype=np.float32).astype(np.float64)[:len(x)]
    mic = signal.butter(1, [rng.uniform(80, 200), rng.uniform(5000, 7000)], btype="bandpass", fs=rate, output="sos")
    y = signal.sosfilt(mic, y)
    level = 10 ** (rng.uniform(-45, -30) / 20)
    noise = signal.sosfilt(signal.butter(2, rng.uniform(60, 120), fs=rate, output="sos"), rng.standard_normal(len(y)))
    noise *= level / (np.sqrt(np.mean(noise ** 2)) + 1e-12)
    t = np.arange(len(y)) / rate
    hum = 10 ** (rng.uniform(-50, -35) / 20) * np.sin(2 * np.pi * rng.choice([50.0, 60.0]) * t + rng.uniform(0, 6.3))
    return y + noise + hum


def apply(channel, x, rng, binaries):
    """Returns (samples, rate, note) for channel `channel`."""
    rate_in = corpus.WORK_RATE
    family, rate_out = corpus.CHANNELS[channel]
    note = ""
    if channel == "pcm":
        y = corpus.resample(x, rate_in, rate_out)
    elif channel in corpus.FFMPEG_CODECS:
        options, container = corpus.FFMPEG_CODECS[channel]
        y = ffmpeg_round_trip(x, rate_in, options, container, rate_out)
    elif channel == "g729a":
        y = g729a(x, rate_in, binaries)
    elif channel in ("loss-zero", "loss-repeat"):
        options, container = corpus.FFMPEG_CODECS["g711u"]
        y = ffmpeg_round_trip(x, rate_in, options, container, rate_out)
        y, lost = lose_packets(y, rate_out, rng, channel == "loss-repeat")
        note = "%d packets lost" % lost
    elif channel in ("acoustic", "acoustic-gsm"):
        y = acoustic_path(x, rate_in, rng)
        inner = "g711u" if channel == "acoustic" else "gsm"
        options, container = corpus.FFMPEG_CODECS[inner]
        y = ffmpeg_round_trip(y, rate_in, options, container, rate_out)
    else:
        raise ValueError("unknown channel %s" % channel)
    return np.asarray(y, dtype=np.float64), rate_out, note
