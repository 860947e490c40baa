#!/usr/bin/env python3
# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
"""Writes the seed corpora of the fuzz targets (tests/fuzz/corpus/<what>/).

The targets read their input through libFuzzer's FuzzedDataProvider, which
takes integers from the end of the input (most significant byte first) and
byte strings from the front. Seed mirrors that, so each seed below reads as
the sequence of choices the target makes: a clean 16-symbol stream, a
growing table, a coder at both widths, and so on. The fuzzer mutates from
there; without such seeds it rarely assembles a stream the detector accepts.

    python3 tests/fuzz/make_seeds.py      (rewrites the four folders)
"""
import hashlib
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


class Seed:
    def __init__(self):
        self.front = bytearray()
        self.back = bytearray()  # in the order the target consumes it

    def int(self, lo, hi, value):
        assert lo <= value <= hi, (lo, hi, value)
        span = hi - lo
        count = (span.bit_length() + 7) // 8
        self.back += (value - lo).to_bytes(count, "big") if count else b""
        return value

    def bool(self, value):
        self.int(0, 255, 1 if value else 0)
        return value

    def int16(self, value):
        return self.int(-32768, 32767, value)

    def int32(self, value):
        return self.int(-(2**31), 2**31 - 1, value)

    def uint32(self, value):
        return self.int(0, 2**32 - 1, value)

    def float_in(self, lo, hi, value):
        # hi <= 0 for every range used here: no split of the range.
        p = (value - lo) / (hi - lo)
        self.uint32(round(p * (2**32 - 1)))

    def raw(self, data):
        self.front += data

    def data(self):
        return bytes(self.front) + bytes(reversed(self.back))


# --- records (ConsumeRecord) -------------------------------------------------

FIELD = {"rate": 0, "in4": 1, "out4": 2, "tone": 3, "pause": 4, "silence": 5, "minTone": 6, "maxTone": 7,
         "minPause": 8, "maxPause": 9, "noise": 19}


def record(s, edits=None, rate48=False):
    """edits: None for the null record, else a list of (field, value)."""
    if edits is None:
        s.int(0, 4, 0)
        return
    s.int(0, 4, 4)
    s.bool(rate48)
    s.int(0, 12, len(edits))
    for name, value in edits:
        s.int(0, 20, FIELD[name])
        if name == "rate":
            s.bool(False)
            s.int32(value)
        elif name in ("in4", "out4"):
            s.bool(True)
        elif name in ("tone", "pause", "silence"):
            s.int16(value)
        elif name == "minTone":
            s.int(15, 400, value)
        elif name == "maxTone":
            s.int(15, 5005, value)
        elif name == "minPause":
            s.int(-2, 300, value)
        elif name == "maxPause":
            s.int(-2, 5005, value)
        elif name == "noise":
            s.int(0, 7, 3)
            s.float_in(-140.0, 0.0, value)


TELEPHONE_RATES = [8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000, 88200, 96000]


def telephone_record(s, rate, wide=False):
    """The telephone receiver's settings at rate (ConsumeTelephoneRecord)."""
    s.int(0, 4, 2)
    s.int(0, 9, TELEPHONE_RATES.index(rate))
    s.int(0, 3, 1 if wide else 0)
    if wide:
        s.int(0, 16, 1)
        s.bool(True)


# --- fuzz_decoder --------------------------------------------------------------

def decoder_seed(edits, rate48, capacity, options, segments, max_chunk, steps, seed=12345, telephone=None):
    """telephone: None for the default receiver, else (rate, wide)."""
    s = Seed()
    s.bool(telephone is not None)
    if telephone is None:
        record(s, edits, rate48)
    else:
        telephone_record(s, *telephone)
    s.int(0, 15, 1)
    s.int(1, 40, capacity)
    s.int(0, 255, options)
    s.int(0, 7, 1)
    s.uint32(seed)
    s.int(0, 48, len(segments))
    for seg in segments:
        kind = seg[0]
        if kind == "tone":
            _, symbol, ms, db, deviation, twist = seg
            s.int(0, 5, 0)
            s.int(0, 15, symbol)
            s.int(-60, 60, deviation)
            s.bool(deviation != 0)
            s.int(0, 60, db)
            s.int(-15, 15, twist)
            s.int(0, 4, 1)
            s.int(0, 120, ms)
        elif kind == "silence":
            s.int(0, 5, 2)
            s.int(0, 400, seg[1])
        elif kind == "noise":
            s.int(0, 5, 3)
            s.int(0, 90, seg[1])
            s.int(0, 200, seg[2])
        elif kind == "raw":
            s.int(0, 5, 4)
            s.int(0, 4096, len(seg[1]))
            s.raw(seg[1])
    if max_chunk <= 300:
        s.bool(True)
        s.int(1, 300, max_chunk)
    else:
        s.bool(False)
        s.int(1, 25000, max_chunk)
    for step in steps:
        s.int(0, max_chunk + 1, step)
    return s.data()


