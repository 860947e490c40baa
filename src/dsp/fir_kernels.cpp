// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The portable FIR sums (plain C++, which the compiler may vectorise across
// lanes), the layout of the histories they read and the coefficients they
// share. The AVX2/FMA sums are in fir_kernels_avx2.cpp, the choice between
// them in fir_dispatch.cpp.
#include "dsp/fir_kernels.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dsp/coefficients.h"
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
void Block(const T* c, int taps, int factor, std::ptrdiff_t stride, std::ptrdiff_t /*copyStride*/, const double* p0,
           double* out)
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

void PolyphasePortable(const float* c, int taps, int factor, const double* rows, std::ptrdiff_t stride,
                       std::ptrdiff_t copyStride, int column, int count, double* out)
{
    RunPasses(kBlocks, c, taps, factor, rows, stride, copyStride, column, count, out);
}

void PolyphasePortable(const double* c, int taps, int factor, const double* rows, std::ptrdiff_t stride,
                       std::ptrdiff_t copyStride, int column, int count, double* out)
{
    RunPasses(kDoubleBlocks, c, taps, factor, rows, stride, copyStride, column, count, out);
}

void WritePortable(double* at, std::ptrdiff_t copyStride, const float* in, int n, std::ptrdiff_t step)
{
    if (copyStride == 0) {
        if (step == 1) {
            // The common contiguous run, in a loop the compiler vectorises.
            for (int i = 0; i < n; ++i) at[i] = static_cast<double>(in[i]);
            return;
        }
        for (int i = 0; i < n; ++i) at[i] = static_cast<double>(in[i * step]);
        return;
    }
    // The copies never overlap one another.
    double* __restrict c0 = at;
    double* __restrict c1 = at + (copyStride + 1);
    double* __restrict c2 = at + 2 * (copyStride + 1);
    double* __restrict c3 = at + 3 * (copyStride + 1);
    for (int i = 0; i < n; ++i) {
        const double v = static_cast<double>(in[i * step]);
        c0[i] = v;
        c1[i] = v;
        c2[i] = v;
        c3[i] = v;
    }
}

void RoundPortable(const double* in, int n, float* out)
{
    for (int i = 0; i < n; ++i) out[i] = static_cast<float>(in[i]);
}

}  // namespace fir_kernels

namespace {
// The built-in tables in doubles, made on first use (no allocation).
struct BuiltInDoubles {
    struct Entry {
        const float* table;
        int taps;
        const double* doubles;
    };
    double decimator[kDecimatorTaps];
    double bandpass[kBandpassTaps];
    double complementary[kComplementaryTaps];
    double complementary12000[kComplementaryTaps];
    double hilbert[kHilbertTaps];
    Entry entries[5];

    BuiltInDoubles()
        : entries{{DecimatorCoefficients, kDecimatorTaps, decimator},
                  {BandpassCoefficients, kBandpassTaps, bandpass},
                  {ComplementaryCoefficients, kComplementaryTaps, complementary},
                  {ComplementaryCoefficients12000, kComplementaryTaps, complementary12000},
                  {HilbertCoefficients, kHilbertTaps, hilbert}}
    {
        for (const Entry& e : entries)
            for (int j = 0; j < e.taps; ++j) const_cast<double*>(e.doubles)[j] = static_cast<double>(e.table[j]);
    }
};
}  // namespace

const double* FirDoubleCoefficients(const float* c, int taps)
{
    static const BuiltInDoubles kBuiltIn;
    for (const BuiltInDoubles::Entry& e : kBuiltIn.entries)
        if (e.table == c && e.taps >= taps) return e.doubles;
    return nullptr;
}

std::ptrdiff_t FirCopyStride(std::ptrdiff_t length, bool copies)
{
    return copies ? (length + kFirCopies - 1 + kFirLanes - 1) / kFirLanes * kFirLanes : 0;
}

std::ptrdiff_t FirRowDoubles(std::ptrdiff_t length, bool copies)
{
    return copies ? kFirCopies * FirCopyStride(length, true) : (length + kFirLanes - 1) / kFirLanes * kFirLanes;
}

double* FirAlign(double* allocation)
{
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(allocation);
    const std::uintptr_t aligned = (address + 31u) & ~static_cast<std::uintptr_t>(31u);
    return allocation + (aligned - address) / sizeof(double);
}

void FirMoveBack(double* row, std::ptrdiff_t copyStride, std::ptrdiff_t from, std::ptrdiff_t n)
{
    const int copies = copyStride != 0 ? kFirCopies : 1;
    for (int s = 0; s < copies; ++s) {
        double* copy = row + s * (copyStride + 1);
        std::memmove(copy, copy + from, static_cast<std::size_t>(n) * sizeof(double));
    }
}

bool FirAllZero(const float* x, int n)
{
    int i = 0;
#if defined(__SSE2__)
    // Bits without the sign, or-ed over runs of 16.
    const __m128i magnitude = _mm_set1_epi32(0x7fffffff);
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i)),
                                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i + 4)));
        const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i + 8)),
                                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i + 12)));
        const __m128i any = _mm_and_si128(_mm_or_si128(a, b), magnitude);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(any, _mm_setzero_si128())) != 0xffff) return false;
    }
#endif
    for (; i < n; ++i) {
        uint32_t b;
        std::memcpy(&b, x + i, sizeof b);
        if ((b & 0x7fffffffu) != 0) return false;
    }
    return true;
}

void FirZero(double* row, std::ptrdiff_t copyStride, std::ptrdiff_t n)
{
    const int copies = copyStride != 0 ? kFirCopies : 1;
    for (int s = 0; s < copies; ++s) {
        double* copy = row + s * (copyStride + 1);
        std::fill(copy, copy + n, 0.0);
    }
}

int32_t LinearHistoryMakeRoom(double* line, std::ptrdiff_t copyStride, int taps, int32_t end, int n)
{
    if (end + n <= taps - 1 + LinearHistoryRun(taps)) return end;
    FirMoveBack(line, copyStride, end - (taps - 1), taps - 1);
    return taps - 1;
}

}  // namespace dtmf
