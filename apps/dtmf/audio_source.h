// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// audio_source.h - reads an audio file, or standard input, through
// libsndfile, as interleaved float frames at full scale 1.0, or as 16-bit
// words when those are the file's own samples.
#ifndef DTMF_TOOL_AUDIO_SOURCE_H
#define DTMF_TOOL_AUDIO_SOURCE_H

#include <cstdint>
#include <string>

#include <sndfile.h>

namespace dtmf {
namespace tool {

// The rates the tool decodes.
constexpr int kMinRate = 4000;    // below, DTMF's high tones do not fit
constexpr int kMaxRate = 384000;  // the highest rate audio files carry
// True for a rate the tool decodes; else false with the message.
bool CheckRate(int rate, std::string* error);

// Headerless little-endian PCM, as `-t raw -r RATE -c CHANNELS -b BITS`.
struct RawFormat {
    bool enabled = false;
    int rate = 0;
    int channels = 0;
    int bits = 0;
};

class cAudioSource {
public:
    cAudioSource() = default;
    ~cAudioSource();
    cAudioSource(const cAudioSource&) = delete;
    cAudioSource& operator=(const cAudioSource&) = delete;

    // Opens path ("-" is standard input); false with a message when it is
    // missing, unreadable, not audio or of an unsupported raw bit depth.
    bool Open(const std::string& path, const RawFormat& raw, std::string* error);

    int Rate() const { return m_Info.samplerate; }
    int Channels() const { return m_Info.channels; }
    // Frames in the file, or -1 when unknown (a pipe).
    int64_t Frames() const { return m_nFrames; }
    // True when the samples carry more than 16 bits.
    bool IsWide() const;
    // True when the file's samples are 16-bit PCM: read as words they are
    // exactly the float samples times 32768, without a conversion each way.
    bool IsPcm16() const { return (m_Info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16; }
    // A file can be read twice; a pipe cannot.
    bool Seekable() const { return m_Info.seekable != 0; }
    // Back to the first frame of a seekable file; false when that fails.
    bool Rewind();

    // Reads up to frames frames into out (frames x Channels() floats);
    // returns the number read, 0 at the end, -1 on a read error.
    int64_t Read(float* out, int64_t frames, std::string* error);
    // The same as 16-bit words, for a file where IsPcm16().
    int64_t Read(int16_t* out, int64_t frames, std::string* error);

private:
    // A read's frame count, or -1 with the message when it failed.
    int64_t Checked(sf_count_t got, std::string* error);

    SNDFILE* m_pFile = nullptr;
    SF_INFO m_Info{};
    int64_t m_nFrames = -1;
};

}  // namespace tool
}  // namespace dtmf

#endif
