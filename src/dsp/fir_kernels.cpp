#include "dsp/fir_kernels.h"

#include "dsp/coefficients.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(_WIN32)
#define DTMF_FIR_AVX2 1
#include <immintrin.h>
#define DTMF_TARGET_AVX2 __attribute__((target("avx2,fma")))
#else
#define DTMF_FIR_AVX2 0
#endif

namespace dtmf {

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

// ---- portable: plain C++, which the compiler may vectorise across lanes ----

template <int B>
struct PortableAcc {
    double lane[B * kFirLanes];
};

// The copy of a row that holds the four samples from p on at an aligned
// address: copy s has logical slot i at i + s * (copyStride + 1).
inline const double* AlignedCopy(const double* p, std::ptrdiff_t copyStride)
{
    const std::ptrdiff_t shift = static_cast<std::ptrdiff_t>((0u - (reinterpret_cast<std::uintptr_t>(p) >> 3)) & 3u);
    return p + shift * (copyStride + 1);
}

// Reads the logical row (copy 0) whether or not there are copies.
template <int B, typename T>
void BlockPortable(const T* c, int taps, int factor, std::ptrdiff_t stride, std::ptrdiff_t /*copyStride*/,
                   const double* p0, double* out)
{
    PortableAcc<B> acc{};  // every sum starts at +0, as FirSum's does
    WalkTaps(acc, c, taps, factor, stride, p0, [](PortableAcc<B>& a, const double* x, T coefficient) {
        const double k = static_cast<double>(coefficient);
        for (int i = 0; i < B * kFirLanes; ++i) a.lane[i] += k * x[i];
    });
    for (int i = 0; i < B * kFirLanes; ++i) out[i] = acc.lane[i];
}

// ---- AVX2/FMA: one 4-lane vector per group of outputs ----

#if DTMF_FIR_AVX2
template <int B>
struct Avx2Acc {
    __m256d v[B];
};

// The coefficient in every lane: from the table of floats, or from a copy
// already converted to doubles (one load).
DTMF_TARGET_AVX2 inline __m256d Broadcast(const float* c) { return _mm256_set1_pd(static_cast<double>(*c)); }
DTMF_TARGET_AVX2 inline __m256d Broadcast(const double* c) { return _mm256_broadcast_sd(c); }

// One tap on every lane from an aligned vector of samples.
template <int B, typename T>
DTMF_TARGET_AVX2 inline void TapAvx2Aligned(Avx2Acc<B>& acc, const double* aligned, const T* coefficient)
{
    const __m256d k = Broadcast(coefficient);
#pragma GCC unroll 16
    for (int b = 0; b < B; ++b) acc.v[b] = _mm256_fmadd_pd(k, _mm256_load_pd(aligned + kLaneStride * b), acc.v[b]);
}

template <int B, bool kCopies, typename T>
DTMF_TARGET_AVX2 inline void TapAvx2(Avx2Acc<B>& acc, const double* x, std::ptrdiff_t copyStride, const T* coefficient)
{
    const __m256d k = Broadcast(coefficient);
    if (kCopies) {
        const double* aligned = AlignedCopy(x, copyStride);
#pragma GCC unroll 16
        for (int b = 0; b < B; ++b)
            acc.v[b] = _mm256_fmadd_pd(k, _mm256_load_pd(aligned + kLaneStride * b), acc.v[b]);
    } else {
#pragma GCC unroll 16
        for (int b = 0; b < B; ++b)
            acc.v[b] = _mm256_fmadd_pd(k, _mm256_loadu_pd(x + kLaneStride * b), acc.v[b]);
    }
}

template <int B, bool kCopies, typename T>
DTMF_TARGET_AVX2 void BlockAvx2(const T* c, int taps, int factor, std::ptrdiff_t stride,
                                std::ptrdiff_t copyStride, const double* p0, double* out)
{
    Avx2Acc<B> acc;
#pragma GCC unroll 16
    for (int b = 0; b < B; ++b) acc.v[b] = _mm256_setzero_pd();
    // Written out rather than through WalkTaps: a lambda would not carry
    // the target attribute, and the intrinsics must be inlined into it.
    if (factor == 1 && kCopies) {
        // Tap j reads the copy chosen by (p0 - j) modulo 4: four aligned
        // bases, each stepping back one vector every four taps.
        const double* base[kFirCopies];
        for (int u = 0; u < kFirCopies; ++u) base[u] = AlignedCopy(p0 - u, copyStride);
        int j = 0;
        for (; j + kFirCopies <= taps; j += kFirCopies) {
            // The compiler would otherwise keep vectors for reuse four taps
            // later, in more registers than there are: hide the relation.
            const double* b0 = base[0] - j;
            const double* b1 = base[1] - j;
            const double* b2 = base[2] - j;
            const double* b3 = base[3] - j;
            asm("" : "+r"(b0), "+r"(b1), "+r"(b2), "+r"(b3));
            TapAvx2Aligned<B, T>(acc, b0, c + j);
            TapAvx2Aligned<B, T>(acc, b1, c + j + 1);
            TapAvx2Aligned<B, T>(acc, b2, c + j + 2);
            TapAvx2Aligned<B, T>(acc, b3, c + j + 3);
        }
        for (; j < taps; ++j) TapAvx2Aligned<B, T>(acc, base[j & 3] - (j & ~3), c + j);
    } else if (factor == 1) {
        for (int j = 0; j < taps; ++j) TapAvx2<B, kCopies, T>(acc, p0 - j, copyStride, c + j);
    } else if (kCopies) {
        // All rows of one column share the copy: one choice per column.
        TapAvx2Aligned<B, T>(acc, AlignedCopy(p0, copyStride), c);
        int j = 1;
        for (int q = 1; j < taps; ++q) {
            const double* column = AlignedCopy(p0 - q, copyStride);
            asm("" : "+r"(column));
            if (factor == 4 && j + 4 <= taps) {
                TapAvx2Aligned<B, T>(acc, column + 3 * stride, c + j);
                TapAvx2Aligned<B, T>(acc, column + 2 * stride, c + j + 1);
                TapAvx2Aligned<B, T>(acc, column + stride, c + j + 2);
                TapAvx2Aligned<B, T>(acc, column, c + j + 3);
                j += 4;
                continue;
            }
            for (int r = factor - 1; r >= 0 && j < taps; --r, ++j) TapAvx2Aligned<B, T>(acc, column + r * stride, c + j);
        }
    } else {
        TapAvx2<B, kCopies, T>(acc, p0, copyStride, c);
        int j = 1;
        for (int q = 1; j < taps; ++q) {
            const double* column = p0 - q;
            for (int r = factor - 1; r >= 0 && j < taps; --r, ++j)
                TapAvx2<B, kCopies, T>(acc, column + r * stride, copyStride, c + j);
        }
    }
#pragma GCC unroll 16
    for (int b = 0; b < B; ++b) _mm256_storeu_pd(out + kLaneStride * b, acc.v[b]);
}
#endif

template <typename T>
using BlockFunction = void (*)(const T*, int, int, std::ptrdiff_t, std::ptrdiff_t, const double*, double*);

// Kernels for 1..kFirMaxGroups groups, indexed by the group count minus one.
#define DTMF_PORTABLE_BLOCKS(T)                                                                              \
    {                                                                                                        \
        &BlockPortable<1, T>, &BlockPortable<2, T>, &BlockPortable<3, T>, &BlockPortable<4, T>,              \
            &BlockPortable<5, T>, &BlockPortable<6, T>, &BlockPortable<7, T>, &BlockPortable<8, T>,          \
            &BlockPortable<9, T>, &BlockPortable<10, T>, &BlockPortable<11, T>, &BlockPortable<12, T>,       \
    }
const BlockFunction<float> kPortableBlocks[kFirMaxGroups] = DTMF_PORTABLE_BLOCKS(float);
const BlockFunction<double> kPortableDoubleBlocks[kFirMaxGroups] = DTMF_PORTABLE_BLOCKS(double);
#undef DTMF_PORTABLE_BLOCKS

#if DTMF_FIR_AVX2
#define DTMF_AVX2_BLOCKS(copies, T)                                                                          \
    {                                                                                                        \
        &BlockAvx2<1, copies, T>, &BlockAvx2<2, copies, T>, &BlockAvx2<3, copies, T>,                        \
            &BlockAvx2<4, copies, T>, &BlockAvx2<5, copies, T>, &BlockAvx2<6, copies, T>,                    \
            &BlockAvx2<7, copies, T>, &BlockAvx2<8, copies, T>, &BlockAvx2<9, copies, T>,                    \
            &BlockAvx2<10, copies, T>, &BlockAvx2<11, copies, T>, &BlockAvx2<12, copies, T>,                 \
    }
const BlockFunction<float> kAvx2Blocks[2][kFirMaxGroups] = {DTMF_AVX2_BLOCKS(false, float),
                                                            DTMF_AVX2_BLOCKS(true, float)};
const BlockFunction<double> kAvx2DoubleBlocks[2][kFirMaxGroups] = {DTMF_AVX2_BLOCKS(false, double),
                                                                   DTMF_AVX2_BLOCKS(true, double)};
#undef DTMF_AVX2_BLOCKS

// Floats to doubles, four at a time.
DTMF_TARGET_AVX2 void ConvertAvx2(const float* in, int n, double* out)
{
    int i = 0;
    for (; i + 4 <= n; i += 4) _mm256_storeu_pd(out + i, _mm256_cvtps_pd(_mm_loadu_ps(in + i)));
    for (; i < n; ++i) out[i] = static_cast<double>(in[i]);
}

// Stores n samples in a row and its three copies, four samples a time.
DTMF_TARGET_AVX2 void WriteCopiesAvx2(double* at, std::ptrdiff_t copyStride, const float* in, int n)
{
    double* const c1 = at + (copyStride + 1);
    double* const c2 = at + 2 * (copyStride + 1);
    double* const c3 = at + 3 * (copyStride + 1);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d v = _mm256_cvtps_pd(_mm_loadu_ps(in + i));
        _mm256_storeu_pd(at + i, v);
        _mm256_storeu_pd(c1 + i, v);
        _mm256_storeu_pd(c2 + i, v);
        _mm256_storeu_pd(c3 + i, v);
    }
    for (; i < n; ++i) {
        const double v = static_cast<double>(in[i]);
        at[i] = v;
        c1[i] = v;
        c2[i] = v;
        c3[i] = v;
    }
}

