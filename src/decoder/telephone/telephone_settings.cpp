// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "decoder/telephone/telephone_settings.h"

#include <cmath>
#include <limits>

#include "common/units.h"
#include "decoder/telephone/tuning.h"
#include "params/host_constants.h"

namespace dtmf {

namespace {
constexpr int32_t kRates[] = {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000, 88200, 96000};
constexpr int32_t kBlocksPerSecond = tuning::kBlocksPerSecond;

// The bounds live with the record's other facts, which the tool reads too.
constexpr int kMaxToneMsLimit = kTelephoneMaxMinToneMs, kToneMsCeiling = kMaxDurationMs;
constexpr int kMinGapMs = kTelephoneMinPauseMs, kMaxGapMs = kTelephoneMaxMinPauseMs;
constexpr float kLowestLevelDb = kTelephoneLowestLevelDb, kLowestSilenceDb = kTelephoneLowestSilenceDb;
constexpr float kWidestTwistDb = kTelephoneWidestTwistDb;
constexpr float kNarrowestDeviationPercent = kTelephoneNarrowestDeviationPercent;
constexpr float kWidestDeviationPercent = kTelephoneWidestDeviationPercent;

// Both ends are allowed. NaN fails both comparisons, so a field checked here cannot carry one into
// the derived values.
bool Within(float value, float low, float high) { return value >= low && value <= high; }

}  // namespace

bool cTelephoneSettings::IsSupportedRate(int32_t rate)
{
    for (int32_t r : kRates)
        if (r == rate) return true;
    return false;
}

// The checks all come before the first assignment, so a refused record leaves the earlier settings
// as they were.
int cTelephoneSettings::FromRecord(const ::cDTMFparameters* record)
{
    ::cDTMFparameters own;
    DTMF_TelephoneParameters(&own);
    const ::cDTMFparameters& p = record != nullptr ? *record : own;

    if (!IsSupportedRate(p.m_nSampleRate)) return 0;
    if (p.m_nBytePerINSample != 2 && p.m_nBytePerINSample != 4) return 0;
    // A longest tone of 0 sets no limit.
    const bool unlimited = p.m_nMaxToneDuration == 0;
    // Equal shortest and longest tones are accepted; without a longest tone, just the shortest
    // one's own range is checked.
    if (!(kMinToneMs <= p.m_nMinToneDuration && p.m_nMinToneDuration <= kMaxToneMsLimit &&
          (unlimited || (p.m_nMinToneDuration <= p.m_nMaxToneDuration && p.m_nMaxToneDuration <= kToneMsCeiling))))
        return 0;
    if (!(kMinGapMs <= p.m_nMinPauseDuration && p.m_nMinPauseDuration <= kMaxGapMs &&
          p.m_nMinPauseDuration <= p.m_nMaxPauseDuration && p.m_nMaxPauseDuration <= kToneMsCeiling))
        return 0;
    if (!Within(p.m_fMinToneLevel, kLowestLevelDb, 0.0f)) return 0;
    if (!Within(p.m_fMinBurstLevel, kLowestLevelDb, 0.0f)) return 0;
    if (!Within(p.m_fSilenceLevel, kLowestSilenceDb, p.m_fMinToneLevel)) return 0;
    // Neither twist limit may be above 0 dB, so the ratios derived below satisfy lowest <= 1 <=
    // highest and two tones of equal level are within them.
    if (!Within(p.m_fMaxTwist, kWidestTwistDb, 0.0f)) return 0;
    if (!Within(p.m_fReserved, kWidestTwistDb, 0.0f)) return 0;
    // With the next check this keeps the order narrowest <= start <= keep <= widest; equal start
    // and keep deviations are accepted.
    if (!Within(p.m_fGoodFreqDeviation, kNarrowestDeviationPercent, p.m_fMaxFreqDeviation)) return 0;
    if (!Within(p.m_fMaxFreqDeviation, p.m_fGoodFreqDeviation, kWidestDeviationPercent)) return 0;
    if (!Within(p.m_fValidBlockRatio, 0.0f, 1.0f)) return 0;
    if (!Within(p.m_fMajorityRatio, 0.0f, 1.0f)) return 0;
    if (std::isnan(p.m_fNoiseLevel)) return 0;

    m_nSampleRate = p.m_nSampleRate;
    m_nBytesPerSample = p.m_nBytePerINSample;
    // Rounding makes the block's real length depend on the rate: 2.5 ms at 11025 Hz is 27.56
    // samples, so a block has 28 and lasts 2.54 ms. Times must therefore come from
    // m_fBlockSeconds, not from the nominal length.
    m_nBlockLength = static_cast<int32_t>(std::lround(static_cast<double>(m_nSampleRate) / kBlocksPerSecond));
    m_fBlockSeconds = static_cast<double>(m_nBlockLength) / static_cast<double>(m_nSampleRate);
    const double perMs = static_cast<double>(m_nSampleRate) / 1000.0;
    m_nMinToneSamples = static_cast<int64_t>(p.m_nMinToneDuration * perMs);
    // Half the largest value leaves room to add a frame position or a slack without overflow.
    m_nMaxToneSamples = unlimited ? std::numeric_limits<int64_t>::max() / 2
                                  : static_cast<int64_t>(p.m_nMaxToneDuration * perMs);
    // Kept with its fraction, unlike the tone limits, because a break is measured in weighted,
    // fractional samples: 45 ms at 11025 Hz stays 496.125.
    m_fMinGapSamples = p.m_nMinPauseDuration * perMs;
    m_fMinToneAmplitude = DbToLinear(p.m_fMinToneLevel);
    m_fMinPairPower = static_cast<float>(DbToPower(p.m_fMinBurstLevel));
    m_fSilenceAmplitude = DbToLinear(p.m_fSilenceLevel);
    m_fMinHighOverLow = DbToLinear(p.m_fMaxTwist);
    // The record gives this limit as a negative number of dB too; the sign is turned to get a
    // ratio of at least 1.
    m_fMaxHighOverLow = DbToLinear(-p.m_fReserved);
    m_fStartDeviation = p.m_fGoodFreqDeviation / 100.0f;
    m_fKeepDeviation = p.m_fMaxFreqDeviation / 100.0f;
    m_fValidRatio = p.m_fValidBlockRatio;
    m_fMajorityRatio = p.m_fMajorityRatio;
    m_fNoiseLevel = p.m_fNoiseLevel;
    return 1;
}

}  // namespace dtmf
