// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// Peak envelope with hold and release: jumps to every new peak at once,
// holds it for a set number of samples after the signal has dropped, then
// decays exponentially towards the signal, and at the end of the release
// follows the signal's magnitude directly.
#ifndef DTMF_DSP_ENVELOPE_FOLLOWER_H
#define DTMF_DSP_ENVELOPE_FOLLOWER_H

#include <cmath>
#include <cstdint>

// Branch hints for the per-sample loops: the common path falls through,
// the rare one is laid out of the way.
#if defined(__GNUC__) || defined(__clang__)
#define DTMF_LIKELY(condition) __builtin_expect(!!(condition), 1)
#define DTMF_UNLIKELY(condition) __builtin_expect(!!(condition), 0)
#else
#define DTMF_LIKELY(condition) (condition)
#define DTMF_UNLIKELY(condition) (condition)
#endif

namespace dtmf {

class cEnvelopeFollower {
public:
    // 1 on success; 0 (nothing changed) when an argument is negative or not
    // a number, or a length does not fit a sample counter.
    int16_t Init(float sampleRate, float holdMs, float timeConstantMs, float releaseMs);
    // One sample; the follower works on its magnitude. Inline: it runs once
    // per sample of the burst detector's loop.
    void Update(float input)
    {
        const float x = std::fabs(input);
        // Most samples are held: a peak to follow, or the end of the hold, comes
        // now and then.
        if (DTMF_UNLIKELY(x >= m_fValue)) {  // attack, equality included
            m_fValue = x;
            m_nHoldCounter = m_nHoldSamples;
            return;
        }
        if (DTMF_LIKELY(m_nHoldCounter != 0)) {  // hold
            --m_nHoldCounter;
            m_nReleaseCounter = m_nReleaseSamples;
            return;
        }
        if (m_nReleaseCounter != 0) --m_nReleaseCounter;
        // The last release step lands on the input; from then on the
        // envelope follows the input's magnitude.
        const double k = (m_nReleaseCounter != 0) ? static_cast<double>(m_fCoefficient) : 1.0;
        const double value = static_cast<double>(m_fValue);
        m_fValue = static_cast<float>(value - k * (value - static_cast<double>(x)));
    }
    float Value() const { return m_fValue; }

    int32_t HoldSamples() const { return m_nHoldSamples; }
    int32_t ReleaseSamples() const { return m_nReleaseSamples; }
    float Coefficient() const { return m_fCoefficient; }
    int32_t HoldCounter() const { return m_nHoldCounter; }
    int32_t ReleaseCounter() const { return m_nReleaseCounter; }

private:
    float m_fValue = 0.0f;
    int32_t m_nHoldCounter = 0;
    int32_t m_nHoldSamples = 0;
    int32_t m_nReleaseCounter = 0;
    int32_t m_nReleaseSamples = 0;
    float m_fCoefficient = 0.0f;
};

}  // namespace dtmf

#endif
