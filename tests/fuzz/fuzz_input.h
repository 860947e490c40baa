// Helpers shared by the fuzz targets: turning fuzzer bytes into parameter
// records and into two-channel PCM that holds real tone bursts, so that the
// detector and the consolidation are reached and not only the framing.
#ifndef DTMF_TESTS_FUZZ_FUZZ_INPUT_H
#define DTMF_TESTS_FUZZ_FUZZ_INPUT_H

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "dtmf.h"

namespace dtmf_fuzz {

// Stops the run with a message; libFuzzer saves the input that got here.
[[noreturn]] inline void Fail(const char* what, long long got, long long expected)
{
    std::fprintf(stderr, "fuzz check failed: %s (got %lld, expected %lld)\n", what, got, expected);
    std::fflush(stderr);
    std::abort();
}

inline void Check(bool ok, const char* what, long long got = 0, long long expected = 0)
{
    if (!ok) Fail(what, got, expected);
}

// A float that is sometimes a plain value in range, sometimes anything.
inline float ConsumeLevel(FuzzedDataProvider& in, float low, float high)
{
    switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0: return std::numeric_limits<float>::quiet_NaN();
    case 1: return in.ConsumeBool() ? std::numeric_limits<float>::infinity()
                                    : -std::numeric_limits<float>::infinity();
    case 2: {
        uint32_t bits = in.ConsumeIntegral<uint32_t>();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    default: return in.ConsumeFloatingPointInRange<float>(low, high);
    }
}

// What a record's coder durations may be: the fuzzers that render bound
// them themselves.
enum class Durations { kAny, kShort };

inline int16_t ConsumeCoderDuration(FuzzedDataProvider& in, Durations durations)
{
    const int16_t raw = in.ConsumeIntegral<int16_t>();
    if (durations == Durations::kAny || raw <= 0) return raw;
    return static_cast<int16_t>(raw % 250);
}

// Fills record and returns it, or returns null (the defaults). The record is
// valid or invalid in every field the validation looks at.
inline const ::cDTMFparameters* ConsumeRecord(FuzzedDataProvider& in, ::cDTMFparameters* record,
                                              Durations durations)
{
    DTMF_DefaultParameters(record);
    const int mode = in.ConsumeIntegralInRange<int>(0, 4);
    if (mode == 0) return nullptr;
    if (mode == 1) {
        // Raw host bytes, derived part included (it must be ignored).
        std::vector<uint8_t> bytes = in.ConsumeBytes<uint8_t>(sizeof *record);
        if (!bytes.empty()) std::memcpy(record, bytes.data(), bytes.size());
        if (durations == Durations::kShort) {
            for (int16_t* d : {&record->m_nToneDuration, &record->m_nPauseDuration, &record->m_nSilenceDuration})
                if (*d > 0) *d = static_cast<int16_t>(*d % 250);
        }
        return record;
    }
    // Defaults with some fields changed, mostly to values near the bounds.
    record->m_nSampleRate = in.ConsumeBool() ? 48000 : 44100;
    const int edits = in.ConsumeIntegralInRange<int>(0, mode == 2 ? 3 : 12);
    for (int k = 0; k < edits && in.remaining_bytes() > 0; ++k) {
        switch (in.ConsumeIntegralInRange<int>(0, 20)) {
        case 0: {
            const int32_t rates[] = {44100, 48000, 0, 22050, 44101, 96000, -48000};
            record->m_nSampleRate = in.ConsumeBool() ? rates[in.ConsumeIntegralInRange<int>(0, 6)]
                                                     : in.ConsumeIntegral<int32_t>();
            break;
        }
        case 1: record->m_nBytePerINSample = in.ConsumeBool() ? 4 : in.ConsumeIntegralInRange<int16_t>(-1, 9); break;
        case 2: record->m_nBytePerOUTSample = in.ConsumeBool() ? 4 : in.ConsumeIntegralInRange<int16_t>(-1, 9); break;
        case 3: record->m_nToneDuration = ConsumeCoderDuration(in, durations); break;
        case 4: record->m_nPauseDuration = ConsumeCoderDuration(in, durations); break;
        case 5: record->m_nSilenceDuration = ConsumeCoderDuration(in, durations); break;
        case 6: record->m_nMinToneDuration = in.ConsumeIntegralInRange<int16_t>(15, 400); break;
        case 7: record->m_nMaxToneDuration = in.ConsumeIntegralInRange<int16_t>(15, 5005); break;
        case 8: record->m_nMinPauseDuration = in.ConsumeIntegralInRange<int16_t>(-2, 300); break;
        case 9: record->m_nMaxPauseDuration = in.ConsumeIntegralInRange<int16_t>(-2, 5005); break;
        case 10: record->m_fToneLevel = ConsumeLevel(in, -140.0f, 12.0f); break;
        case 11: record->m_fMinBurstLevel = ConsumeLevel(in, -120.0f, 10.0f); break;
        case 12: record->m_fMinToneLevel = ConsumeLevel(in, -120.0f, 10.0f); break;
        case 13: record->m_fMaxTwist = ConsumeLevel(in, -60.0f, 20.0f); break;
        case 14: record->m_fSilenceLevel = ConsumeLevel(in, -140.0f, 10.0f); break;
        case 15: record->m_fMaxFreqDeviation = ConsumeLevel(in, -10.0f, 400.0f); break;
        case 16: record->m_fGoodFreqDeviation = ConsumeLevel(in, -10.0f, 400.0f); break;
        case 17: record->m_fValidBlockRatio = ConsumeLevel(in, -0.5f, 1.5f); break;
        case 18: record->m_fMajorityRatio = ConsumeLevel(in, -0.5f, 1.5f); break;
        case 19: record->m_fNoiseLevel = ConsumeLevel(in, -140.0f, 0.0f); break;
        default: record->m_bValid = in.ConsumeIntegral<int16_t>(); break;  // must be ignored
        }
    }
    return record;
}

constexpr double kTwoPi = 6.283185307179586;

// Low and high tone of each symbol code.
constexpr double kToneOf[16][2] = {
    {941, 1336}, {697, 1209}, {697, 1336}, {697, 1477}, {770, 1209}, {770, 1336}, {770, 1477}, {852, 1209},
    {852, 1336}, {852, 1477}, {697, 1633}, {770, 1633}, {852, 1633}, {941, 1633}, {941, 1209}, {941, 1477},
};

// Interleaved two-channel PCM in the decoder's input words, built pair by
// pair.
class PcmWriter {
public:
    PcmWriter(int width, int rate) : m_nWidth(width == 4 ? 4 : 2), m_nRate(rate > 0 ? rate : 44100) {}

