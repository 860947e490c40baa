# Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
"""decode_file(): an audio file that libsndfile reads, decoded as the dtmf
tool decodes it."""

from __future__ import annotations

import os
from typing import Any, BinaryIO, Union

from .decoder import Decoder, Events, _warn_non_finite

# Frames read from a file at a time.
_FILE_BLOCK = 65536

# Encodings of at most 16 bits: the tool decodes them as 16-bit words, the
# others (24- and 32-bit PCM, floats, FLAC at 24 bits, ...) as 24-bit words.
_NARROW_SUBTYPES = {"PCM_S8", "PCM_U8", "PCM_16", "ULAW", "ALAW", "GSM610", "IMA_ADPCM", "MS_ADPCM",
                    "VORBIS", "OPUS"}


def _soundfile():
    try:
        import soundfile
    except ImportError:
        raise ModuleNotFoundError("dtmf.decode_file needs the soundfile module: install Debian's "
                                  "python3-soundfile (or pip install soundfile)") from None
    return soundfile


def decode_file(file: Union[str, os.PathLike, BinaryIO], *, receiver: str = "telephone",
                channel: str = "auto", dither: bool = False, min_confidence: float = 0.0,
                **settings: Any) -> Events:
    """Decodes an audio file that libsndfile reads (WAV, FLAC, Ogg, AIFF,
    µ-law and A-law, ...; a path or an open binary file) as the dtmf tool
    does: at the file's own rate when the receiver takes it, else resampled
    to the rate the tool uses; mono as it is, stereo with the channel
    policy of Decoder. The file is read in blocks, so memory stays small
    whatever its length. Samples up to 16 bits reach the decoder as 16-bit
    words, wider ones and resampled ones as 24-bit words; NaN or infinite
    samples are taken as silence with one RuntimeWarning.

    A missing file raises FileNotFoundError; a file that is not audio, has
    more than two channels, or a bad setting, ValueError. Needs the
    soundfile module (Debian's python3-soundfile)."""
    soundfile = _soundfile()
    name = os.fspath(file) if isinstance(file, (str, os.PathLike)) else getattr(file, "name", "<file>")
    if isinstance(file, (str, os.PathLike)) and not os.path.exists(file):
        raise FileNotFoundError(f"{name}: no such file")
    if "input_bytes" in settings or "sample_rate" in settings:
        raise ValueError("decode_file takes the sample rate and word size from the file")
    try:
        source = soundfile.SoundFile(file)
    except (RuntimeError, TypeError) as error:  # LibsndfileError is a RuntimeError
        message = " ".join(str(error).split())
        raise ValueError(f"{name}: not an audio file libsndfile reads ({message})") from None
    with source:
        channels = source.channels
        if channels > 2:
            raise ValueError(f"{name}: {channels} channels; only mono and stereo files are decoded")
        width = 2 if source.subtype in _NARROW_SUBTYPES else 4
        try:
            decoder = Decoder(receiver=receiver, channels=channels, channel=channel, dither=dither,
                              min_confidence=min_confidence, sample_rate=source.samplerate, input_bytes=width,
                              **settings)
        except ValueError as error:
            raise ValueError(f"{name}: {error}") from None
        with decoder:
            decoder._warn = False
            received = []
            # 32-bit floats, as the tool reads them: exactly the words of
            # 16- and 24-bit files.
            for block in source.blocks(_FILE_BLOCK, dtype="float32", always_2d=True):
                received += decoder.feed(block[:, 0] if channels == 1 else block)
            received += decoder.finish()
    _warn_non_finite(decoder.non_finite_samples, f"{name}: ")
    return Events(received, decoder.channel_policy, decoder.sample_rate, decoder.decoded_rate)
