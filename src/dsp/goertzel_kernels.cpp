// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "dsp/goertzel_kernels.h"

#include <cmath>
#include <cstring>

#include "dsp/cpu_features.h"

namespace dtmf {

namespace goertzel_kernels {

void ResonatePortable(const float* coefficients, const float* x, int n, float* first, float* second)
{
    const int half = n / 2;
    float a1[kGoertzelBins] = {}, a2[kGoertzelBins] = {}, b1[kGoertzelBins] = {}, b2[kGoertzelBins] = {};
    const auto step = [coefficients](float* s1, float* s2, float v) {
        for (int b = 0; b < kGoertzelBins; ++b) {
            const float s0 = std::fma(coefficients[b], s1[b], v - s2[b]);
            s2[b] = s1[b];
            s1[b] = s0;
        }
    };
    for (int i = 0; i < half; ++i) {
        step(a1, a2, x[i]);
        step(b1, b2, x[half + i]);
    }
    if (n - half > half) step(b1, b2, x[n - 1]);
    for (int b = 0; b < kGoertzelBins; ++b) {
        first[b] = a1[b];
        first[kGoertzelBins + b] = a2[b];
        second[b] = b1[b];
        second[kGoertzelBins + b] = b2[b];
    }
}

double BlockSumPortable(const float* x, int n)
{
    double lanes[4] = {0.0, 0.0, 0.0, 0.0};
    for (int i = 0; i < n; ++i) lanes[i & 3] += static_cast<double>(x[i]);
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}

void BlockPortable(const sGoertzelTables& t, const float* x, int n, float* re, float* im)
{
    float first[2 * kGoertzelBins], second[2 * kGoertzelBins];
    ResonatePortable(t.coefficient, x, n, first, second);
    const double scale = t.scale;
    const double mean = BlockSumPortable(x, n) / static_cast<double>(n);
    // Four bins to a vector (the compiler's own vector type: plain
    // element-wise arithmetic, the same bits in any instruction set).
    typedef double Quad __attribute__((vector_size(32)));
#define DTMF_LOAD(v, p) std::memcpy(&(v), (p), sizeof(Quad))
    for (int b = 0; b < kGoertzelBins; b += 4) {
        Quad cosine, sine, shiftRe, shiftIm, meanRe, meanIm, pr, pi, stepRe, stepIm, a1, a2, b1, b2;
        DTMF_LOAD(cosine, t.cosine + b);
        DTMF_LOAD(sine, t.sine + b);
        DTMF_LOAD(shiftRe, t.shiftRe + b);
        DTMF_LOAD(shiftIm, t.shiftIm + b);
        DTMF_LOAD(meanRe, t.meanRe + b);
        DTMF_LOAD(meanIm, t.meanIm + b);
        DTMF_LOAD(pr, t.phaseRe + b);
        DTMF_LOAD(pi, t.phaseIm + b);
        DTMF_LOAD(stepRe, t.stepRe + b);
        DTMF_LOAD(stepIm, t.stepIm + b);
        for (int k = 0; k < 4; ++k) {
            a1[k] = first[b + k];
            a2[k] = first[kGoertzelBins + b + k];
            b1[k] = second[b + k];
            b2[k] = second[kGoertzelBins + b + k];
        }
        // Each chain's y = s1 - e^{-jw} s2; the first half's turned to the
        // block's end and added to the second's; less the mean's share;
        // turned to the stream's reference.
        const Quad ar = a1 - cosine * a2, ai = sine * a2;
        const Quad yr = ar * shiftRe - ai * shiftIm + (b1 - cosine * b2) - mean * meanRe;
        const Quad yi = ar * shiftIm + ai * shiftRe + sine * b2 - mean * meanIm;
        const Quad outRe = scale * (yr * pr - yi * pi), outIm = scale * (yr * pi + yi * pr);
        for (int k = 0; k < 4; ++k) {
            re[b + k] = static_cast<float>(outRe[k]);
            im[b + k] = static_cast<float>(outIm[k]);
        }
        // Next block's phase; renormalised so that rounding cannot make
        // the phasor grow or shrink over hours.
        const Quad nr = pr * stepRe - pi * stepIm;
        const Quad ni = pr * stepIm + pi * stepRe;
        const Quad fix = 1.5 - 0.5 * (nr * nr + ni * ni);
        const Quad nextRe = nr * fix, nextIm = ni * fix;
        std::memcpy(t.phaseRe + b, &nextRe, sizeof nextRe);
        std::memcpy(t.phaseIm + b, &nextIm, sizeof nextIm);
    }
#undef DTMF_LOAD
}

}  // namespace goertzel_kernels

bool UseAvx2Loops() { return UseAvx2FmaKernels(); }

void GoertzelBlock(const sGoertzelTables& t, const float* x, int n, float* re, float* im)
{
    // The one processor check of every kernel family, so that the tests'
    // switch to the portable kernels covers both.
    if (UseAvx2FmaKernels())
        goertzel_kernels::BlockAvx2(t, x, n, re, im);
    else
        goertzel_kernels::BlockPortable(t, x, n, re, im);
}

}  // namespace dtmf
