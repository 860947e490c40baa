# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
"""The dtmfreceiver element in real pipelines.

Run with GST_PLUGIN_PATH at the built plugin and DTMF_TOOL at the built
dtmf tool, which renders the test files; each TestCase is one ctest test.
"""
import math
import os
import struct
import subprocess
import tempfile
import threading
import time
import unittest
import wave

import gi

gi.require_version("Gst", "1.0")
from gi.repository import GLib, Gst  # noqa: E402

Gst.init(None)

TOOL = os.environ.get("DTMF_TOOL", "dtmf")
# Key numbers of the messages (RFC 4733 order), by symbol.
NUMBER = {s: i for i, s in enumerate("0123456789*#ABCD")}
SYMBOL = {n: s for s, n in NUMBER.items()}


def fields(structure):
    return {structure.nth_field_name(i): structure.get_value(structure.nth_field_name(i))
            for i in range(structure.n_fields())}


def run(description, timeout=30.0, setup=None):
    """Plays a pipeline to its end; returns (element messages, errors, warnings)."""
    try:
        pipeline = Gst.parse_launch(description)
    except GLib.Error as e:
        return [], [e.message], []
    if setup is not None:
        setup(pipeline)
    bus = pipeline.get_bus()
    messages, errors, warnings = [], [], []
    pipeline.set_state(Gst.State.PLAYING)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        m = bus.timed_pop(100 * Gst.MSECOND)
        if m is None:
            continue
        if m.type == Gst.MessageType.ELEMENT and m.get_structure().get_name().startswith("dtmf-"):
            d = fields(m.get_structure())
            d["name"] = m.get_structure().get_name()
            d["source"] = m.src.get_name()
            messages.append(d)
        elif m.type == Gst.MessageType.ERROR:
            errors.append(str(m.parse_error()[0].message))
            break
        elif m.type == Gst.MessageType.WARNING:
            warnings.append(str(m.parse_warning()[0].message))
        elif m.type == Gst.MessageType.EOS:
            break
    else:
        pipeline.set_state(Gst.State.NULL)
        raise AssertionError("pipeline did not finish: " + description)
    pipeline.set_state(Gst.State.NULL)
    return messages, errors, warnings


def events(messages, source=None):
    return [m for m in messages if m["name"] == "dtmf-event" and (source is None or m["source"] == source)]


def symbols(messages):
    return "".join(m["symbol"] for m in events(messages))


def generate(path, keys, tone=60, pause=60, level=-12, rate=44100, bits=16):
    subprocess.run([TOOL, "generate", "-o", path, "-r", str(rate), "-b", str(bits), "--tone", str(tone),
                    "--pause", str(pause), "--level", str(level), keys], check=True)


