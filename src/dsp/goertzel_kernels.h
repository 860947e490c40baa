// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The inner loop of the Goertzel bank: a second-order resonator per bin,
// run over a block of samples. The portable loop and the AVX2 loop give the
// same bits: each update is x - s2 rounded, then one fused multiply-add.
#ifndef DTMF_DSP_GOERTZEL_KERNELS_H
#define DTMF_DSP_GOERTZEL_KERNELS_H

#include "dsp/cpu_features.h"

namespace dtmf {

// Plain loops that the compiler vectorises are built twice where the
// processor is known only at run time: a body marked DTMF_ALWAYS_INLINE,
// called from a plain function and from one marked DTMF_TARGET_AVX2, and
// the caller picks with UseAvx2Loops(). Without fused multiply-adds (the
// build forbids contracting) both give the same bits.
#if DTMF_HAVE_AVX2_FMA_KERNELS
#define DTMF_AVX2_LOOPS 1
#define DTMF_TARGET_AVX2 __attribute__((target("avx2")))
#else
#define DTMF_AVX2_LOOPS 0
#define DTMF_TARGET_AVX2
#endif
#define DTMF_ALWAYS_INLINE __attribute__((always_inline)) inline

// Bins of a bank: one AVX2 register holds four.
constexpr int kGoertzelBins = 16;

namespace goertzel_kernels {
// One block of n samples through the resonators, in two chains that run
// side by side: the first half and the second half (one sample longer when
// n is odd), each from rest. s0 = fma(coefficient, s1, x - s2) per bin and
// sample, in single precision; first and second receive each chain's two
// latest values (s1 in [0..15], s2 in [16..31]).
void ResonatePortable(const float* coefficients, const float* x, int n, float* first, float* second);
// Falls back to the portable loop where AVX2/FMA is not available.
void ResonateAvx2(const float* coefficients, const float* x, int n, float* first, float* second);
}  // namespace goertzel_kernels

// True where the AVX2 copies of such loops run (UseAvx2FmaKernels, with its
// test switch).
bool UseAvx2Loops();

// The loop this processor runs best.
void GoertzelResonate(const float* coefficients, const float* x, int n, float* first, float* second);

}  // namespace dtmf

#endif
