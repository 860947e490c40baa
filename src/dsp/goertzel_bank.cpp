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

namespace {
struct sBlockEnd {
    double scale, mean;
    const double *cosine, *sine, *meanRe, *meanIm, *stepRe, *stepIm;
    double *s1, *s2, *phaseRe, *phaseIm;
    float *re, *im;
};

DTMF_ALWAYS_INLINE void EndBlockBody(const sBlockEnd& in)
{
    // The arrays are distinct; said so, the loop becomes vector code.
    struct {
        double scale, mean;
        const double *__restrict cosine, *__restrict sine, *__restrict meanRe, *__restrict meanIm,
            *__restrict stepRe, *__restrict stepIm;
        double *__restrict s1, *__restrict s2, *__restrict phaseRe, *__restrict phaseIm;
        float *__restrict re, *__restrict im;
    } e{in.scale, in.mean, in.cosine, in.sine, in.meanRe, in.meanIm, in.stepRe, in.stepIm,
        in.s1, in.s2, in.phaseRe, in.phaseIm, in.re, in.im};
    for (int b = 0; b < kGoertzelBins; ++b) {
        // y = s1 - e^{-jw} s2, less the mean's share, turned to the
        // stream's reference.
        const double yr = e.s1[b] - e.cosine[b] * e.s2[b] - e.mean * e.meanRe[b];
        const double yi = e.sine[b] * e.s2[b] - e.mean * e.meanIm[b];
        const double pr = e.phaseRe[b];
        const double pi = e.phaseIm[b];
        e.re[b] = static_cast<float>(e.scale * (yr * pr - yi * pi));
        e.im[b] = static_cast<float>(e.scale * (yr * pi + yi * pr));
        // Next block's phase; renormalised so that rounding cannot make
        // the phasor grow or shrink over hours.
        const double nr = pr * e.stepRe[b] - pi * e.stepIm[b];
        const double ni = pr * e.stepIm[b] + pi * e.stepRe[b];
        const double fix = 1.5 - 0.5 * (nr * nr + ni * ni);
        e.phaseRe[b] = nr * fix;
        e.phaseIm[b] = ni * fix;
        e.s1[b] = 0.0;
        e.s2[b] = 0.0;
    }
}

void EndBlockPortable(const sBlockEnd& e) { EndBlockBody(e); }
#if DTMF_AVX2_LOOPS
DTMF_TARGET_AVX2 void EndBlockAvx2(const sBlockEnd& e) { EndBlockBody(e); }
#endif
}  // namespace

void cGoertzelBank::EndBlock(double blockSum, float* re, float* im)
{
    const sBlockEnd e{2.0 / static_cast<double>(m_nBlockLength), blockSum / static_cast<double>(m_nBlockLength),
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
