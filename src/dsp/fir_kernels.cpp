// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The portable FIR sums and writers (plain C++, which the compiler may
// vectorise across lanes). The AVX2/FMA ones are in fir_kernels_avx2.cpp,
// the choice between them in fir_dispatch.cpp, the layout of the histories
// and the shared coefficients in fir_layout.cpp.
#include "dsp/fir_kernels.h"

#include <cstdint>
#include <cstring>

#include "dsp/fir_kernel_variants.h"

namespace dtmf {

namespace fir_kernels {

namespace {

// The walk through the taps in their order (the AVX2 kernel spells out the
// same walk): tap 0 is row 0 at the output's own column; then, one column
// further back for each q, taps factor * q - (factor - 1) .. factor * q come
// from rows factor - 1 down to 0. With factor 1 that is simply one step back per tap.
// Tap(acc, samples, coefficient) adds one tap to every lane.
template <typename Tap, typename Acc, typename T>
inline void WalkTaps(Acc& acc, const T* c, int taps, int factor, std::ptrdiff_t stride, const double* p0,
                     Tap tap)
{
    if (factor == 1) {
        for (int j = 0; j < taps; ++j) tap(acc, p0 - j, c[j]);
        return;
    }
    tap(acc, p0, c[0]);
    int j = 1;
    for (int q = 1; j < taps; ++q) {
        const double* column = p0 - q;
        for (int r = factor - 1; r >= 0 && j < taps; --r, ++j) tap(acc, column + r * stride, c[j]);
    }
}

template <int B>
struct PortableAcc {
    double lane[B * kFirLanes];
};

template <int B, typename T>
void Block(const T* c, int taps, int factor, std::ptrdiff_t stride, const double* p0, double* out)
{
    PortableAcc<B> acc{};  // every sum starts at +0
    WalkTaps(acc, c, taps, factor, stride, p0, [](PortableAcc<B>& a, const double* x, T coefficient) {
        const double k = static_cast<double>(coefficient);
        for (int i = 0; i < B * kFirLanes; ++i) a.lane[i] += k * x[i];
    });
    for (int i = 0; i < B * kFirLanes; ++i) out[i] = acc.lane[i];
}

// Kernels for 1..kFirMaxGroups groups, indexed by the group count minus one.
#define DTMF_PORTABLE_BLOCKS(T)                                                                       \
    {                                                                                                 \
        &Block<1, T>, &Block<2, T>, &Block<3, T>, &Block<4, T>, &Block<5, T>, &Block<6, T>,           \
            &Block<7, T>, &Block<8, T>, &Block<9, T>, &Block<10, T>, &Block<11, T>, &Block<12, T>,    \
    }
const BlockFunction<float> kBlocks[kFirMaxGroups] = DTMF_PORTABLE_BLOCKS(float);
const BlockFunction<double> kDoubleBlocks[kFirMaxGroups] = DTMF_PORTABLE_BLOCKS(double);
#undef DTMF_PORTABLE_BLOCKS

}  // namespace

void PolyphasePortable(const float* c, int taps, int factor, const double* rows, std::ptrdiff_t stride, int column,
                       int count, double* out)
{
    RunPasses(kBlocks, c, taps, factor, rows, stride, column, count, out);
}

void PolyphasePortable(const double* c, int taps, int factor, const double* rows, std::ptrdiff_t stride, int column,
                       int count, double* out)
{
    RunPasses(kDoubleBlocks, c, taps, factor, rows, stride, column, count, out);
}

void WritePortable(double* at, const float* in, int n, std::ptrdiff_t step)
{
    if (step == 1) {
        // The common contiguous run, in a loop the compiler vectorises.
        for (int i = 0; i < n; ++i) at[i] = static_cast<double>(in[i]);
        return;
    }
    for (int i = 0; i < n; ++i) at[i] = static_cast<double>(in[i * step]);
}

void RoundPortable(const double* in, int n, float* out)
{
    for (int i = 0; i < n; ++i) out[i] = static_cast<float>(in[i]);
}

bool AllZeroPortable(const float* x, int n)
{
    for (int i = 0; i < n; ++i) {
        uint32_t b;
        std::memcpy(&b, x + i, sizeof b);
        if ((b & 0x7fffffffu) != 0) return false;
    }
    return true;
}

}  // namespace fir_kernels

}  // namespace dtmf