def symbols(codes, ms=40, gap=100, db=6):
    out = []
    for c in codes:
        out += [("tone", c, ms, db, 0, 0), ("silence", gap)]
    return out


def decoder_seeds():
    all16 = symbols(range(16), gap=70)
    noise = bytes((i * 37 + 11) & 0xFF for i in range(2048))
    return {
        "sixteen_symbols": decoder_seed(None, False, 20, 0, all16, 150, [1, 143, 144, 145, 0, 151, 17]),
        "sixteen_symbols_48k_wide": decoder_seed([("in4", 1)], True, 20, 0, all16, 2000, [1000, 1500, 7]),
        "dither": decoder_seed([("noise", -60.0)], False, 8, 2, symbols([1, 5, 9, 13]), 300, [299, 300, 301]),
        "full_buffer": decoder_seed(None, False, 3, 0, symbols([4, 4, 2, 7, 0]), 50, [49, 50, 51]),
        "near_limits": decoder_seed(
            None, False, 10, 0,
            [("tone", 3, 31, 30, 0, 0), ("silence", 21), ("tone", 8, 55, 3, 12, 9), ("silence", 60),
             ("tone", 11, 48, 27, -8, -9), ("silence", 200)], 144, [144]),
        "long_limits": decoder_seed([("maxTone", 5000), ("maxPause", 5000), ("minPause", 0)], True, 10, 0,
                                    symbols([6, 14], ms=120, gap=400), 20000, [18432, 3]),
        "noise_and_raw": decoder_seed(None, False, 6, 0,
                                      [("noise", 20, 150)] + symbols([15]) + [("raw", noise), ("noise", 50, 200)],
                                      7, [1, 2, 3, 4, 5, 6, 7, 8]),
        "invalid_record": decoder_seed([("minTone", 19)], False, 4, 0, symbols([2]), 20, [20]),
        "mono": decoder_seed(None, False, 20, 8, all16, 150, [1, 143, 144, 145, 0, 151, 17]),
        "mono_dither_48k": decoder_seed([("noise", -60.0)], True, 8, 10, symbols([3, 7, 11]), 300, [299, 1]),
        "telephone_8k_mono": decoder_seed(None, False, 20, 8, symbols(range(16), ms=60, gap=80), 150, [1, 79, 80],
                                          telephone=(8000, False)),
        "telephone_11k_stereo": decoder_seed(None, False, 20, 0, symbols([1, 2, 3, 10], ms=50), 2000, [999, 7],
                                             telephone=(11025, False)),
        "telephone_44k_wide": decoder_seed(None, False, 6, 0, symbols([5, 0, 15], ms=45), 300, [300, 1],
                                           telephone=(44100, True)),
        "telephone_96k_mono_dither": decoder_seed(None, False, 6, 10, symbols([9, 4]), 25000, [24000],
                                                  telephone=(96000, False)),
        "telephone_noise_and_raw": decoder_seed(None, False, 6, 8, [("noise", 20, 150)] + symbols([15]) +
                                                [("raw", noise), ("noise", 50, 200)], 7, [1, 2, 3, 4, 5, 6, 7, 8],
                                                telephone=(16000, False)),
    }


# --- fuzz_api ------------------------------------------------------------------

