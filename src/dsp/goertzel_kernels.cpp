// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "dsp/goertzel_kernels.h"

#include <cmath>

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

}  // namespace goertzel_kernels

bool UseAvx2Loops() { return UseAvx2FmaKernels(); }

void GoertzelResonate(const float* coefficients, const float* x, int n, float* first, float* second)
{
    // The one processor check of every kernel family, so that the tests'
    // switch to the portable kernels covers both.
    if (UseAvx2FmaKernels())
        goertzel_kernels::ResonateAvx2(coefficients, x, n, first, second);
    else
        goertzel_kernels::ResonatePortable(coefficients, x, n, first, second);
}

}  // namespace dtmf
