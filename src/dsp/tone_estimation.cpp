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

namespace {
// One sample into the running sums: the in-phase part in (the delayed
// input) and the quadrature part q. Kept apart from the loops so that the
// single and the paired measurement do the very same operations.
template <typename S>
inline void AddSample(S& s, double q, double in)
{
    // The largest magnitude so far, NaNs passed over as fmax does; written
    // as selections, which compile to maxima rather than branches.
    const double magnitudeQ = std::fabs(q);
    const double magnitudeI = std::fabs(in);
    s.peak = magnitudeQ > s.peak ? magnitudeQ : s.peak;
    s.peak = magnitudeI > s.peak ? magnitudeI : s.peak;
    const double prevI = static_cast<double>(s.prevInPhase);
    const double prevQ = static_cast<double>(s.prevQuadrature);
    s.im += prevI * q - prevQ * in;
    s.re += prevQ * q + prevI * in;
    s.qq += q * q;
    s.ii += in * in;
    s.prevInPhase = static_cast<float>(in);
    s.prevQuadrature = static_cast<float>(q);
}
}  // namespace

bool cToneEstimation::CanMeasure(const float* input, int16_t count) const
{
    return m_History.IsAllocated() && input != nullptr && count >= 1 && m_pCoefficients != nullptr;
}

cToneEstimation::Sums cToneEstimation::StartSums() const
{
    Sums s;
    s.prevInPhase = m_fPrevInPhase;
    s.prevQuadrature = m_fPrevQuadrature;
    return s;
}

const double* cToneEstimation::Filter(const float* input, int n, double* quadrature)
{
    const double* const newest = m_History.Append(input, n);
    m_History.Sums(newest, n, quadrature);
    return newest - Delay();
}

int cToneEstimation::Processing(float* /*lowOut*/, float* /*highOut*/, const float* input,
                                int16_t count)
{
    if (!CanMeasure(input, count)) return 0;
    Sums sums = StartSums();
    double quadrature[kFirPassOutputs];
    for (int done = 0; done < count;) {
        const int n = std::min(kFirPassOutputs, count - done);
        const double* const inPhase = Filter(input + done, n, quadrature);
        for (int i = 0; i < n; ++i) AddSample(sums, quadrature[i], inPhase[i]);
        done += n;
    }
    Finish(sums, count);
    return 1;
}

bool cToneEstimation::ProcessingPair(cToneEstimation& first, const float* firstInput, cToneEstimation& second,
                                     const float* secondInput, int16_t count)
{
    if (&first == &second || !first.CanMeasure(firstInput, count) || !second.CanMeasure(secondInput, count)) {
        const bool measuredFirst = first.Processing(nullptr, nullptr, firstInput, count) != 0;
        const bool measuredSecond = second.Processing(nullptr, nullptr, secondInput, count) != 0;
        return measuredFirst && measuredSecond;
    }
    Sums a = first.StartSums();
    Sums b = second.StartSums();
    double qa[kFirPassOutputs];
    double qb[kFirPassOutputs];
    for (int done = 0; done < count;) {
        const int n = std::min(kFirPassOutputs, count - done);
        const double* const ia = first.Filter(firstInput + done, n, qa);
        const double* const ib = second.Filter(secondInput + done, n, qb);
        for (int i = 0; i < n; ++i) {
            AddSample(a, qa[i], ia[i]);
            AddSample(b, qb[i], ib[i]);
        }
        done += n;
    }
    first.Finish(a, count);
    second.Finish(b, count);
    return true;
}

void cToneEstimation::Finish(const Sums& sums, int16_t count)
{
    m_fPrevInPhase = sums.prevInPhase;
    m_fPrevQuadrature = sums.prevQuadrature;
    Advance(count);
    m_fPeakMagnitude = static_cast<float>(sums.peak);

    double energy = sums.qq + sums.ii;
    double im = sums.im;
    double re = sums.re;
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
    const double denominator = (sums.re == 0.0) ? static_cast<double>(kZeroRealSum) : sums.re;
    double frequency = std::atan(sums.im / denominator) * static_cast<double>(kInvTwoPi);
    if (frequency < 0.0) frequency += 0.5;
    m_fNormFrequency = static_cast<float>(frequency);
}

}  // namespace dtmf