def read_wav(path):
    with wave.open(path) as w:
        frames = w.readframes(w.getnframes())
        return w.getframerate(), w.getnchannels(), list(struct.unpack("<%dh" % (len(frames) // 2), frames))


def write_wav(path, rate, channels, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(struct.pack("<%dh" % len(samples), *samples))


class Files(unittest.TestCase):
    """Files of the tool through decodebin, audioconvert and audioresample."""

    KEYS = "0123456789ABCD*#"
    TONE_MS, PAUSE_MS = 60, 60

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.path = os.path.join(cls.dir.name, "keys.wav")
        generate(cls.path, "," + cls.KEYS)  # 100 ms of silence first (40 ms, and its pause)

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def decode(self, caps, properties=""):
        return run("filesrc location=%s ! decodebin ! audioconvert ! audioresample ! %s ! dtmfreceiver %s ! "
                   "fakesink" % (self.path, caps, properties))

    def test_every_key_at_every_rate_and_format(self):
        for rate in (8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000, 88200, 96000):
            for fmt in ("S16LE", "S24_32LE", "S32LE", "F32LE"):
                with self.subTest(rate=rate, format=fmt):
                    messages, errors, _ = self.decode("audio/x-raw,rate=%d,format=%s" % (rate, fmt))
                    self.assertEqual(errors, [])
                    self.assertEqual(symbols(messages), self.KEYS)
                    for i, m in enumerate(events(messages)):
                        # dtmfdetect's fields, typed as it types them.
                        self.assertEqual((m["type"], m["method"], m["number"]), (1, 2, NUMBER[m["symbol"]]))
                        start = 0.100 + i * (self.TONE_MS + self.PAUSE_MS) / 1000
                        self.assertAlmostEqual(m["start"] / 1e9, start, delta=0.006)
                        self.assertAlmostEqual(m["duration"] / 1e9, self.TONE_MS / 1000, delta=0.015)
                        self.assertEqual(m["end"], m["start"] + m["duration"])
                        self.assertEqual(m["running_time"], m["start"])
                        self.assertEqual(m["channel"], "mono")
                        self.assertAlmostEqual(m["low_level_db"], -18.1, delta=0.6)
                        self.assertAlmostEqual(m["high_level_db"], -18.1, delta=0.6)
                        self.assertGreaterEqual(m["confidence_db"], 0.0)

    def test_seek_starts_the_receiver_afresh_in_stream_time(self):
        def seek(pipeline):
            pipeline.set_state(Gst.State.PAUSED)
            pipeline.get_state(5 * Gst.SECOND)
            self.assertTrue(pipeline.seek_simple(Gst.Format.TIME, Gst.SeekFlags.FLUSH | Gst.SeekFlags.ACCURATE,
                                                 int(1.02 * Gst.SECOND)))
            pipeline.get_state(5 * Gst.SECOND)
        messages, errors, _ = run("filesrc location=%s ! decodebin ! audioconvert ! audioresample ! "
                                  "audio/x-raw,rate=16000 ! dtmfreceiver ! fakesink" % self.path, setup=seek)
        self.assertEqual((errors, symbols(messages)), ([], self.KEYS[8:]))
        for i, m in enumerate(events(messages), 8):
            self.assertAlmostEqual(m["start"] / 1e9, 0.100 + i * (self.TONE_MS + self.PAUSE_MS) / 1000, delta=0.006)
            self.assertLess(m["running_time"], m["start"])

    def test_standard_receiver_negotiates_its_rates(self):
        # Without a rate asked for, audioresample is steered to 44100 or 48000.
        messages, errors, _ = self.decode("audio/x-raw", "receiver=standard min-tone=30 max-tone=70 min-pause=20")
        self.assertEqual(errors, [])
        self.assertEqual(symbols(messages), self.KEYS)

    def test_min_confidence_drops_weak_keys(self):
        # Keys at -12 and -30 dB; the standard receiver's confidence is the
        # weaker tone's level over its weakest (-40 dB).
        loud, weak = os.path.join(self.dir.name, "loud.wav"), os.path.join(self.dir.name, "weak.wav")
        generate(loud, ",123", rate=48000)
        generate(weak, "456,", rate=48000, level=-30)
        both = os.path.join(self.dir.name, "levels.wav")
        write_wav(both, 48000, 1, read_wav(loud)[2] + read_wav(weak)[2])
        pipeline = "filesrc location=%s ! decodebin ! dtmfreceiver receiver=standard max-tone=70 %s ! fakesink"
        heard, errors, _ = run(pipeline % (both, ""))
        self.assertEqual((errors, symbols(heard)), ([], "123456"))
        confidence = [m["confidence_db"] for m in events(heard)]
        self.assertTrue(all(c > 12 for c in confidence[:3]) and all(c < 12 for c in confidence[3:]), confidence)
        kept, _, _ = run(pipeline % (both, "min-confidence=12"))
        self.assertEqual(symbols(kept), "123")

    def test_key_start_once_per_key_before_its_event(self):
        messages, errors, _ = self.decode("audio/x-raw,rate=16000", "key-start=true")
        self.assertEqual(errors, [])
        names = [m["name"] for m in messages]
        self.assertEqual(names, ["dtmf-key-start", "dtmf-event"] * len(self.KEYS))
        for started, ended in zip(messages[::2], messages[1::2]):
            self.assertEqual(started["symbol"], ended["symbol"])
            self.assertAlmostEqual(started["start"], ended["start"], delta=5 * Gst.MSECOND)
            self.assertNotIn("duration", started)

    def test_settings_change_what_is_accepted(self):
        # 60 ms tones are below a shortest tone of 80 ms.
        messages, errors, _ = self.decode("audio/x-raw,rate=8000", "min-tone=80")
        self.assertEqual((errors, symbols(messages)), ([], ""))
        messages, _, _ = self.decode("audio/x-raw,rate=8000", "min-tone=40")
        self.assertEqual(symbols(messages), self.KEYS)


class Errors(unittest.TestCase):
    """Bad caps and settings end on the bus with a clear error."""

    CASES = [
        ("rate=8000,channels=1", "receiver=standard", "receiver=standard takes 44100 or 48000 Hz only, not 8000 Hz"),
        ("rate=8000,channels=1", "min-pause=0", "min-pause=0 is outside what the telephone receiver takes (5..100)"),
        ("rate=8000,channels=1", "max-tone=10", "max-tone=10 is neither 0"),
        ("rate=8000,channels=1", "min-tone=10", "min-tone=10 is outside 20..5000"),
        ("rate=8000,channels=1", "max-twist=-50", "max-twist=-50 is outside -40..0"),
        ("rate=8000,channels=1", "valid-block-ratio=1.5", "valid-block-ratio=1.5 is outside 0..1"),
        ("rate=8000,channels=1", "min-tone=100 max-tone=50", "max-tone=50 is outside"),
        ("rate=8000,channels=1", "silence-level=-20", "silence-level=-20 is outside"),
        ("rate=8000,channels=1", "max-freq-deviation=20", "max-freq-deviation=20 is outside"),
        ("rate=48000,channels=2", "receiver=standard channel=per-channel", "needs receiver=telephone"),
    ]

    def test_cases(self):
        def fill(pipeline):
            src = pipeline.get_by_name("src")
            src.emit("push-buffer", Gst.Buffer.new_wrapped(bytes(3200)))
            src.emit("end-of-stream")
        for caps, properties, text in self.CASES:
            with self.subTest(properties=properties, caps=caps):
                messages, errors, _ = run(
                    "appsrc name=src format=time caps=audio/x-raw,format=S16LE,layout=interleaved,%s ! "
                    "dtmfreceiver %s ! fakesink" % (caps, properties), setup=fill)
                self.assertEqual(len(errors), 1)
                self.assertIn(text, errors[0])

    def test_refused_caps_do_not_link(self):
        _, errors, _ = run("audiotestsrc num-buffers=5 ! audio/x-raw,rate=12000 ! dtmfreceiver ! fakesink")
        self.assertEqual(len(errors), 1)
        self.assertIn("dtmfreceiver", errors[0])

    def test_non_finite_samples_are_silence_with_one_warning(self):
        def fill(pipeline):
            src = pipeline.get_by_name("src")
            nan = struct.pack("<f", float("nan")) * 800
            for _ in range(3):
                src.emit("push-buffer", Gst.Buffer.new_wrapped(nan))
            src.emit("end-of-stream")
        messages, errors, warnings = run(
            "appsrc name=src format=time caps=audio/x-raw,format=F32LE,rate=8000,channels=1,layout=interleaved ! "
            "dtmfreceiver ! fakesink", setup=fill)
        self.assertEqual((errors, len(warnings), messages), ([], 1, []))
        self.assertIn("Non-finite", warnings[0])


class Stereo(unittest.TestCase):
    """Keys in one channel, or both, of a stereo stream."""

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        left, right = os.path.join(cls.dir.name, "l.wav"), os.path.join(cls.dir.name, "r.wav")
        # A ',' is 40 ms of silence and the pause: left 1 2 3 at 0.16, 0.36,
        # 0.56 s; right # at 0.32 s, over the left's 2; then 4 in both at once.
        generate(left, ",123", tone=80, pause=120, rate=48000)
        generate(right, ",,#", tone=80, pause=120, rate=48000, level=-20)
        four = os.path.join(cls.dir.name, "4.wav")
        generate(four, "4", tone=80, pause=120, rate=48000)
        l, r, f = read_wav(left)[2], read_wav(right)[2], read_wav(four)[2]
        n = max(len(l), len(r))
        cls.both_at = n / 48000
        l = l + [0] * (n - len(l)) + f
        r = r + [0] * (n - len(r)) + f
        cls.path = os.path.join(cls.dir.name, "stereo.wav")
        write_wav(cls.path, 48000, 2, [v for pair in zip(l, r) for v in pair])

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def decode(self, properties):
        messages, errors, _ = run("filesrc location=%s ! decodebin ! audioconvert ! dtmfreceiver %s ! fakesink"
                                  % (self.path, properties))
        self.assertEqual(errors, [])
        return [(m["symbol"], m["channel"], m["start"] / 1e9) for m in events(messages)]

    def test_per_channel_by_default(self):
        heard = self.decode("")
        expected = [("1", "left", 0.16), ("#", "right", 0.32), ("2", "left", 0.36), ("3", "left", 0.56),
                    ("4", "both", self.both_at)]
        self.assertEqual([e[:2] for e in heard], [e[:2] for e in expected])
        for (_, _, start), (_, _, at) in zip(heard, expected):
            self.assertAlmostEqual(start, at, delta=0.006)

    def test_one_channel_alone(self):
        self.assertEqual([e[:2] for e in self.decode("channel=left")],
                         [("1", "left"), ("2", "left"), ("3", "left"), ("4", "left")])
        self.assertEqual([e[:2] for e in self.decode("channel=right")], [("#", "right"), ("4", "right")])

    def test_difference(self):
        # The key in both channels at once cancels only where the levels match;
        # the others are heard in the difference.
        heard = self.decode("channel=difference")
        self.assertEqual([e[0] for e in heard if e[0] != "4"], ["1", "2", "3"])
        self.assertTrue(all(e[1] == "difference" for e in heard))


class Mute(unittest.TestCase):
    """Keys replaced with silence; the rest of the audio untouched."""

    RATE = 8000

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        keys = os.path.join(cls.dir.name, "keys.wav")
        # Short keys, and one held for a second, over a quiet 200 Hz hum.
        generate(keys, ",,19#,,", tone=50, pause=150, rate=48000)
        generate(os.path.join(cls.dir.name, "long.wav"), "5", tone=1000, pause=200, rate=48000)
        _, _, short = read_wav(keys)
        _, _, long = read_wav(os.path.join(cls.dir.name, "long.wav"))
        import math
        signal = short + long
        hum = [int(800 * math.sin(2 * math.pi * 200 * i / 48000)) for i in range(len(signal))]
        mono = [max(-32768, min(32767, a + b)) for a, b in zip(signal, hum)]
        cls.source = os.path.join(cls.dir.name, "source.wav")
        write_wav(cls.source, 48000, 2, [v for s, h in zip(mono, hum) for v in (s, h)])
        cls.input = os.path.join(cls.dir.name, "input.wav")
        cls.output = os.path.join(cls.dir.name, "output.wav")

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def mute(self, caps, properties=""):
        # The same converted audio once unmuted and once muted.
        convert = "filesrc location=%s ! decodebin ! audioconvert ! audioresample ! %s" % (self.source, caps)
        write = " ! audioconvert dithering=none ! audio/x-raw,format=S16LE ! wavenc ! filesink location=%s"
        heard, errors, _ = run(convert + " ! dtmfreceiver" + write % self.input)
        self.assertEqual(errors, [])
        muted, errors, _ = run(convert + " ! dtmfreceiver mute=true %s" % properties + write % self.output)
        self.assertEqual(errors, [])
        self.assertEqual(symbols(heard), "19#5")
        self.assertEqual(symbols(muted), "19#5")
        return events(muted)

    def check(self, keys, channels_muted):
        rate, channels, before = read_wav(self.input)
        _, _, after = read_wav(self.output)
        self.assertEqual(len(before), len(after))
        # Muted: the key and 10 ms on either side; a millisecond's margin
        # each way is left unchecked.
        def spans(margin):
            return [(int((k["start"] / 1e9 - margin) * rate), int((k["end"] / 1e9 + margin) * rate)) for k in keys]
        muted, touched = spans(0.009), spans(0.011)
        inside = lambda f: any(a <= f < b for a, b in muted)  # noqa: E731
        outside = lambda f: not any(a <= f < b for a, b in touched)  # noqa: E731
        for f in range(len(before) // channels):
            for c in range(channels):
                i = f * channels + c
                if inside(f) and c in channels_muted:
                    self.assertEqual(after[i], 0, "frame %d channel %d not muted" % (f, c))
                elif outside(f):
                    self.assertEqual(after[i], before[i], "frame %d channel %d changed" % (f, c))
        again, errors, _ = run("filesrc location=%s ! decodebin ! audioconvert ! dtmfreceiver ! fakesink" % self.output)
        self.assertEqual((errors, symbols(again)), ([], ""))

    def test_mono(self):
        self.check(self.mute("audio/x-raw,rate=%d,channels=1" % self.RATE), {0})

    def test_standard_receiver(self):
        # It reports keys once they end only: the hold covers its longest tone.
        keys = os.path.join(self.dir.name, "standard.wav")
        generate(keys, "1234567890", rate=48000, tone=40, pause=40)
        for path, properties in ((self.input, ""), (self.output, "mute=true")):
            heard, errors, _ = run("filesrc location=%s ! decodebin ! dtmfreceiver receiver=standard %s ! wavenc ! "
                                   "filesink location=%s" % (keys, properties, path))
            self.assertEqual((errors, symbols(heard)), ([], "1234567890"))
        self.check(events(heard), {0})

    def test_stereo_keys_in_one_channel_muted_there_only(self):
        keys = self.mute("audio/x-raw,rate=%d,channels=2,format=F32LE" % self.RATE)
        self.assertTrue(all(k["channel"] == "left" for k in keys))
        self.check(keys, {0})

    def test_key_too_long_is_not_muted_past_its_limit(self):
        # With max-tone=200 the held key (1.36 s to 2.36 s) is no key: muting
        # may reach into its first 200 ms, while it could still be one, and
        # leaves everything after untouched.
        convert = ("filesrc location=%s ! decodebin ! audioconvert ! audioresample ! audio/x-raw,rate=8000,channels=1"
                   % self.source)
        for path, properties in ((self.input, ""), (self.output, "mute=true max-tone=200")):
            heard, errors, _ = run(convert + " ! dtmfreceiver %s ! audioconvert dithering=none ! "
                                   "audio/x-raw,format=S16LE ! wavenc ! filesink location=%s" % (properties, path))
            self.assertEqual(errors, [])
        self.assertEqual(symbols(heard), "19#")
        rate, _, before = read_wav(self.input)
        _, _, after = read_wav(self.output)
        since = int(1.66 * rate)
        changed = lambda a, b: sum(x != y for x, y in zip(after[a:b], before[a:b]))  # noqa: E731
        self.assertEqual(changed(since, len(before)), 0)
        self.assertGreater(changed(int(1.38 * rate), int(1.45 * rate)), 0)

    def test_latency_is_the_hold(self):
        def latency(properties):
            pipeline = Gst.parse_launch("audiotestsrc is-live=true ! audio/x-raw,rate=8000 ! dtmfreceiver name=r %s ! "
                                        "fakesink" % properties)
            pipeline.set_state(Gst.State.PLAYING)
            pipeline.get_state(5 * Gst.SECOND)
            query = Gst.Query.new_latency()
            self.assertTrue(pipeline.get_by_name("r").get_static_pad("src").query(query))
            pipeline.set_state(Gst.State.NULL)
            return query.parse_latency()
        live, plain, _ = latency("")
        live_muted, muted, _ = latency("mute=true")
        self.assertTrue(live and live_muted)
        # The shortest tone (28 ms) and the decision delay (40 ms) at least;
        # a longer shortest tone, longer.
        self.assertGreaterEqual(muted - plain, 68 * Gst.MSECOND)
        self.assertLess(muted - plain, 150 * Gst.MSECOND)
        _, longer, _ = latency("mute=true min-tone=100")
        self.assertEqual(longer - muted, 72 * Gst.MSECOND)


class DtmfSrc(unittest.TestCase):
    """GStreamer's own DTMF generator, driven by its events, in real time."""

    # (number, volume) of each key: dtmfsrc's volume, in dB below its
    # loudest; the levels are measured on its output.
    KEYS = [(1, 10), (10, 30), (11, 25), (12, 4), (0, 18)]
    TONE_S, GAP_S = 0.30, 0.15

    def play(self, rate):
        pipeline = Gst.parse_launch("dtmfsrc name=src ! audio/x-raw,rate=%d ! dtmfreceiver name=r key-start=true ! "
                                    "fakesink sync=false" % rate)
        src = pipeline.get_by_name("src")
        onsets, state = [], {"on": False}

        def probe(pad, info):
            # Where the generator's samples start and stop being silent.
            b = info.get_buffer()
            ok, m = b.map(Gst.MapFlags.READ)
            samples = struct.unpack("<%dh" % (m.size // 2), m.data)
            b.unmap(m)
            for i, v in enumerate(samples):
                on = v != 0
                if on != state["on"]:
                    t = b.pts + i * Gst.SECOND // rate
                    if on and (not onsets or t - onsets[-1][1] > 20 * Gst.MSECOND):
                        onsets.append([t, t, 0.0, 0])
                    state["on"] = on
                if on:
                    onsets[-1][1] = b.pts + (i + 1) * Gst.SECOND // rate
                    onsets[-1][2] += v * v
                    onsets[-1][3] += 1
            return Gst.PadProbeReturn.OK

        src.get_static_pad("src").add_probe(Gst.PadProbeType.BUFFER, probe)
        loop = GLib.MainLoop()
        messages = []

        def on_message(bus, m):
            if m.type == Gst.MessageType.ELEMENT and m.src.get_name() == "r":
                d = fields(m.get_structure())
                d["name"] = m.get_structure().get_name()
                messages.append(d)
            elif m.type in (Gst.MessageType.ERROR, Gst.MessageType.EOS):
                loop.quit()

        bus = pipeline.get_bus()
        bus.add_signal_watch()
        bus.connect("message", on_message)

        def send(number, volume, start):
            s = Gst.Structure.new_empty("dtmf-event")
            s.set_value("type", 1)
            s.set_value("number", number)
            s.set_value("volume", volume)
            s.set_value("start", start)
            src.send_event(Gst.Event.new_custom(Gst.EventType.CUSTOM_UPSTREAM, s))
            return False

        t = 0.1
        for number, volume in self.KEYS:
            GLib.timeout_add(int(t * 1000), send, number, volume, True)
            GLib.timeout_add(int((t + self.TONE_S) * 1000), send, number, volume, False)
            t += self.TONE_S + self.GAP_S
        GLib.timeout_add(int((t + 0.2) * 1000), lambda: pipeline.send_event(Gst.Event.new_eos()) and False)
        GLib.timeout_add(int((t + 5) * 1000), loop.quit)
        pipeline.set_state(Gst.State.PLAYING)
        loop.run()
        pipeline.set_state(Gst.State.NULL)
        bus.remove_signal_watch()
        return messages, onsets

    def check(self, rate):
        messages, onsets = self.play(rate)
        keys = [m for m in messages if m["name"] == "dtmf-event"]
        self.assertEqual([m["number"] for m in keys], [n for n, _ in self.KEYS])
        self.assertEqual([m["name"] for m in messages], ["dtmf-key-start", "dtmf-event"] * len(self.KEYS))
        self.assertEqual(len(onsets), len(self.KEYS))
        for m, (on, off, power, count) in zip(keys, onsets):
            self.assertAlmostEqual(m["timestamp"], on, delta=8 * Gst.MSECOND)
            self.assertAlmostEqual(m["timestamp"] + m["duration"], off, delta=12 * Gst.MSECOND)
            self.assertEqual(m["symbol"], SYMBOL[m["number"]])
            # Two tones of one level a: the pair's RMS is a, each tone's
            # level 20 log10(a / full scale).
            level = 10 * math.log10(power / count) - 20 * math.log10(32768)
            self.assertAlmostEqual(m["low_level_db"], level, delta=1.0)
            self.assertAlmostEqual(m["high_level_db"], level, delta=1.0)
        self.assertGreater(max(m["low_level_db"] for m in keys) - min(m["low_level_db"] for m in keys), 10)

    def test_8000(self):
        self.check(8000)

    def test_16000(self):
        self.check(16000)

    def test_44100(self):
        self.check(44100)

    def test_48000(self):
        self.check(48000)


class Threads(unittest.TestCase):
    """Several pipelines at once, each element with its own receiver."""

    def test_parallel_pipelines(self):
        with tempfile.TemporaryDirectory() as d:
            paths = []
            for i, keys in enumerate(("123", "ABC", "*#0", "789")):
                paths.append((os.path.join(d, "%d.wav" % i), keys))
                generate(paths[-1][0], keys * 8, tone=40, pause=40, rate=48000)
            results = {}

            def one(path, keys):
                results[path] = run("filesrc location=%s ! decodebin ! audioconvert ! audioresample ! "
                                    "audio/x-raw,rate=16000 ! queue ! dtmfreceiver ! fakesink" % path)
            threads = [threading.Thread(target=one, args=p) for p in paths]
            for t in threads:
                t.start()
            for t in threads:
                t.join()
            for path, keys in paths:
                self.assertEqual(symbols(results[path][0]), keys * 8)


class Inspect(unittest.TestCase):
    """gst-inspect-1.0 shows the element with its documented properties."""

    def test_properties(self):
        out = subprocess.run(["gst-inspect-1.0", "dtmfreceiver"], check=True, capture_output=True,
                             text=True).stdout
        for name in ("receiver", "channel", "mute", "min-confidence", "key-start", "dither", "min-tone",
                     "max-tone", "min-pause", "max-pause", "min-burst-level", "min-tone-level", "max-twist",
                     "silence-level", "max-freq-deviation", "good-freq-deviation", "valid-block-ratio",
                     "majority-ratio", "noise-level"):
            self.assertRegex(out, r"\n  %s +:" % name)
        for text in ("S16LE", "S24_32LE", "S32LE", "F32LE", "88200", "11025", "License                  MIT"):
            self.assertIn(text, out)


if __name__ == "__main__":
    unittest.main()