class Script:
    def __init__(self):
        self.s = Seed()
        self.capacity = 16
        self.count = 0

    def handle(self, h):
        s = self.s
        if h == 0:
            s.int(0, 9, 1)
        elif h < 0:
            s.int(0, 9, 2)
            s.int(1, 3, -h)
        else:
            s.int(0, 9, 3)
            s.int(1, self.capacity + 2, h)

    def coder(self, codes, edits=None, arm=None):
        s = self.s
        s.int(0, 15, 0)
        s.int(0, 24, len(codes))
        for c in codes:
            s.bool(True)
            s.int(-1, 16, c)
        s.int(0, 5, 3)
        s.int(0, 15, 1)
        record(s, edits)
        self.arm(arm, 3)
        self.grow()

    def decoder(self, capacity, edits=None, arm=None, telephone=None, options=0):
        """telephone: None for the default receiver, else its rate."""
        s = self.s
        s.int(0, 15, 3)
        s.int(0, 4, 1)
        s.int(1, 512, capacity)
        if telephone is not None:
            s.int(0, 3, 2)
            s.int(0, 255, options)
            telephone_record(s, telephone)
        elif options:
            s.int(0, 3, 3)
            s.int(0, 255, options)
            record(s, edits)
        else:
            s.int(0, 3, 0)
            record(s, edits)
        self.arm(arm, 5 if telephone is not None else 22)
        self.grow()

    def arm(self, n, allocations):
        if n is None:
            self.s.int(0, 7, 1)
        else:
            self.s.int(0, 7, 0)
            self.s.int(1, allocations + 2, n)

    def grow(self):
        self.count += 1
        if self.count > self.capacity:
            self.capacity += 16

    def delete(self, h):
        self.s.int(0, 15, 5)
        self.handle(h)

    def tone(self, h, symbol):
        s = self.s
        s.int(0, 15, 9)
        self.handle(h)
        s.int(0, 5, 0)
        s.int(0, 15, symbol)
        s.int(35, 60, 45)
        s.int(0, 15, 1)

    def big_chunk(self, h, arm=None):
        s = self.s
        s.int(0, 15, 9)
        self.handle(h)
        s.int(0, 5, 2)
        s.int(18000, 20000, 19000)
        s.int(0, 15, 1)
        self.arm(arm, 2)

    def pop(self, h):
        s = self.s
        s.int(0, 15, 12)
        self.handle(h)
        s.int(0, 4, 4)
        s.bool(True)

    def peek(self, h, index):
        s = self.s
        s.int(0, 15, 12)
        self.handle(h)
        s.int(0, 4, 3)
        s.int(0, 4, 0)
        s.int32(index)

    def render(self, h):
        self.s.int(0, 15, 7)
        self.handle(h)
        self.s.bool(False)

    def reattach(self):
        self.s.int(0, 15, 15)

    def data(self):
        return self.s.data()


def api_seeds():
    seeds = {}
    a = Script()
    a.coder([1, 2, 3])
    a.decoder(4)
    a.tone(2, 7)
    a.tone(2, 9)
    a.peek(2, 1)
    a.pop(2)
    a.render(1)
    a.render(2)
    a.delete(1)
    a.coder([16, -1, 5], edits=[("out4", 1)])
    a.delete(-1)
    a.delete(0)
    a.reattach()
    seeds["mixed_calls"] = a.data()

    b = Script()
    for i in range(16):
        b.coder([i])
    b.decoder(2, arm=23)  # the growth fails: the table is disabled
    b.render(3)
    b.coder([1])
    seeds["failed_growth"] = b.data()

    c = Script()
    for i in range(17):
        c.decoder(1 + i % 3) if i % 2 else c.coder([i % 16, 16])
    c.delete(5)
    c.decoder(3, arm=5)
    c.decoder(3)
    c.big_chunk(6, arm=2)
    c.big_chunk(6)
    c.tone(6, 0)
    c.pop(6)
    seeds["growth_and_reuse"] = c.data()

    d = Script()
    d.decoder(4, telephone=8000, options=8)
    d.decoder(4, telephone=44100)
    d.decoder(3, options=8)
    d.tone(1, 5)
    d.tone(2, 9)
    d.tone(3, 1)
    d.pop(1)
    d.big_chunk(2)
    d.decoder(2, telephone=16000, arm=3)  # its tone window fails
    d.delete(2)
    d.decoder(2, telephone=48000, options=10)
    seeds["telephone_and_mono"] = d.data()

    e = Script()
    for i in range(16):
        e.coder([i])
    e.decoder(2, telephone=8000, arm=6)  # the growth fails: the table is disabled
    e.coder([1])
    seeds["telephone_failed_growth"] = e.data()
    return seeds


