// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "decoder/telephone/tone_judge.h"

#include <algorithm>
#include <cmath>

#include "common/units.h"
#include "decoder/telephone/tuning.h"

namespace dtmf {

namespace {

bool IsGlide(const sToneSummary& tone, float least)
{
    // Both frequencies moving the same way by about the same fraction:
    // two harmonics of one gliding pitch, as in voiced speech. A key's two
    // oscillators hold still, or drift far more slowly.
    const float low = tone.lastLowDeviation - tone.firstLowDeviation;
    const float high = tone.lastHighDeviation - tone.firstHighDeviation;
    if (low * high <= 0.0f) return false;
    const float smaller = std::min(std::fabs(low), std::fabs(high));
    const float larger = std::max(std::fabs(low), std::fabs(high));
    return smaller >= least && std::fabs(low - high) <= tuning::kGlideAgreementRatio * larger;
}

bool IsKeyLike(const sToneSummary& tone, int64_t end, int64_t blockLength)
{
    if (tone.firstNamedEndFrame - tone.soundStartFrame > tuning::kStartLeadBlocks * blockLength) return false;
    if (tone.lastNamedEndFrame < end - tuning::kTailBlocks * blockLength) return false;
    if (tone.highDeviationRange[1] - tone.highDeviationRange[0] > tuning::kSteadyRangeFraction) return false;
    if (IsGlide(tone, tuning::kSteadyGlideFraction)) return false;
    return tone.shareSum >= tuning::kReverseTwistMinShare * static_cast<double>(tone.namedWindows);
}

}  // namespace

const char* ToneVerdictName(eToneVerdict verdict)
{
    switch (verdict) {
    case eToneVerdict::kAccepted: return "accepted";
    case eToneVerdict::kTooShort: return "too short";
    case eToneVerdict::kTooLong: return "too long";
    case eToneVerdict::kTooFewWindows: return "too few windows";
    case eToneVerdict::kRarelyNamed: return "rarely named";
    case eToneVerdict::kOtherKey: return "other key";
    case eToneVerdict::kGlide: return "glide";
    case eToneVerdict::kOffFrequency: return "off frequency";
    case eToneVerdict::kReverseTwistNotKeyLike: return "reverse twist, not key-like";
    case eToneVerdict::kStrongReverseTwistShort: return "strong reverse twist, short";
    }
    return "unknown";
}

eToneVerdict JudgeTone(const sToneSummary& tone, int64_t end, const cTelephoneSettings& s)
{
    const int64_t duration = end - tone.startFrame;
    const int64_t slack = static_cast<int64_t>(tuning::kWindowBlocks) * s.m_nBlockLength;
    if (duration < s.m_nMinToneSamples) return eToneVerdict::kTooShort;
    if (duration > s.m_nMaxToneSamples + slack) return eToneVerdict::kTooLong;
    if (tone.namedWindows < tuning::kMinNamedWindows) return eToneVerdict::kTooFewWindows;
    if (static_cast<float>(tone.namedWindows) < s.m_fValidRatio * static_cast<float>(tone.insideWindows))
        return eToneVerdict::kRarelyNamed;
    if (static_cast<float>(tone.otherKeyWindows) >
        s.m_fMajorityRatio * static_cast<float>(tone.namedWindows + tone.otherKeyWindows))
        return eToneVerdict::kOtherKey;
    if (IsGlide(tone, tuning::kGlideFraction)) return eToneVerdict::kGlide;
    if (tone.largestDeviation >= tuning::kOffFrequencyFraction &&
        tone.shareSum < tuning::kOffFrequencyMinShare * static_cast<double>(tone.namedWindows))
        return eToneVerdict::kOffFrequency;
    const float lowDb = AmplitudeToDb(tone.lowAmplitudeSum / tone.namedWindows);
    const float highDb = AmplitudeToDb(tone.highAmplitudeSum / tone.namedWindows);
    const float twistDb = highDb - lowDb;
    if (twistDb <= -tuning::kReverseTwistDb && !IsKeyLike(tone, end, s.m_nBlockLength))
        return eToneVerdict::kReverseTwistNotKeyLike;
    if (twistDb <= -tuning::kStrongReverseTwistDb &&
        duration * 1000 < tuning::kTwistedMinToneMs * static_cast<int64_t>(s.m_nSampleRate))
        return eToneVerdict::kStrongReverseTwistShort;
    return eToneVerdict::kAccepted;
}

}  // namespace dtmf
