// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The variants behind the FIR dispatch (fir_dispatch.cpp): the portable sums
// and writers (fir_kernels.cpp) and the AVX2/FMA ones (fir_kernels_avx2.cpp,
// built where DTMF_HAVE_AVX2_FMA_KERNELS is 1 and run only where
// UseAvx2FmaKernels() is true). Tests and benchmarks call them directly to
// compare them.
#ifndef DTMF_DSP_FIR_KERNEL_VARIANTS_H
#define DTMF_DSP_FIR_KERNEL_VARIANTS_H

#include <cstddef>
#include <cstdint>

#include "dsp/cpu_features.h"
#include "dsp/fir_kernels.h"

namespace dtmf {
namespace fir_kernels {

// One pass of B vectors of outputs (B = 1 .. kFirMaxGroups), from the
// column at p0 on.
template <typename T>
using BlockFunction = void (*)(const T* c, int taps, int factor, std::ptrdiff_t stride, const double* p0,
                               double* out);

// Splits the outputs into passes of at most kFirMaxGroups vectors, as even
// as possible, so that no pass is left with too few independent sums to
// hide the latency of the additions; blocks[B - 1] computes B vectors.
template <typename T>
void RunPasses(const BlockFunction<T>* blocks, const T* c, int taps, int factor, const double* rows,
               std::ptrdiff_t stride, int column, int count, double* out)
{
    const int groups = (count + kFirLanes - 1) / kFirLanes;
    int done = 0;
    while (done < groups) {
        const int left = groups - done;
        const int passes = (left + kFirMaxGroups - 1) / kFirMaxGroups;
        // One pass is the common case (a frame's 36 outputs): no division.
        const int size = passes == 1 ? left : (left + passes - 1) / passes;
        blocks[size - 1](c, taps, factor, stride, rows + column + kLaneStride * done, out + kLaneStride * done);
        done += size;
    }
}

// FirSumsPolyphase's contract, each variant on its own.
void PolyphasePortable(const float* c, int taps, int factor, const double* rows, std::ptrdiff_t stride, int column,
                       int count, double* out);
void PolyphasePortable(const double* c, int taps, int factor, const double* rows, std::ptrdiff_t stride, int column,
                       int count, double* out);
// FirWrite's contract in plain C++.
void WritePortable(double* at, const float* in, int n, std::ptrdiff_t step);
// FirRoundToFloats' contract in plain C++.
void RoundPortable(const double* in, int n, float* out);
// FirAllZero's contract in plain C++.
bool AllZeroPortable(const float* x, int n);

// Only where UseAvx2FmaKernels() is true (elsewhere they fall back to the
// portable variants).
void PolyphaseAvx2(const float* c, int taps, int factor, const double* rows, std::ptrdiff_t stride, int column,
                   int count, double* out);
void PolyphaseAvx2(const double* c, int taps, int factor, const double* rows, std::ptrdiff_t stride, int column,
                   int count, double* out);
// FirWrite of n contiguous samples.
void WriteAvx2(double* at, const float* in, int n);
// FirRoundToFloats four at a time.
void RoundAvx2(const double* in, int n, float* out);
// FirWriteRows for factor 4: a 4 x 4 transpose per four groups.
void WriteRows4Avx2(double* rows, std::ptrdiff_t stride, const float* in, int groups);
// FirAllZero eight samples at a time.
bool AllZeroAvx2(const float* x, int n);

}  // namespace fir_kernels
}  // namespace dtmf

#endif