// Groups of four inputs into four rows: a 4 x 4 transpose per four groups.
DTMF_TARGET_AVX2 void WriteRows4Avx2(double* rows, std::ptrdiff_t stride, const float* in, int groups)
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

// Up to this many taps the AVX2 kernels read the coefficients converted to
// doubles once per call, one load per tap instead of a load, a conversion
// and a broadcast.
constexpr int kDoubleCoefficientTaps = 512;

bool DetectAvx2Fma() noexcept
{
    __builtin_cpu_init();  // may run before the constructors that would do it
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

// Decided once at load; until then (static initialisers of other units)
// it reads false and the portable kernel runs, with the same results. Tests
// may switch it off (fir_kernels_testing).
bool g_bAvx2Fma = DetectAvx2Fma();
#endif

// Splits the outputs into passes of at most kFirMaxGroups vectors, as even
// as possible, so that no pass is left with too few independent sums to
// hide the latency of the additions.
template <typename T>
void RunPasses(const BlockFunction<T>* blocks, const T* c, int taps, int factor, const double* rows,
               std::ptrdiff_t stride, std::ptrdiff_t copyStride, int column, int count, double* out)
{
    const int groups = (count + kFirLanes - 1) / kFirLanes;
    int done = 0;
    while (done < groups) {
        const int left = groups - done;
        const int passes = (left + kFirMaxGroups - 1) / kFirMaxGroups;
        const int size = (left + passes - 1) / passes;
        blocks[size - 1](c, taps, factor, stride, copyStride, rows + column + kLaneStride * done,
                         out + kLaneStride * done);
        done += size;
    }
}

}  // namespace

