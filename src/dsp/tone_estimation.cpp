// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "dsp/tone_estimation.h"

#include <algorithm>
#include <cmath>

#include "dsp/fir_kernels.h"

namespace dtmf {

namespace {
constexpr float kInvTwoPi = 0.15915494f;  // 1 / (2 pi) in single precision
// Stands in for a real sum of exactly zero so the quotient stays finite.
constexpr float kZeroRealSum = 1e-05f;
}  // namespace

int cToneEstimation::Init(int16_t taps, const float* coefficients, int16_t blockLength)
{
    // A rejected call leaves a working estimator as it was, results included.
    if (taps < 1 || coefficients == nullptr) return 0;
    m_fPrevQuadrature = 0.0f;
    m_fPrevInPhase = 0.0f;
    const int result = cFirComplementary::Init(taps, coefficients, blockLength);
    m_fInvBlockLength =
        m_nBlockLength > 1 ? static_cast<float>(1.0 / static_cast<double>(m_nBlockLength)) : 1.0f;
    m_fAmplitude = m_fPeakMagnitude = m_fNormFrequency = m_fCrossIm = m_fCrossRe = 0.0f;  // no results yet
    m_fInvTwoPi = kInvTwoPi;
    return result;
}

int cToneEstimation::Processing(float* /*lowOut*/, float* /*highOut*/, const float* input,
                                int16_t count)
{
    if (!m_History.IsAllocated() || input == nullptr || count < 1 || m_pCoefficients == nullptr) return 0;
    double sumIm = 0.0;
    double sumRe = 0.0;
    double sumQQ = 0.0;
    double sumII = 0.0;
    double peak = 0.0;
    float prevInPhase = m_fPrevInPhase;
    float prevQuadrature = m_fPrevQuadrature;
    const int delay = Delay();
    double quadrature[kFirPassOutputs];
    for (int done = 0; done < count;) {
        const int n = std::min(kFirPassOutputs, count - done);
        const double* const newest = m_History.Append(input + done, n);
        m_History.Sums(newest, n, quadrature);
        for (int i = 0; i < n; ++i) {
            const double q = quadrature[i];
            const double in = newest[i - delay];
            // The largest magnitude so far, NaNs passed over as fmax does.
            const double magnitudeQ = std::fabs(q);
            const double magnitudeI = std::fabs(in);
            if (magnitudeQ > peak) peak = magnitudeQ;
            if (magnitudeI > peak) peak = magnitudeI;
            const double prevI = static_cast<double>(prevInPhase);
            const double prevQ = static_cast<double>(prevQuadrature);
            sumIm += prevI * q - prevQ * in;
            sumRe += prevQ * q + prevI * in;
            sumQQ += q * q;
            sumII += in * in;
            prevInPhase = static_cast<float>(in);
            prevQuadrature = static_cast<float>(q);
        }
        done += n;
    }
    m_fPrevInPhase = prevInPhase;
    m_fPrevQuadrature = prevQuadrature;
    Advance(count);
    m_fPeakMagnitude = static_cast<float>(peak);

    double energy = sumQQ + sumII;
    double im = sumIm;
    double re = sumRe;
    if (count == m_nBlockLength) {
        const double inv = static_cast<double>(m_fInvBlockLength);
        energy *= inv;
        im *= inv;
        re *= inv;
    } else {
        energy /= count;
        im /= count;
        re /= count;
    }
    m_fAmplitude = static_cast<float>(energy);  // still squared here
    m_fCrossIm = static_cast<float>(im);
    m_fCrossRe = static_cast<float>(re);
    m_fAmplitude = static_cast<float>(std::sqrt(static_cast<double>(m_fAmplitude)));

    // The one-argument arc tangent gives the phase advance modulo pi; a
    // negative result is an advance between a quarter and a half turn.
    const double denominator = (sumRe == 0.0) ? static_cast<double>(kZeroRealSum) : sumRe;
    double frequency = std::atan(sumIm / denominator) * static_cast<double>(kInvTwoPi);
    if (frequency < 0.0) frequency += 0.5;
    m_fNormFrequency = static_cast<float>(frequency);
    return 1;
}

}  // namespace dtmf
