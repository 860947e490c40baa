# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
"""DTMF tone coder and streaming decoder: numpy over libdtmf.

    import dtmf
    pcm = dtmf.generate("123#", sample_rate=48000)         # int16, mono
    assert dtmf.decode(pcm, 48000) == ["1", "2", "3", "#"]
    events = dtmf.decode_file("call.wav")                   # any file libsndfile reads

    with dtmf.Decoder(sample_rate=8000, channels=1) as decoder:   # streaming
        for chunk in chunks:
            print(decoder.feed(chunk))

Receivers. The decoders use the telephone receiver by default: it is for
recordings, calls and live lines (key presses with human timing, speech,
music, noise, dial tone) and decodes at the input's own rate, 8000, 11025,
16000, 22050, 24000, 32000, 44100, 48000, 88200 or 96000 Hz.
receiver="standard" selects the standard receiver, tuned for exactly what
the coder sends (30-50 ms tones at 44100 or 48000 Hz). Input at another
rate is resampled with libsoxr by the dtmf tool's rule;
dtmf.decoded_rate(receiver, rate) gives the rate it is decoded at.

Each symbol returned is an Event: a one-character string that also carries
its tone's start and end (seconds from the decoder's first sample), the
channel it was heard in ("mono", "left", "right", "both" or "difference"),
the levels of its low and high tone (dB of a full-scale sine) and its
confidence (dB by which it cleared the receiver's closest limit;
min_confidence= drops the events below it):

    for event in dtmf.decode(pcm, 48000):
        print(event, event.start, event.duration, event.channel, event.confidence_db)

Symbols are the characters 0-9, A-D (either case), * and #; "," is a pause
(silence of silence_duration); a bad one's position counts from 1. Samples
are int16 (16-bit words), int32 (24-bit samples in 32-bit words) or
float32/float64 with full scale 1.0 (NaN and infinities are taken as
silence, with a RuntimeWarning). Mono is shape (n,); stereo is shape (n, 2),
channel 0 (left) first, and by default each channel is decoded by its own
telephone receiver, a key in both at once reported once as "both"
(channel="difference", "left" or "right" to choose; the standard receiver
decodes the difference).

Settings are keyword arguments, each a field of the parameter record. Every
function takes all of them; the coder reads its own, the decoder its own.
Defaults (standard / telephone receiver) and what each receiver allows:

    keyword              record field          standard       telephone
    sample_rate          m_nSampleRate         44100          8000; decoders: the input's, any
    input_bytes          m_nBytePerINSample    2              2 (int16) or 4 (int32)
    output_bytes         m_nBytePerOUTSample   2              coder word: 2 or 4
    tone_duration        m_nToneDuration       40             coder, ms, 0..32767
    pause_duration       m_nPauseDuration      40             coder, ms after each symbol
    silence_duration     m_nSilenceDuration    40             coder, ms per pause ","
    min_tone_duration    m_nMinToneDuration    30 (20..5000)  28 (20..1000) ms
    max_tone_duration    m_nMaxToneDuration    50 (20..5000)  0: no limit (or min..5000) ms
    min_pause_duration   m_nMinPauseDuration   20 (0..5000)   10 (5..100) ms
    max_pause_duration   m_nMaxPauseDuration   50 (0..5000)   5000 (min..5000; unused) ms
    tone_level           m_fToneLevel          -12.0          coder, dB; 0 dB: the sum peaks at full scale
    min_burst_level      m_fMinBurstLevel      -30.0          -45.0 (-90..0) dB
    min_tone_level       m_fMinToneLevel       -40.0          -48.0 (-90..0) dB
    max_twist            m_fMaxTwist           -10.0          -10.0 (-20..0) dB
    reverse_twist        m_fReserved           (unused)       -12.0 (-20..0) dB
    silence_level        m_fSilenceLevel       -50.0          -60.0 (-120..min_tone_level) dB
    max_freq_deviation   m_fMaxFreqDeviation   50.0 Hz        3.0 (good..5) percent
    good_freq_deviation  m_fGoodFreqDeviation  10.0 Hz        2.0 (0.5..max) percent
    valid_block_ratio    m_fValidBlockRatio    0.625          0.5 (0..1)
    majority_ratio       m_fMajorityRatio      0.25           0.25 (0..1)
    noise_level          m_fNoiseLevel         -100.0         dB of dither (dither=True)

Float settings must be finite. A bad keyword, value, symbol, dtype, shape or
file raises ValueError with a one-line message; a missing file raises
FileNotFoundError, a Decoder without sample_rate TypeError.
"""

from ._native import Parameters, library, library_candidates, VERSION_ID
from .coder import generate
from .decoder import CHANNELS, END_OF_STREAM_SILENCE_MS, Decoder, Event, Events, decode, decoded_rate
from .files import decode_file
from .settings import KEYPAD, PAUSE, RANGES, RECEIVERS, SETTINGS, make_parameters

__version__ = f"{VERSION_ID >> 24}.{(VERSION_ID >> 16) & 0xFF}.{(VERSION_ID >> 8) & 0xFF}"

__all__ = ["generate", "decode", "decode_file", "Decoder", "Event", "Events", "Parameters",
           "RECEIVERS", "CHANNELS", "SETTINGS", "make_parameters", "decoded_rate", "library",
           "library_candidates", "__version__"]