namespace fir_kernels {

bool HasAvx2Fma()
{
#if DTMF_FIR_AVX2
    return g_bAvx2Fma;
#else
    return false;
#endif
}

void PolyphasePortable(const float* c, int taps, int factor, const double* rows, std::ptrdiff_t stride,
                       std::ptrdiff_t copyStride, int column, int count, double* out)
{
    RunPasses(kPortableBlocks, c, taps, factor, rows, stride, copyStride, column, count, out);
}

void PolyphaseAvx2(const float* c, int taps, int factor, const double* rows, std::ptrdiff_t stride,
                   std::ptrdiff_t copyStride, int column, int count, double* out)
{
#if DTMF_FIR_AVX2
    if (g_bAvx2Fma) {
        const int copies = copyStride != 0 ? 1 : 0;
        if (taps <= kDoubleCoefficientTaps) {
            double coefficients[kDoubleCoefficientTaps];
            ConvertAvx2(c, taps, coefficients);
            RunPasses(kAvx2DoubleBlocks[copies], static_cast<const double*>(coefficients), taps, factor, rows,
                      stride, copyStride, column, count, out);
        } else {
            RunPasses(kAvx2Blocks[copies], c, taps, factor, rows, stride, copyStride, column, count, out);
        }
        return;
    }
#endif
    RunPasses(kPortableBlocks, c, taps, factor, rows, stride, copyStride, column, count, out);
}

void PolyphaseAvx2(const double* c, int taps, int factor, const double* rows, std::ptrdiff_t stride,
                   std::ptrdiff_t copyStride, int column, int count, double* out)
{
#if DTMF_FIR_AVX2
    if (g_bAvx2Fma) {
        const int copies = copyStride != 0 ? 1 : 0;
        RunPasses(kAvx2DoubleBlocks[copies], c, taps, factor, rows, stride, copyStride, column, count, out);
        return;
    }
#endif
    RunPasses(kPortableDoubleBlocks, c, taps, factor, rows, stride, copyStride, column, count, out);
}

}  // namespace fir_kernels

