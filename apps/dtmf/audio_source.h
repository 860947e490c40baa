// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// audio_source.h - reads an audio file, or standard input, as interleaved
// float frames at full scale 1.0, or as 16-bit words when those are the
// file's own samples: through libsndfile, or, for headerless input, straight
// from the file descriptor, so that a live pipe gives whatever has arrived.
#ifndef DTMF_TOOL_AUDIO_SOURCE_H
#define DTMF_TOOL_AUDIO_SOURCE_H

#include <cstdint>
#include <string>
#include <vector>

#include <sndfile.h>

namespace dtmf {
namespace tool {

// The rates the tool decodes.
constexpr int kMinRate = 4000;    // below, DTMF's high tones do not fit
constexpr int kMaxRate = 384000;  // the highest rate audio files carry
// True for a rate the tool decodes; else false with the message.
bool CheckRate(int rate, std::string* error);

// How headerless samples are coded.
enum class eRawEncoding { kSigned, kUlaw, kAlaw };

// Headerless input, as `-t raw -r RATE -c CHANNELS -b BITS` (little-endian
// signed PCM) or `-t raw -r RATE -c CHANNELS -e ulaw|alaw` (8-bit codes).
struct RawFormat {
    bool enabled = false;
    int rate = 0;
    int channels = 0;
    int bits = 0;
    eRawEncoding encoding = eRawEncoding::kSigned;
};

// The headerless format a telephone file name stands for: .ul and .ulaw are
// µ-law, .al and .alaw A-law, .sln 16-bit signed linear, all mono at 8000
// Hz. False for other names.
bool TelephoneRawFormatFor(const std::string& path, RawFormat* format);

class cAudioSource {
public:
    cAudioSource() = default;
    ~cAudioSource();
    cAudioSource(const cAudioSource&) = delete;
    cAudioSource& operator=(const cAudioSource&) = delete;

    // Opens path ("-" is standard input); false with a message when it is
    // missing, unreadable, not audio or of an unsupported raw bit depth.
    bool Open(const std::string& path, const RawFormat& raw, std::string* error);

    int Rate() const { return m_nRate; }
    int Channels() const { return m_nChannels; }
    // Frames in the file, or -1 when unknown (a pipe).
    int64_t Frames() const { return m_nFrames; }
    // True when the samples carry more than 16 bits.
    bool IsWide() const;
    // True when the samples are exactly 16-bit words (16-bit PCM, or µ-law
    // and A-law read here): read as words they are the float samples times
    // 32768, without a conversion each way.
    bool IsPcm16() const;
    // True for input that arrives while it is read (a pipe, a terminal):
    // each read returns what has come so far rather than waiting for more.
    bool Live() const { return m_bLive; }
    // Bytes at the end of headerless input that make no whole frame.
    std::size_t TrailingBytes() const { return m_bEnded ? m_nCarried : 0; }

    // Reads up to frames frames into out (frames x Channels() floats);
    // returns the number read, 0 at the end, -1 on a read error. Live
    // input returns as soon as any whole frame has arrived; after SIGINT or
    // SIGTERM it returns what had arrived, then 0.
    int64_t Read(float* out, int64_t frames, std::string* error);
    // The same as 16-bit words, for a source where IsPcm16().
    int64_t Read(int16_t* out, int64_t frames, std::string* error);

private:
    // A read's frame count, or -1 with the message when it failed.
    int64_t Checked(sf_count_t got, std::string* error);
    // Headerless input: up to frames whole frames of bytes into m_Bytes
    // (after any part of a frame left from the last read); their count.
    int64_t ReadRawBytes(int64_t frames, std::string* error);
    int BytesPerSample() const;

    SNDFILE* m_pFile = nullptr;
    SF_INFO m_Info{};
    int m_nRate = 0;
    int m_nChannels = 0;
    int64_t m_nFrames = -1;
    bool m_bLive = false;
    // Headerless input, read from a descriptor of its own.
    bool m_bRaw = false;
    RawFormat m_Raw;
    int m_nFd = -1;
    std::vector<uint8_t> m_Bytes;
    std::size_t m_nCarried = 0;  // bytes of an incomplete frame at the front of m_Bytes
    bool m_bEnded = false;
};

}  // namespace tool
}  // namespace dtmf

#endif
