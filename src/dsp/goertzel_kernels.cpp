// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "dsp/goertzel_kernels.h"

#include <cmath>
#include <cstdint>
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

bool IsZeroBlock(const float* x, int n)
{
    uint32_t bits = 0;
    for (int i = 0; i < n; ++i) {
        uint32_t v;
        std::memcpy(&v, x + i, sizeof v);
        bits |= v;
    }
    return bits == 0;
}

double BlockSumPortable(const float* x, int n)
{
    double lanes[4] = {0.0, 0.0, 0.0, 0.0};
    for (int i = 0; i < n; ++i) lanes[i & 3] += static_cast<double>(x[i]);
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}

void BlockPortable(sGoertzelTables& t, const float* x, int n, float* re, float* im)
{
    // A block of zeros leaves the resonators at rest, each value +0, and
    // its mean +0: those are set, not computed (the same bits).
    float first[2 * kGoertzelBins] = {}, second[2 * kGoertzelBins] = {};
    const bool silent = IsZeroBlock(x, n);
    if (!silent) ResonatePortable(t.coefficient, x, n, first, second);
    const double scale = t.scale;
    const double mean = silent ? 0.0 : BlockSumPortable(x, n) / static_cast<double>(n);
    for (int b = 0; b < kGoertzelBins; ++b) {
        const double a1 = first[b], a2 = first[kGoertzelBins + b];
        const double b1 = second[b], b2 = second[kGoertzelBins + b];
        const double cosine = t.cosine[b], sine = t.sine[b];
        const double pr = t.phaseRe[b], pi = t.phaseIm[b];
        // Each chain's y = s1 - e^{-jw} s2; the first half's turned to the
        // block's end and added to the second's; less the mean's share;
        // turned to the stream's reference.
        const double ar = a1 - cosine * a2, ai = sine * a2;
        const double yr = ar * t.shiftRe[b] - ai * t.shiftIm[b] + (b1 - cosine * b2) - mean * t.meanRe[b];
        const double yi = ar * t.shiftIm[b] + ai * t.shiftRe[b] + sine * b2 - mean * t.meanIm[b];
        re[b] = static_cast<float>(scale * (yr * pr - yi * pi));
        im[b] = static_cast<float>(scale * (yr * pi + yi * pr));
        // Next block's phase; renormalised so that rounding cannot make
        // the phasor grow or shrink over hours.
        const double nr = pr * t.stepRe[b] - pi * t.stepIm[b];
        const double ni = pr * t.stepIm[b] + pi * t.stepRe[b];
        const double fix = 1.5 - 0.5 * (nr * nr + ni * ni);
        t.phaseRe[b] = nr * fix;
        t.phaseIm[b] = ni * fix;
    }
}

}  // namespace goertzel_kernels

void GoertzelBlock(sGoertzelTables& t, const float* x, int n, float* re, float* im)
{
    // The one processor check of every kernel family, so that the tests'
    // switch to the portable kernels covers both.
    if (UseAvx512Kernels())
        goertzel_kernels::BlockAvx512(t, x, n, re, im);
    else if (UseAvx2FmaKernels())
        goertzel_kernels::BlockAvx2(t, x, n, re, im);
    else
        goertzel_kernels::BlockPortable(t, x, n, re, im);
}

}  // namespace dtmf