namespace fir_kernels_testing {
void UsePortableKernels(bool portable)
{
#if DTMF_FIR_AVX2
    g_bAvx2Fma = portable ? false : DetectAvx2Fma();
#else
    (void)portable;
#endif
}
}  // namespace fir_kernels_testing

void FirSumsPolyphase(const float* c, int taps, int factor, const double* rows, std::ptrdiff_t stride,
                      std::ptrdiff_t copyStride, int column, int count, double* out)
{
    fir_kernels::PolyphaseAvx2(c, taps, factor, rows, stride, copyStride, column, count, out);
}

void FirSumsPolyphase(const double* c, int taps, int factor, const double* rows, std::ptrdiff_t stride,
                      std::ptrdiff_t copyStride, int column, int count, double* out)
{
    fir_kernels::PolyphaseAvx2(c, taps, factor, rows, stride, copyStride, column, count, out);
}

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

bool FirUseCopies() { return fir_kernels::HasAvx2Fma(); }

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

void FirWrite(double* at, std::ptrdiff_t copyStride, const float* in, int n, std::ptrdiff_t step)
{
    if (copyStride == 0) {
        for (int i = 0; i < n; ++i) at[i] = static_cast<double>(in[i * step]);
        return;
    }
#if DTMF_FIR_AVX2
    if (g_bAvx2Fma && step == 1) {
        WriteCopiesAvx2(at, copyStride, in, n);
        return;
    }
#endif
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

void FirWriteRows(double* rows, std::ptrdiff_t stride, std::ptrdiff_t copyStride, int factor, const float* in,
                  int groups)
{
#if DTMF_FIR_AVX2
    if (g_bAvx2Fma && factor == 4 && copyStride == 0) {
        WriteRows4Avx2(rows, stride, in, groups);
        return;
    }
#endif
    for (int r = 0; r < factor; ++r) FirWrite(rows + r * stride, copyStride, in + r, groups, factor);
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

void FirSumsLinear(const float* c, int taps, const double* newest, std::ptrdiff_t copyStride, int count,
                   double* out)
{
    fir_kernels::PolyphaseAvx2(c, taps, 1, newest, 0, copyStride, 0, count, out);
}

void FirSumsLinear(const double* c, int taps, const double* newest, std::ptrdiff_t copyStride, int count,
                   double* out)
{
    fir_kernels::PolyphaseAvx2(c, taps, 1, newest, 0, copyStride, 0, count, out);
}

}  // namespace dtmf
