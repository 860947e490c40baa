// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "dsp/goertzel_bank.h"

#include <cmath>
#include <cstring>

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
        // Single precision: the resonators run in it (a block is short
        // enough for its rounding to stay some 85 dB down).
        m_Coefficient[b] = static_cast<float>(2.0 * m_Cos[b]);
        const int32_t firstHalf = blockLength / 2;  // the first chain's share, as the kernels split
        const double later = static_cast<double>(blockLength - firstHalf);
        m_ShiftRe[b] = std::cos(w * later);
        m_ShiftIm[b] = std::sin(w * later);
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
    const double n = static_cast<double>(m_nBlockLength);
    for (int b = 0; b < kGoertzelBins; ++b) {
        // The first block starts at sample 0: e^{-jw(N-1)}.
        const double w = std::atan2(m_Sin[b], m_Cos[b]);
        m_PhaseRe[b] = std::cos(w * (n - 1.0));
        m_PhaseIm[b] = -std::sin(w * (n - 1.0));
    }
}

namespace {
struct sBlockEnd {
    double scale, mean;
    const float *first, *second;  // each chain's s1 (bins 0..15) and s2 (16..31)
    const double *cosine, *sine, *shiftRe, *shiftIm, *meanRe, *meanIm, *stepRe, *stepIm;
    double *phaseRe, *phaseIm;
    float *re, *im;
};

DTMF_ALWAYS_INLINE void EndBlockBody(const sBlockEnd& e)
{
    // Four bins to a vector (the compiler's own vector type: plain
    // element-wise arithmetic, the same bits in any instruction set).
    typedef double Quad __attribute__((vector_size(32)));
    typedef float FloatQuad __attribute__((vector_size(16)));
#define DTMF_LOAD(v, p) std::memcpy(&(v), (p), sizeof(Quad))
    for (int b = 0; b < kGoertzelBins; b += 4) {
        Quad cosine, sine, shiftRe, shiftIm, meanRe, meanIm, pr, pi, stepRe, stepIm;
        DTMF_LOAD(cosine, e.cosine + b);
        DTMF_LOAD(sine, e.sine + b);
        DTMF_LOAD(shiftRe, e.shiftRe + b);
        DTMF_LOAD(shiftIm, e.shiftIm + b);
        DTMF_LOAD(meanRe, e.meanRe + b);
        DTMF_LOAD(meanIm, e.meanIm + b);
        DTMF_LOAD(pr, e.phaseRe + b);
        DTMF_LOAD(pi, e.phaseIm + b);
        DTMF_LOAD(stepRe, e.stepRe + b);
        DTMF_LOAD(stepIm, e.stepIm + b);
        FloatQuad fa1, fa2, fb1, fb2;
        std::memcpy(&fa1, e.first + b, sizeof fa1);
        std::memcpy(&fa2, e.first + kGoertzelBins + b, sizeof fa2);
        std::memcpy(&fb1, e.second + b, sizeof fb1);
        std::memcpy(&fb2, e.second + kGoertzelBins + b, sizeof fb2);
        const Quad a1 = __builtin_convertvector(fa1, Quad), a2 = __builtin_convertvector(fa2, Quad);
        const Quad b1 = __builtin_convertvector(fb1, Quad), b2 = __builtin_convertvector(fb2, Quad);
        // Each chain's y = s1 - e^{-jw} s2; the first half's turned to the
        // block's end and added to the second's; less the mean's share;
        // turned to the stream's reference.
        const Quad ar = a1 - cosine * a2, ai = sine * a2;
        const Quad yr = ar * shiftRe - ai * shiftIm + (b1 - cosine * b2) - e.mean * meanRe;
        const Quad yi = ar * shiftIm + ai * shiftRe + sine * b2 - e.mean * meanIm;
        const FloatQuad re = __builtin_convertvector(e.scale * (yr * pr - yi * pi), FloatQuad);
        const FloatQuad im = __builtin_convertvector(e.scale * (yr * pi + yi * pr), FloatQuad);
        std::memcpy(e.re + b, &re, sizeof re);
        std::memcpy(e.im + b, &im, sizeof im);
        // Next block's phase; renormalised so that rounding cannot make
        // the phasor grow or shrink over hours.
        const Quad nr = pr * stepRe - pi * stepIm;
        const Quad ni = pr * stepIm + pi * stepRe;
        const Quad fix = 1.5 - 0.5 * (nr * nr + ni * ni);
        const Quad nextRe = nr * fix, nextIm = ni * fix;
        std::memcpy(e.phaseRe + b, &nextRe, sizeof nextRe);
        std::memcpy(e.phaseIm + b, &nextIm, sizeof nextIm);
    }
#undef DTMF_LOAD
}

void EndBlockPortable(const sBlockEnd& e) { EndBlockBody(e); }
#if DTMF_AVX2_LOOPS
DTMF_TARGET_AVX2 void EndBlockAvx2(const sBlockEnd& e) { EndBlockBody(e); }
#endif
}  // namespace

void cGoertzelBank::Block(const float* x, double sum, float* re, float* im)
{
    float first[2 * kGoertzelBins], second[2 * kGoertzelBins];
    GoertzelResonate(m_Coefficient, x, m_nBlockLength, first, second);
    const sBlockEnd e{2.0 / static_cast<double>(m_nBlockLength), sum / static_cast<double>(m_nBlockLength),
                      first, second, m_Cos, m_Sin, m_ShiftRe, m_ShiftIm, m_MeanRe, m_MeanIm, m_StepRe, m_StepIm,
                      m_PhaseRe, m_PhaseIm, re, im};
#if DTMF_AVX2_LOOPS
    if (UseAvx2Loops())
        EndBlockAvx2(e);
    else
#endif
        EndBlockPortable(e);
}

}  // namespace dtmf
