// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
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
        m_Tables.cosine[b] = std::cos(w);
        m_Tables.sine[b] = std::sin(w);
        // Single precision: the resonators run in it (a block is short
        // enough for its rounding to stay some 85 dB down).
        m_Tables.coefficient[b] = static_cast<float>(2.0 * m_Tables.cosine[b]);
        const int32_t firstHalf = blockLength / 2;  // the first chain's share, as the kernels split
        const double later = static_cast<double>(blockLength - firstHalf);
        m_Tables.shiftRe[b] = std::cos(w * later);
        m_Tables.shiftIm[b] = std::sin(w * later);
        // sum_{n<N} e^{-jwn} = e^{-jw(N-1)/2} sin(wN/2) / sin(w/2); the
        // resonator's output is that sum times e^{jw(N-1)}.
        const double gain = std::sin(w * n / 2.0) / std::sin(w / 2.0);
        m_Tables.meanRe[b] = gain * std::cos(w * (n - 1.0) / 2.0);
        m_Tables.meanIm[b] = gain * std::sin(w * (n - 1.0) / 2.0);
        m_Tables.stepRe[b] = std::cos(w * n);
        m_Tables.stepIm[b] = -std::sin(w * n);
    }
    m_nBlockLength = blockLength;
    m_Tables.scale = 2.0 / n;
    Reset();
    return 1;
}

void cGoertzelBank::Reset()
{
    const double n = static_cast<double>(m_nBlockLength);
    for (int b = 0; b < kGoertzelBins; ++b) {
        // The first block starts at sample 0: e^{-jw(N-1)}.
        const double w = std::atan2(m_Tables.sine[b], m_Tables.cosine[b]);
        m_Tables.phaseRe[b] = std::cos(w * (n - 1.0));
        m_Tables.phaseIm[b] = -std::sin(w * (n - 1.0));
    }
}

void cGoertzelBank::Block(const float* x, float* re, float* im) { GoertzelBlock(m_Tables, x, m_nBlockLength, re, im); }

}  // namespace dtmf