# --- fuzz_coder ----------------------------------------------------------------

def coder_seed(edits, codes):
    s = Seed()
    record(s, edits)
    s.int(0, 64, len(codes))
    s.int(0, 7, 1)
    for c in codes:
        s.bool(True)
        s.int(-1, 16, c)
    s.int(0, 31, 1)
    return s.data()


def coder_seeds():
    return {
        "all_symbols": coder_seed(None, list(range(17)) + [-1]),
        "wide_48k": coder_seed([("out4", 1), ("rate", 48000)], [1, 16, 2]),
        "short_tones": coder_seed([("tone", 18), ("pause", 0), ("silence", 3)], [5, 6, 16, 7]),
        "zero_durations": coder_seed([("tone", 0), ("pause", 0), ("silence", 0)], [1, 2]),
        "large_output": coder_seed([("tone", 32767), ("pause", 32767), ("out4", 1)], [1] * 40),
        "negative_duration": coder_seed([("pause", -40)], [3]),
    }


# --- fuzz_audio ------------------------------------------------------------------
#
# Four bytes of choices (raw or not, channel, receiver; raw rate, channels
# and bits), then a small file: valid and broken WAV, FLAC and raw PCM.

import math

RAW_RATES = [8000, 11025, 16000, 22050, 44100, 48000, 1000, 768000]
RAW_BITS = [8, 16, 24, 32, 12]
LOW = [941, 697, 697, 697, 770, 770, 770, 852, 852, 852, 697, 770, 852, 941, 941, 941]
HIGH = [1336, 1209, 1336, 1477, 1209, 1336, 1477, 1209, 1336, 1477, 1633, 1633, 1633, 1633, 1209, 1477]


def choices(raw=False, channel=0, telephone=False, rate=8000, channels=1, bits=16):
    flags = (1 if raw else 0) | (channel << 1) | (8 if telephone else 0)
    return bytes([flags, RAW_RATES.index(rate), channels - 1, RAW_BITS.index(bits)])


