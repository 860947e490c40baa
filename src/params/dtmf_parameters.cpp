// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "params/dtmf_parameters.h"

#include <cstring>

#include "params/host_constants.h"

namespace dtmf {

// Holds the tone tables and turns settings into a checked record with derived frequencies.
// Construction, SetDefaults and CopyFrom all bring settings in through CopySettableFields, which
// leaves the valid flag out, so a source record cannot pass its own flag on. Validate clears the
// flag first and sets it last, so a record that fails a check stays marked invalid.
const float g_fSymbolFreq[kSymbolCount][2] = {
    {941.0f, 1336.0f},  // 0
    {697.0f, 1209.0f},  // 1
    {697.0f, 1336.0f},  // 2
    {697.0f, 1477.0f},  // 3
    {770.0f, 1209.0f},  // 4
    {770.0f, 1336.0f},  // 5
    {770.0f, 1477.0f},  // 6
    {852.0f, 1209.0f},  // 7
    {852.0f, 1336.0f},  // 8
    {852.0f, 1477.0f},  // 9
    {697.0f, 1633.0f},  // A
    {770.0f, 1633.0f},  // B
    {852.0f, 1633.0f},  // C
    {941.0f, 1633.0f},  // D
    {941.0f, 1209.0f},  // *
    {941.0f, 1477.0f},  // #
};

const float g_fLowGroupFreq[4] = {697.0f, 770.0f, 852.0f, 941.0f};
const float g_fHighGroupFreq[4] = {1209.0f, 1336.0f, 1477.0f, 1633.0f};

// Row and column index the two group tables: row 3, column 0 gives code 14, whose pair in
// g_fSymbolFreq is 941 and 1209 Hz.
const int32_t g_nKeyMap[4][4] = {
    {1, 2, 3, 10},
    {4, 5, 6, 11},
    {7, 8, 9, 12},
    {14, 0, 15, 13},
};

namespace {
constexpr int kDecimation = 4;
constexpr int kFrequencyCount = kSymbolCount * 2;

bool IsValidWidth(int16_t bytes) { return bytes == 2 || bytes == 4; }
}  // namespace

cDTMFparameters::cDTMFparameters() : ::cDTMFparameters()
{
    SetDefaults();
}

void cDTMFparameters::SetDefaults()
{
    // The host header's helper holds the one list of defaults.
    ::cDTMFparameters defaults;
    DTMF_DefaultParameters(&defaults);
    CopySettableFields(defaults);
}

void cDTMFparameters::CopySettableFields(const ::cDTMFparameters& source)
{
    // Bytes 0..21 and 24..67: the settable fields, not the gap at 22.
    constexpr std::size_t kIntegersEnd = offsetof(::cDTMFparameters, m_nMaxPauseDuration) + 2;
    constexpr std::size_t kFloatsBegin = offsetof(::cDTMFparameters, m_fToneLevel);
    constexpr std::size_t kFloatsEnd = offsetof(::cDTMFparameters, m_bValid);
    auto* self = reinterpret_cast<unsigned char*>(static_cast<::cDTMFparameters*>(this));
    const auto* from = reinterpret_cast<const unsigned char*>(&source);
    std::memcpy(self, from, kIntegersEnd);
    std::memcpy(self + kFloatsBegin, from + kFloatsBegin, kFloatsEnd - kFloatsBegin);
}

int16_t cDTMFparameters::Validate(int16_t reset)
{
    // An early return leaves the derived fields as they were, perhaps from older settings, so they
    // count only while the flag is 1.
    m_bValid = 0;
    if (reset != 0) SetDefaults();

    if (m_nSampleRate != 44100 && m_nSampleRate != 48000) return 0;
    if (!IsValidWidth(m_nBytePerINSample)) return 0;
    if (!IsValidWidth(m_nBytePerOUTSample)) return 0;
    // Equal minimum and maximum pass; the chain also keeps both within the outer bounds.
    if (!(kMinToneMs <= m_nMinToneDuration && m_nMinToneDuration <= m_nMaxToneDuration &&
          m_nMaxToneDuration <= kMaxDurationMs))
        return 0;
    if (!(kStandardMinPauseMs <= m_nMinPauseDuration && m_nMinPauseDuration <= m_nMaxPauseDuration &&
          m_nMaxPauseDuration <= kMaxDurationMs))
        return 0;

    m_nDecimation = kDecimation;
    if (m_nSampleRate % kDecimation != 0) return 0;
    // 44100 gives 11025 and 48000 gives 12000, so the quotient fits 16 bits although the full rate
    // does not.
    m_nDecimatedSampleRate = static_cast<int16_t>(m_nSampleRate / kDecimation);

    const float* freq = &g_fSymbolFreq[0][0];
    for (int k = 0; k < kFrequencyCount; ++k) {
        // Cycles per sample, divided in double and rounded once. k runs through the pairs flat: k
        // = 3 is the high tone of code 1, 1209 Hz, which at 48000 gives about 0.0252 here and
        // 0.1008 at the decimated rate.
        m_NormFreq[k] = static_cast<float>(static_cast<double>(freq[k]) / m_nSampleRate);
        m_NormFreqDecimated[k] =
            static_cast<float>(static_cast<double>(freq[k]) / m_nDecimatedSampleRate);
    }
    m_bValid = 1;
    return 1;
}

int cDTMFparameters::CopyFrom(const ::cDTMFparameters* source)
{
    // A null source still reaches Validate, which then checks the current settings again.
    if (source != nullptr) CopySettableFields(*source);
    return Validate(0);
}

}  // namespace dtmf
