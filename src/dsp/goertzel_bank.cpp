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

namespace {
struct sBlockEnd {
    double scale, mean;
    const double *cosine, *sine, *meanRe, *meanIm, *stepRe, *stepIm;
    double *s1, *s2, *phaseRe, *phaseIm;
    float *re, *im;
};

DTMF_ALWAYS_INLINE void EndBlockBody(const sBlockEnd& e)
{
    // Four bins to a vector (the compiler's own vector type: plain
    // element-wise arithmetic, the same bits in any instruction set).
    typedef double Quad __attribute__((vector_size(32)));
    typedef float FloatQuad __attribute__((vector_size(16)));
#define DTMF_LOAD(v, p) std::memcpy(&(v), (p), sizeof(Quad))
    const Quad zero = {0.0, 0.0, 0.0, 0.0};
    for (int b = 0; b < kGoertzelBins; b += 4) {
        Quad s1, s2, cosine, sine, meanRe, meanIm, pr, pi, stepRe, stepIm;
        DTMF_LOAD(s1, e.s1 + b);
        DTMF_LOAD(s2, e.s2 + b);
        DTMF_LOAD(cosine, e.cosine + b);
        DTMF_LOAD(sine, e.sine + b);
        DTMF_LOAD(meanRe, e.meanRe + b);
        DTMF_LOAD(meanIm, e.meanIm + b);
        DTMF_LOAD(pr, e.phaseRe + b);
        DTMF_LOAD(pi, e.phaseIm + b);
        DTMF_LOAD(stepRe, e.stepRe + b);
        DTMF_LOAD(stepIm, e.stepIm + b);
        // y = s1 - e^{-jw} s2, less the mean's share, turned to the
        // stream's reference.
        const Quad yr = s1 - cosine * s2 - e.mean * meanRe;
        const Quad yi = sine * s2 - e.mean * meanIm;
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
        std::memcpy(e.s1 + b, &zero, sizeof zero);
        std::memcpy(e.s2 + b, &zero, sizeof zero);
    }
#undef DTMF_LOAD
}

void EndBlockPortable(const sBlockEnd& e) { EndBlockBody(e); }
#if DTMF_AVX2_LOOPS
DTMF_TARGET_AVX2 void EndBlockAvx2(const sBlockEnd& e) { EndBlockBody(e); }
#endif
}  // namespace

void cGoertzelBank::EndBlock(double sum, float* re, float* im)
{
    const sBlockEnd e{2.0 / static_cast<double>(m_nBlockLength), sum / static_cast<double>(m_nBlockLength),
                      m_Cos, m_Sin, m_MeanRe, m_MeanIm, m_StepRe, m_StepIm, m_S1, m_S2, m_PhaseRe, m_PhaseIm, re, im};
#if DTMF_AVX2_LOOPS
    if (UseAvx2Loops())
        EndBlockAvx2(e);
    else
#endif
        EndBlockPortable(e);
    m_nFilled = 0;
}

}  // namespace dtmf