def keys(codes, rate, ms=50, gap=50, amplitude=0.3):
    """Mono samples at full scale 1.0: each key a tone, then silence."""
    out = []
    for c in codes:
        n = rate * ms // 1000
        out += [amplitude * (math.sin(2 * math.pi * LOW[c] * i / rate) + math.sin(2 * math.pi * HIGH[c] * i / rate))
                for i in range(n)]
        out += [0.0] * (rate * gap // 1000)
    return out


def pcm(samples, bits, channels=1):
    """Little-endian PCM; 8 bits unsigned as WAV has them."""
    out = bytearray()
    for v in samples:
        for _ in range(channels):
            if bits == 8:
                out.append(max(0, min(255, round(128 + 127 * v))))
            else:
                full = (1 << (bits - 1)) - 1
                out += max(-full, min(full, round(v * full))).to_bytes(bits // 8, "little", signed=True)
    return bytes(out)


def wav(data, rate, channels, bits, fmt=1, data_size=None):
    block = channels * bits // 8
    size = len(data) if data_size is None else data_size
    chunk = struct.pack("<HHIIHH", fmt, channels, rate, rate * block, block, bits)
    return (b"RIFF" + struct.pack("<I", 4 + 8 + len(chunk) + 8 + size) + b"WAVE" + b"fmt " +
            struct.pack("<I", len(chunk)) + chunk + b"data" + struct.pack("<I", size) + data)


class Bits:
    def __init__(self):
        self.value, self.count = 0, 0

    def put(self, value, n):
        self.value = (self.value << n) | (value & ((1 << n) - 1))
        self.count += n

    def data(self):
        pad = -self.count % 8
        return (self.value << pad).to_bytes((self.count + pad) // 8, "big")


def crc(data, poly, width):
    top, mask, r = 1 << (width - 1), (1 << width) - 1, 0
    for byte in data:
        r ^= byte << (width - 8)
        for _ in range(8):
            r = ((r << 1) ^ poly) & mask if r & top else (r << 1) & mask
    return r


def flac(samples, rate, bits=16, block=256):
    """A FLAC stream of verbatim mono subframes, 16-bit."""
    words = [max(-32767, min(32767, round(v * 32767))) for v in samples]
    info = Bits()
    info.put(block, 16)
    info.put(block, 16)
    info.put(0, 24)
    info.put(0, 24)
    info.put(rate, 20)
    info.put(0, 3)  # one channel
    info.put(bits - 1, 5)
    info.put(len(words), 36)
    out = b"fLaC" + bytes([0x80, 0, 0, 34]) + info.data() + bytes(16)
    for n, start in enumerate(range(0, len(words), block)):
        part = words[start:start + block]
        head = Bits()
        head.put(0x3FFE, 14)
        head.put(0, 2)
        head.put(6, 4)  # block size: 8 bits follow
        head.put(0, 4)  # rate: from the stream info
        head.put(0, 4)  # one channel
        head.put(0, 3)  # sample size: from the stream info
        head.put(0, 1)
        head.put(n, 8)  # frame number, below 128
        head.put(len(part) - 1, 8)
        header = head.data()
        frame = Bits()
        frame.put(2, 8)  # verbatim subframe
        for w in part:
            frame.put(w, bits)
        body = header + bytes([crc(header, 0x07, 8)]) + frame.data()
        out += body + crc(body, 0x8005, 16).to_bytes(2, "big")
    return out


def audio_seeds():
    k8 = keys([1, 5, 9], 8000)
    k44 = keys([0, 15], 44100, ms=45)
    valid8 = wav(pcm(k8, 16), 8000, 1, 16)
    stereo = pcm(k44, 16, channels=2)
    seeds = {
        "wav_8k_mono": choices() + valid8,
        "wav_8k_mono_telephone": choices(telephone=True) + valid8,
        "wav_44k_stereo_both": choices() + wav(stereo, 44100, 2, 16),
        "wav_44k_stereo_right": choices(channel=2) + wav(stereo, 44100, 2, 16),
        "wav_48k_24bit": choices(channel=1) + wav(pcm(keys([3], 48000, ms=45), 24), 48000, 1, 24),
        "wav_11k_8bit": choices(telephone=True) + wav(pcm(keys([7, 2], 11025), 8), 11025, 1, 8),
        "wav_float": choices() + wav(b"".join(struct.pack("<f", v) for v in keys([4], 16000)), 16000, 1, 32, fmt=3),
        "wav_three_channels": choices() + wav(pcm(k8[:400], 16, channels=3), 8000, 3, 16),
        "wav_truncated_header": choices() + valid8[:30],
        "wav_data_past_end": choices() + wav(pcm(k8[:800], 16), 8000, 1, 16, data_size=1 << 30),
        "wav_zero_rate": choices() + wav(pcm(k8[:400], 16), 0, 1, 16),
        "wav_huge_rate": choices() + wav(pcm(k8[:400], 16), 0x7FFFFFFF, 1, 16),
        "wav_zero_channels": choices() + wav(pcm(k8[:400], 16), 8000, 0, 16),
        "flac_8k": choices() + flac(k8, 8000),
        "flac_22k_telephone": choices(telephone=True) + flac(keys([6, 12], 22050), 22050),
        "flac_truncated": choices() + flac(k8, 8000)[:700],
        "flac_bad_crc": choices() + flac(k8[:1024], 8000)[:-1] + b"\x00",
        "raw_8k_16bit": choices(raw=True, rate=8000, bits=16) + pcm(k8, 16),
        "raw_44k_24bit_stereo": choices(raw=True, rate=44100, channels=2, bits=24) + pcm(k44, 24, channels=2),
        "raw_48k_32bit": choices(raw=True, rate=48000, bits=32) + pcm(keys([9], 48000, ms=45), 32),
        "raw_8bit": choices(raw=True, rate=16000, bits=8) + bytes(b ^ 0x80 for b in pcm(keys([1], 16000), 8)),
        "raw_odd_length": choices(raw=True, rate=8000, bits=24) + pcm(k8[:300], 24)[:-1],
        "raw_refused_bits": choices(raw=True, rate=8000, bits=12) + pcm(k8[:300], 16),
        "empty": choices(),
    }
    return seeds


def write(what, seeds):
    folder = os.path.join(HERE, "corpus", what)
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    write("decoder", decoder_seeds())
    write("api", api_seeds())
    write("coder", coder_seeds())
    write("audio", audio_seeds())
