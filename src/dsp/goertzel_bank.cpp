#include "dsp/goertzel_bank.h"

#include <cmath>

namespace dtmf {

namespace {
constexpr double kTwoPi = 6.283185307179586;
}

int cGoertzelBank::Init(const double* frequencies, int32_t blockLength)
{
    m_nBlockLength = 0;
    if (frequencies == nullptr || blockLength < 2) return 0;
    for (int b = 0; b < kGoertzelBins; ++b)
        if (!(frequencies[b] > 0.0 && frequencies[b] < 0.5)) return 0;
    const double n = static_cast<double>(blockLength);
    for (int b = 0; b < kGoertzelBins; ++b) {
        const double w = kTwoPi * frequencies[b];
        m_Cos[b] = std::cos(w);
        m_Sin[b] = std::sin(w);
        m_Coefficient[b] = 2.0 * m_Cos[b];
        // sum_{n<N} e^{-jwn} = e^{-jw(N-1)/2} sin(wN/2) / sin(w/2); the
        // resonator's output is that sum times e^{jw(N-1)}.
        const double gain = std::sin(w * n / 2.0) / std::sin(w / 2.0);
        m_MeanRe[b] = gain * std::cos(w * (n - 1.0) / 2.0);
        m_MeanIm[b] = gain * std::sin(w * (n - 1.0) / 2.0);
        m_StepRe[b] = std::cos(w * n);
        m_StepIm[b] = -std::sin(w * n);
    }
    m_nBlockLength = blockLength;
    Reset();
    return 1;
}

void cGoertzelBank::Reset()
{
    m_nFilled = 0;
    const double n = static_cast<double>(m_nBlockLength);
    for (int b = 0; b < kGoertzelBins; ++b) {
        m_S1[b] = 0.0;
        m_S2[b] = 0.0;
        // The first block starts at sample 0: e^{-jw(N-1)}.
        const double w = std::atan2(m_Sin[b], m_Cos[b]);
        m_PhaseRe[b] = std::cos(w * (n - 1.0));
        m_PhaseIm[b] = -std::sin(w * (n - 1.0));
    }
}

void cGoertzelBank::Run(const double* x, int32_t n)
{
    GoertzelResonate(m_Coefficient, m_S1, m_S2, x, n);
    m_nFilled += n;
}

DTMF_VECTOR_CLONES void cGoertzelBank::EndBlock(double blockSum, float* re, float* im)
{
    const double scale = 2.0 / static_cast<double>(m_nBlockLength);
    const double mean = blockSum / static_cast<double>(m_nBlockLength);
    for (int b = 0; b < kGoertzelBins; ++b) {
        // y = s1 - e^{-jw} s2, less the mean's share, turned to the
        // stream's reference.
        const double yr = m_S1[b] - m_Cos[b] * m_S2[b] - mean * m_MeanRe[b];
        const double yi = m_Sin[b] * m_S2[b] - mean * m_MeanIm[b];
        const double pr = m_PhaseRe[b];
        const double pi = m_PhaseIm[b];
        re[b] = static_cast<float>(scale * (yr * pr - yi * pi));
        im[b] = static_cast<float>(scale * (yr * pi + yi * pr));
        // Next block's phase; renormalised so that rounding cannot make
        // the phasor grow or shrink over hours.
        double nr = pr * m_StepRe[b] - pi * m_StepIm[b];
        double ni = pr * m_StepIm[b] + pi * m_StepRe[b];
        const double fix = 1.5 - 0.5 * (nr * nr + ni * ni);
        m_PhaseRe[b] = nr * fix;
        m_PhaseIm[b] = ni * fix;
        m_S1[b] = 0.0;
        m_S2[b] = 0.0;
    }
    m_nFilled = 0;
}

}  // namespace dtmf
