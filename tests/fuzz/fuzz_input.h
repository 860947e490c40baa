// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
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

// The rates of the telephone receiver.
constexpr int32_t kTelephoneRates[] = {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000, 88200, 96000};

inline bool IsTelephoneRate(int32_t rate)
{
    for (int32_t r : kTelephoneRates)
        if (r == rate) return true;
    return false;
}

// Whether the telephone receiver takes a record, from the bounds its record
// is documented with (NULL: its own settings). A NaN fails every bound.
inline bool TelephoneRecordValid(const ::cDTMFparameters* r)
{
    if (r == nullptr) return true;
    const auto within = [](float v, float low, float high) { return v >= low && v <= high; };
    return IsTelephoneRate(r->m_nSampleRate) && (r->m_nBytePerINSample == 2 || r->m_nBytePerINSample == 4) &&
           20 <= r->m_nMinToneDuration && r->m_nMinToneDuration <= 1000 &&
           (r->m_nMaxToneDuration == 0 ||  // no longest tone
            (r->m_nMinToneDuration <= r->m_nMaxToneDuration && r->m_nMaxToneDuration <= 5000)) &&
           5 <= r->m_nMinPauseDuration && r->m_nMinPauseDuration <= 100 &&
           r->m_nMinPauseDuration <= r->m_nMaxPauseDuration && r->m_nMaxPauseDuration <= 5000 &&
           within(r->m_fMinToneLevel, -90.0f, 0.0f) && within(r->m_fMinBurstLevel, -90.0f, 0.0f) &&
           within(r->m_fSilenceLevel, -120.0f, r->m_fMinToneLevel) && within(r->m_fMaxTwist, -20.0f, 0.0f) &&
           within(r->m_fReserved, -20.0f, 0.0f) &&
           within(r->m_fGoodFreqDeviation, 0.5f, r->m_fMaxFreqDeviation) &&
           within(r->m_fMaxFreqDeviation, r->m_fGoodFreqDeviation, 5.0f) &&
           within(r->m_fValidBlockRatio, 0.0f, 1.0f) && within(r->m_fMajorityRatio, 0.0f, 1.0f) &&
           !std::isnan(r->m_fNoiseLevel);  // the receiver refuses a NaN dither level too
}

// A record for the telephone receiver, or null (its own settings): its
// settings at one of its rates with some fields changed, mostly to values
// near their bounds, or raw host bytes.
inline const ::cDTMFparameters* ConsumeTelephoneRecord(FuzzedDataProvider& in, ::cDTMFparameters* record)
{
    DTMF_TelephoneParameters(record);
    const int mode = in.ConsumeIntegralInRange<int>(0, 4);
    if (mode == 0) return nullptr;
    if (mode == 1) {
        std::vector<uint8_t> bytes = in.ConsumeBytes<uint8_t>(sizeof *record);
        if (!bytes.empty()) std::memcpy(record, bytes.data(), bytes.size());
        return record;
    }
    record->m_nSampleRate = kTelephoneRates[in.ConsumeIntegralInRange<int>(0, 9)];
    const int edits = in.ConsumeIntegralInRange<int>(0, mode == 2 ? 3 : 12);
    for (int k = 0; k < edits && in.remaining_bytes() > 0; ++k) {
        switch (in.ConsumeIntegralInRange<int>(0, 16)) {
        case 0: {
            const int32_t near[] = {7999, 8001, 44101, 0, -8000, 192000, 12000};
            record->m_nSampleRate = in.ConsumeBool() ? near[in.ConsumeIntegralInRange<int>(0, 6)]
                                                     : in.ConsumeIntegral<int32_t>();
            break;
        }
        case 1: record->m_nBytePerINSample = in.ConsumeBool() ? 4 : in.ConsumeIntegralInRange<int16_t>(-1, 9); break;
        case 2: record->m_nMinToneDuration = in.ConsumeIntegralInRange<int16_t>(15, 1005); break;
        case 3: record->m_nMaxToneDuration = in.ConsumeIntegralInRange<int16_t>(-1, 5005); break;
        case 4: record->m_nMinPauseDuration = in.ConsumeIntegralInRange<int16_t>(0, 105); break;
        case 5: record->m_nMaxPauseDuration = in.ConsumeIntegralInRange<int16_t>(0, 5005); break;
        case 6: record->m_fMinToneLevel = ConsumeLevel(in, -95.0f, 5.0f); break;
        case 7: record->m_fMinBurstLevel = ConsumeLevel(in, -95.0f, 5.0f); break;
        case 8: record->m_fSilenceLevel = ConsumeLevel(in, -125.0f, 5.0f); break;
        case 9: record->m_fMaxTwist = ConsumeLevel(in, -25.0f, 5.0f); break;
        case 10: record->m_fReserved = ConsumeLevel(in, -25.0f, 5.0f); break;
        case 11: record->m_fGoodFreqDeviation = ConsumeLevel(in, 0.0f, 6.0f); break;
        case 12: record->m_fMaxFreqDeviation = ConsumeLevel(in, 0.0f, 6.0f); break;
        case 13: record->m_fValidBlockRatio = ConsumeLevel(in, -0.5f, 1.5f); break;
        case 14: record->m_fMajorityRatio = ConsumeLevel(in, -0.5f, 1.5f); break;
        case 15: record->m_fNoiseLevel = ConsumeLevel(in, -140.0f, 0.0f); break;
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
// pair; or mono input, channel 0 alone, one word a frame.
class PcmWriter {
public:
    PcmWriter(int width, int rate, bool mono = false)
        : m_nWidth(width == 4 ? 4 : 2), m_nRate(rate > 0 ? rate : 44100), m_nWords(mono ? 1 : 2)
    {
    }

    int Width() const { return m_nWidth; }

    int Rate() const { return m_nRate; }
    // Frames: pairs, or words of mono input.
    int32_t Pairs() const { return static_cast<int32_t>(m_Bytes.size() / FrameBytes()); }
    std::size_t FrameBytes() const { return static_cast<std::size_t>(m_nWords * m_nWidth); }
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }
    int32_t PairsFor(double ms) const { return static_cast<int32_t>(ms * 0.001 * m_nRate); }

    // One pair, each channel a value of full scale 1.0.
    void Pair(double ch0, double ch1)
    {
        Word(ch0);
        if (m_nWords == 2) Word(ch1);
    }

    void Silence(int32_t pairs)
    {
        m_Bytes.resize(m_Bytes.size() + static_cast<std::size_t>(pairs) * FrameBytes(), 0);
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
        const std::size_t whole = bytes.size() / FrameBytes() * FrameBytes();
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
    int m_nWords;
    std::vector<uint8_t> m_Bytes;
};

}  // namespace dtmf_fuzz

#endif
