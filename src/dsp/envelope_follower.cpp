// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "dsp/envelope_follower.h"

#include <cmath>
#include <limits>

#include "common/units.h"

namespace dtmf {

namespace {

// A length that would not fit the int32 counters (or is not a number) is
// refused instead of being converted out of range.
bool FitsSampleCounter(float ms, float rate)
{
    const double samples =
        static_cast<double>(ms) * static_cast<double>(kMilli) * static_cast<double>(rate);
    return samples >= 0.0 &&
           samples < static_cast<double>(std::numeric_limits<int32_t>::max()) + 1.0;
}

}  // namespace

int16_t cEnvelopeFollower::Init(float sampleRate, float holdMs, float timeConstantMs,
                                float releaseMs)
{
    // "!(x >= 0)" also refuses NaN.
    if (!(sampleRate >= 0.0f) || !(holdMs >= 0.0f) || !(timeConstantMs >= 0.0f) ||
        !(releaseMs >= 0.0f))
        return 0;
    if (!FitsSampleCounter(holdMs, sampleRate) || !FitsSampleCounter(releaseMs, sampleRate))
        return 0;
    m_nHoldSamples = ScaledMsToSamples(holdMs, sampleRate);
    m_nReleaseSamples = ScaledMsToSamples(releaseMs, sampleRate);
    if (timeConstantMs == 0.0f) {
        m_fCoefficient = 1.0f;
    } else {
        const double timeConstantSamples = MsToSampleSpan(timeConstantMs, sampleRate);
        m_fCoefficient = static_cast<float>(1.0 - std::exp(-1.0 / timeConstantSamples));
    }
    m_fValue = 0.0f;
    m_nHoldCounter = m_nHoldSamples;
    m_nReleaseCounter = m_nReleaseSamples;
    return 1;
}

}  // namespace dtmf