    int Rate() const { return m_nRate; }
    int32_t Pairs() const { return static_cast<int32_t>(m_Bytes.size() / (2 * m_nWidth)); }
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }
    int32_t PairsFor(double ms) const { return static_cast<int32_t>(ms * 0.001 * m_nRate); }

    // One pair, each channel a value of full scale 1.0.
    void Pair(double ch0, double ch1)
    {
        Word(ch0);
        Word(ch1);
    }

    void Silence(int32_t pairs)
    {
        m_Bytes.resize(m_Bytes.size() + static_cast<std::size_t>(pairs) * 2 * m_nWidth, 0);
    }

    // A two-tone burst in channel 0; channel 1 carries channel1Share of the
    // same tone (0: silent channel, 1: the same signal, never a symbol).
    void Tone(double low, double high, double amplitude, double twist, int32_t pairs, double channel1Share)
    {
        for (int32_t i = 0; i < pairs; ++i) {
            const double t = static_cast<double>(i) / m_nRate;
            const double s = amplitude * (std::sin(kTwoPi * low * t) + twist * std::sin(kTwoPi * high * t));
            Pair(s, channel1Share * s);
        }
    }

    void Raw(const std::vector<uint8_t>& bytes)
    {
        const std::size_t whole = bytes.size() / (2 * m_nWidth) * (2 * m_nWidth);
        m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(whole));
    }

private:
    void Word(double v)
    {
        v = v > 1.0 ? 1.0 : (v < -1.0 ? -1.0 : v);
        if (m_nWidth == 2) {
            const auto w = static_cast<int16_t>(std::lround(v * 32767.0));
            const auto u = static_cast<uint16_t>(w);
            m_Bytes.push_back(static_cast<uint8_t>(u));
            m_Bytes.push_back(static_cast<uint8_t>(u >> 8));
        } else {
            const auto w = static_cast<int32_t>(std::lround(v * 8388607.0));
            const auto u = static_cast<uint32_t>(w);
            for (int k = 0; k < 4; ++k) m_Bytes.push_back(static_cast<uint8_t>(u >> (8 * k)));
        }
    }

    int m_nWidth;
    int m_nRate;
    std::vector<uint8_t> m_Bytes;
};

}  // namespace dtmf_fuzz

#endif
