// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The AVX2/FMA variants of the FIR sums and history writers: one 4-lane
// vector per group of outputs. Their functions carry DTMF_TARGET_AVX2_FMA,
// so one build runs on any x86-64; fir_dispatch.cpp calls them only where
// the processor has AVX2 and FMA. The product of a float coefficient and a float
// sample is exact in double, so a fused multiply-add rounds exactly where
// multiply-then-add does: these give the portable variants' bits.
#include "dsp/fir_kernel_variants.h"

#if DTMF_HAVE_AVX2_FMA_KERNELS
#include <immintrin.h>
#endif

namespace dtmf {
namespace fir_kernels {

#if DTMF_HAVE_AVX2_FMA_KERNELS

namespace {

template <int B>
struct Avx2Acc {
    __m256d v[B];
};

// The coefficient in every lane: from the table of floats, or from a copy
// already converted to doubles (one load).
DTMF_TARGET_AVX2_FMA inline __m256d Broadcast(const float* c) { return _mm256_set1_pd(static_cast<double>(*c)); }
DTMF_TARGET_AVX2_FMA inline __m256d Broadcast(const double* c) { return _mm256_broadcast_sd(c); }

// One tap on every lane.
template <int B, typename T>
DTMF_TARGET_AVX2_FMA inline void Tap(Avx2Acc<B>& acc, const double* x, const T* coefficient)
{
    const __m256d k = Broadcast(coefficient);
#pragma GCC unroll 16
    for (int b = 0; b < B; ++b) acc.v[b] = _mm256_fmadd_pd(k, _mm256_loadu_pd(x + kLaneStride * b), acc.v[b]);
}

// The walk through the taps of fir_kernels.cpp's WalkTaps, written out: a
// lambda would not carry the target attribute, and the intrinsics must be
// inlined into it.
template <int B, typename T>
DTMF_TARGET_AVX2_FMA void Block(const T* c, int taps, int factor, std::ptrdiff_t stride, const double* p0,
                                double* out)
{
    Avx2Acc<B> acc;
#pragma GCC unroll 16
    for (int b = 0; b < B; ++b) acc.v[b] = _mm256_setzero_pd();
    if (factor == 1) {
        for (int j = 0; j < taps; ++j) Tap<B, T>(acc, p0 - j, c + j);
    } else {
        Tap<B, T>(acc, p0, c);
        int j = 1;
        for (int q = 1; j < taps; ++q) {
            const double* column = p0 - q;
            for (int r = factor - 1; r >= 0 && j < taps; --r, ++j) Tap<B, T>(acc, column + r * stride, c + j);
        }
    }
#pragma GCC unroll 16
    for (int b = 0; b < B; ++b) _mm256_storeu_pd(out + kLaneStride * b, acc.v[b]);
}

// Where tap u of an output reads, from the output's own slot: row r, q
// columns back, for tap u = F * q - r (tap 0 is row 0 of the column itself).
template <int F>
inline std::ptrdiff_t TapOffset(int u, std::ptrdiff_t stride)
{
    if (F == 1) return -u;
    const unsigned q = (static_cast<unsigned>(u) + (F - 1)) / F;
    const unsigned r = F * q - static_cast<unsigned>(u);
    return static_cast<std::ptrdiff_t>(r) * stride - static_cast<std::ptrdiff_t>(q);
}

// Calls step(x, u) for taps u = from .. to - 1 in order, x where tap u of
// the output at p0 reads: one pointer step per column, the rows of a whole
// column unrolled.
template <int F, typename Step>
DTMF_TARGET_AVX2_FMA inline void WalkTapRange(int from, int to, const double* p0, std::ptrdiff_t stride,
                                              const Step& step)
{
    int u = from;
    // Tap 0, and taps up to where a column begins (tap F * q - (F - 1)).
    for (; u < to && (u == 0 || (u + F - 1) % F != 0); ++u) step(p0 + TapOffset<F>(u, stride), u);
    const double* column = p0 - (u + F - 1) / F;
    for (; u + F <= to; u += F, --column) {
#pragma GCC unroll 4
        for (int r = F - 1; r >= 0; --r) step(column + r * stride, u + F - 1 - r);
    }
    for (; u < to; ++u) step(p0 + TapOffset<F>(u, stride), u);
}

// The unaligned rows read in pairs: group 2p + 1 starts kFirLanes columns
// after group 2p, so at tap u + kPairLead<F> it reads the very vector group
// 2p reads at tap u. Running the odd group of each pair that many taps ahead
// of the even one, one load serves both: for nine groups five loads and two
// broadcasts a tap instead of nine and one, each sum still added in tap
// order. The odd groups begin alone and the even ones end alone; an
// unpaired last group keeps the even groups' pace. Needs taps >=
// kPairLead<F>.
template <int F>
constexpr int kPairLead = kFirLanes * F;
constexpr std::ptrdiff_t kPairStride = 2 * kLaneStride;

// One tap on one group of each pair, from the even group's columns: the odd
// groups' first taps, or the even groups' (and the unpaired one's) last.
template <int B, typename T, bool kOdd>
struct HalfStep {
    Avx2Acc<B>& acc;
    const T* c;
    DTMF_TARGET_AVX2_FMA void operator()(const double* x, int u) const
    {
        const __m256d k = Broadcast(c + u);
        constexpr int kGroup = kOdd ? 1 : 0;
#pragma GCC unroll 16
        for (int p = 0; p < B / 2; ++p)
            acc.v[2 * p + kGroup] = _mm256_fmadd_pd(
                k, _mm256_loadu_pd(x + kLaneStride * kGroup + kPairStride * p), acc.v[2 * p + kGroup]);
        if (!kOdd && B % 2 == 1)
            acc.v[B - 1] = _mm256_fmadd_pd(k, _mm256_loadu_pd(x + kLaneStride * (B - 1)), acc.v[B - 1]);
    }
};

// Both groups of each pair from one load.
template <int B, int F, typename T>
struct PairStep {
    Avx2Acc<B>& acc;
    const T* c;
    DTMF_TARGET_AVX2_FMA void operator()(const double* x, int u) const
    {
        const __m256d even = Broadcast(c + u);
        const __m256d odd = Broadcast(c + u + kPairLead<F>);
#pragma GCC unroll 16
        for (int p = 0; p < B / 2; ++p) {
            __m256d v = _mm256_loadu_pd(x + kPairStride * p);
            // Keeps the one load: the compiler would fold it into both.
            asm("" : "+x"(v));
            acc.v[2 * p] = _mm256_fmadd_pd(even, v, acc.v[2 * p]);
            acc.v[2 * p + 1] = _mm256_fmadd_pd(odd, v, acc.v[2 * p + 1]);
        }
        if (B % 2 == 1)
            acc.v[B - 1] = _mm256_fmadd_pd(even, _mm256_loadu_pd(x + kLaneStride * (B - 1)), acc.v[B - 1]);
    }
};

template <int B, int F, typename T>
DTMF_TARGET_AVX2_FMA void PairedBlock(const T* c, int taps, int /*factor*/, std::ptrdiff_t stride, const double* p0,
                                      double* out)
{
    constexpr int kLead = kPairLead<F>;
    Avx2Acc<B> acc;
#pragma GCC unroll 16
    for (int b = 0; b < B; ++b) acc.v[b] = _mm256_setzero_pd();
    WalkTapRange<F>(0, kLead, p0, stride, HalfStep<B, T, true>{acc, c});
    WalkTapRange<F>(0, taps - kLead, p0, stride, PairStep<B, F, T>{acc, c});
    WalkTapRange<F>(taps - kLead, taps, p0, stride, HalfStep<B, T, false>{acc, c});
#pragma GCC unroll 16
    for (int b = 0; b < B; ++b) _mm256_storeu_pd(out + kLaneStride * b, acc.v[b]);
}

// The paired kernels for 1..kFirMaxGroups groups (a single group has none
// to share its loads with: the plain kernel), for factors 1 and 4.
#define DTMF_AVX2_PAIRED_BLOCKS(F, T)                                                                       \
    {                                                                                                       \
        &Block<1, T>, &PairedBlock<2, F, T>, &PairedBlock<3, F, T>, &PairedBlock<4, F, T>,           \
            &PairedBlock<5, F, T>, &PairedBlock<6, F, T>, &PairedBlock<7, F, T>, &PairedBlock<8, F, T>,     \
            &PairedBlock<9, F, T>, &PairedBlock<10, F, T>, &PairedBlock<11, F, T>, &PairedBlock<12, F, T>,  \
    }
// Indexed by [factor == 4][group count - 1].
const BlockFunction<float> kPairedBlocks[2][kFirMaxGroups] = {DTMF_AVX2_PAIRED_BLOCKS(1, float),
                                                              DTMF_AVX2_PAIRED_BLOCKS(4, float)};
const BlockFunction<double> kPairedDoubleBlocks[2][kFirMaxGroups] = {DTMF_AVX2_PAIRED_BLOCKS(1, double),
                                                                     DTMF_AVX2_PAIRED_BLOCKS(4, double)};
#undef DTMF_AVX2_PAIRED_BLOCKS

// Kernels for 1..kFirMaxGroups groups, indexed by the group count minus one.
#define DTMF_AVX2_BLOCKS(T)                                                                                 \
    {                                                                                                       \
        &Block<1, T>, &Block<2, T>, &Block<3, T>, &Block<4, T>, &Block<5, T>, &Block<6, T>, &Block<7, T>,   \
            &Block<8, T>, &Block<9, T>, &Block<10, T>, &Block<11, T>, &Block<12, T>,                        \
    }
const BlockFunction<float> kBlocks[kFirMaxGroups] = DTMF_AVX2_BLOCKS(float);
const BlockFunction<double> kDoubleBlocks[kFirMaxGroups] = DTMF_AVX2_BLOCKS(double);
#undef DTMF_AVX2_BLOCKS

// Up to this many taps the coefficients are converted to doubles once per
// call: one load per tap instead of a load, a conversion and a broadcast.
constexpr int kDoubleCoefficientTaps = 512;

// The paired kernels where the filter is long enough for the lead; the
// plain ones otherwise.
template <typename T>
const BlockFunction<T>* ChooseBlocks(const BlockFunction<T> (&plain)[kFirMaxGroups],
                                     const BlockFunction<T> (&paired)[2][kFirMaxGroups], int taps, int factor)
{
    if (factor == 1 && taps >= kPairLead<1>) return paired[0];
    if (factor == 4 && taps >= kPairLead<4>) return paired[1];
    return plain;
}

// Floats to doubles, four at a time.
DTMF_TARGET_AVX2_FMA void Convert(const float* in, int n, double* out)
{
    int i = 0;
    for (; i + 4 <= n; i += 4) _mm256_storeu_pd(out + i, _mm256_cvtps_pd(_mm_loadu_ps(in + i)));
    for (; i < n; ++i) out[i] = static_cast<double>(in[i]);
}

}  // namespace

void PolyphaseAvx2(const float* c, int taps, int factor, const double* rows, std::ptrdiff_t stride, int column,
                   int count, double* out)
{
    if (taps <= kDoubleCoefficientTaps) {
        double coefficients[kDoubleCoefficientTaps];
        Convert(c, taps, coefficients);
        RunPasses(ChooseBlocks(kDoubleBlocks, kPairedDoubleBlocks, taps, factor),
                  static_cast<const double*>(coefficients), taps, factor, rows, stride, column, count, out);
    } else {
        RunPasses(ChooseBlocks(kBlocks, kPairedBlocks, taps, factor), c, taps, factor, rows, stride, column, count,
                  out);
    }
}

void PolyphaseAvx2(const double* c, int taps, int factor, const double* rows, std::ptrdiff_t stride, int column,
                   int count, double* out)
{
    RunPasses(ChooseBlocks(kDoubleBlocks, kPairedDoubleBlocks, taps, factor), c, taps, factor, rows, stride, column,
              count, out);
}

void WriteAvx2(double* at, const float* in, int n) { Convert(in, n, at); }

DTMF_TARGET_AVX2_FMA void RoundAvx2(const double* in, int n, float* out)
{
    int i = 0;
    for (; i + 4 <= n; i += 4) _mm_storeu_ps(out + i, _mm256_cvtpd_ps(_mm256_loadu_pd(in + i)));
    for (; i < n; ++i) out[i] = static_cast<float>(in[i]);
}

DTMF_TARGET_AVX2_FMA void WriteRows4Avx2(double* rows, std::ptrdiff_t stride, const float* in, int groups)
{
    int g = 0;
    for (; g + 4 <= groups; g += 4) {
        const float* group = in + 4 * static_cast<std::ptrdiff_t>(g);
        __m128 a = _mm_loadu_ps(group);
        __m128 b = _mm_loadu_ps(group + 4);
        __m128 c = _mm_loadu_ps(group + 8);
        __m128 d = _mm_loadu_ps(group + 12);
        _MM_TRANSPOSE4_PS(a, b, c, d);
        _mm256_storeu_pd(rows + g, _mm256_cvtps_pd(a));
        _mm256_storeu_pd(rows + stride + g, _mm256_cvtps_pd(b));
        _mm256_storeu_pd(rows + 2 * stride + g, _mm256_cvtps_pd(c));
        _mm256_storeu_pd(rows + 3 * stride + g, _mm256_cvtps_pd(d));
    }
    for (; g < groups; ++g)
        for (int r = 0; r < 4; ++r) rows[r * stride + g] = static_cast<double>(in[4 * g + r]);
}

DTMF_TARGET_AVX2_FMA bool AllZeroAvx2(const float* x, int n)
{
    // Bits without the sign, or-ed over runs of 16; stops at the first run
    // holding another sample.
    const __m256i magnitude = _mm256_set1_epi32(0x7fffffff);
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i any = _mm256_and_si256(
            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + i)),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + i + 8))),
            magnitude);
        if (!_mm256_testz_si256(any, any)) return false;
    }
    return AllZeroPortable(x + i, n - i);
}

#else

void PolyphaseAvx2(const float* c, int taps, int factor, const double* rows, std::ptrdiff_t stride, int column,
                   int count, double* out)
{
    PolyphasePortable(c, taps, factor, rows, stride, column, count, out);
}
void PolyphaseAvx2(const double* c, int taps, int factor, const double* rows, std::ptrdiff_t stride, int column,
                   int count, double* out)
{
    PolyphasePortable(c, taps, factor, rows, stride, column, count, out);
}
void WriteAvx2(double* at, const float* in, int n) { WritePortable(at, in, n, 1); }
void RoundAvx2(const double* in, int n, float* out) { RoundPortable(in, n, out); }
void WriteRows4Avx2(double* rows, std::ptrdiff_t stride, const float* in, int groups)
{
    for (int r = 0; r < 4; ++r) WritePortable(rows + r * stride, in + r, groups, 4);
}
bool AllZeroAvx2(const float* x, int n) { return AllZeroPortable(x, n); }

#endif

}  // namespace fir_kernels
}  // namespace dtmf
