// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The inner loops of the Goertzel bank: a second-order resonator per bin,
// run over a block of samples, and the block's end, which turns each bin's
// resonator state into its amplitude. The portable loops and the AVX2 ones
// give the same bits: each update is x - s2 rounded, then one fused
// multiply-add; the end is plain double arithmetic.
#ifndef DTMF_DSP_GOERTZEL_KERNELS_H
#define DTMF_DSP_GOERTZEL_KERNELS_H

#include "dsp/cpu_features.h"

namespace dtmf {

// Bins of a bank: one AVX2 register holds four.
constexpr int kGoertzelBins = 16;

// A bank's tables, one value per bin, and its running phase, which each
// block steps on: held in one object, so that a block reads them all at
// fixed offsets from one address.
struct sGoertzelTables {
    double scale = 0.0;                      // amplitude per unit of a bin's sum: 2 / n for blocks of n samples
    float coefficient[kGoertzelBins] = {};   // 2 cos w
    double cosine[kGoertzelBins] = {};
    double sine[kGoertzelBins] = {};
    // The first half's output turned to the block's end, e^{jw(N - h)}.
    double shiftRe[kGoertzelBins] = {};
    double shiftIm[kGoertzelBins] = {};
    // The block's mean seen by each bin: sum_n e^{-jwn} moved to the
    // resonator's reference, per unit of mean.
    double meanRe[kGoertzelBins] = {};
    double meanIm[kGoertzelBins] = {};
    // The step e^{-jwN} from block to block, and e^{-jw(n0 + N - 1)} for the
    // current block starting at n0.
    double stepRe[kGoertzelBins] = {};
    double stepIm[kGoertzelBins] = {};
    double phaseRe[kGoertzelBins] = {};
    double phaseIm[kGoertzelBins] = {};
};

namespace goertzel_kernels {
// One block of n samples through the resonators, in two chains that run
// side by side: the first half and the second half (one sample longer when
// n is odd), each from rest. s0 = fma(coefficient, s1, x - s2) per bin and
// sample, in single precision; first and second receive each chain's two
// latest values (s1 in [0..15], s2 in [16..31]).
void ResonatePortable(const float* coefficients, const float* x, int n, float* first, float* second);
// Falls back to the portable loop where AVX2/FMA is not available.
void ResonateAvx2(const float* coefficients, const float* x, int n, float* first, float* second);

// Whether every sample of the block is +0 (all bits clear): its resonators
// stay at rest, each value +0, so the blocks skip them.
bool IsZeroBlock(const float* x, int n);

// The sum of a block in double: four running sums by position in the
// block, then (s0 + s1) + (s2 + s3).
double BlockSumPortable(const float* x, int n);
double BlockSumAvx2(const float* x, int n);

// A whole block: the resonators over x[0 .. n - 1], then each bin's
// amplitude turned to the stream's reference, less the block's mean (its
// BlockSum over n), times the scale, into re and im; the phase steps to
// the next block. Element-wise double arithmetic without contraction: the
// AVX2 block, which keeps the resonators' values in registers and sums the
// block beside them, gives the portable block's bits.
void BlockPortable(sGoertzelTables& t, const float* x, int n, float* re, float* im);
void BlockAvx2(sGoertzelTables& t, const float* x, int n, float* re, float* im);
// BlockAvx2 with the end of block eight bins a register (AVX-512F): the
// same operations lane by lane, the same bits. Runs only where
// UseAvx512Kernels() says so.
void BlockAvx512(sGoertzelTables& t, const float* x, int n, float* re, float* im);
}  // namespace goertzel_kernels

// The block this processor runs best.
void GoertzelBlock(sGoertzelTables& t, const float* x, int n, float* re, float* im);

}  // namespace dtmf

#endif
