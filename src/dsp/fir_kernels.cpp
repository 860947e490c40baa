#include "dsp/fir_kernels.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(_WIN32)
#define DTMF_FIR_AVX2 1
#include <immintrin.h>
#define DTMF_TARGET_AVX2 __attribute__((target("avx2,fma")))
#else
#define DTMF_FIR_AVX2 0
#endif

namespace dtmf {

namespace {

// The walk through the taps in their order, shared by both kernels: tap 0
// is row 0 at the output's own column; then, one column further back for
// each q, taps factor * q - (factor - 1) .. factor * q come from rows
// factor - 1 down to 0. With factor 1 that is simply one step back per tap.
// Tap(acc, samples, coefficient) adds one tap to every lane.
template <typename Tap, typename Acc>
inline void WalkTaps(Acc& acc, const float* c, int taps, int factor, std::ptrdiff_t stride, const double* p0,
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

template <int B>
void BlockPortable(const float* c, int taps, int factor, std::ptrdiff_t stride, const double* p0, double* out)
{
    PortableAcc<B> acc{};  // every sum starts at +0, as FirSum's does
    WalkTaps(acc, c, taps, factor, stride, p0, [](PortableAcc<B>& a, const double* x, float coefficient) {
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

template <int B>
DTMF_TARGET_AVX2 inline void TapAvx2(Avx2Acc<B>& acc, const double* x, float coefficient)
{
    const __m256d k = _mm256_set1_pd(static_cast<double>(coefficient));
#pragma GCC unroll 16
    for (int b = 0; b < B; ++b) acc.v[b] = _mm256_fmadd_pd(k, _mm256_loadu_pd(x + kFirLanes * b), acc.v[b]);
}

template <int B>
DTMF_TARGET_AVX2 void BlockAvx2(const float* c, int taps, int factor, std::ptrdiff_t stride, const double* p0,
                                double* out)
{
    Avx2Acc<B> acc;
#pragma GCC unroll 16
    for (int b = 0; b < B; ++b) acc.v[b] = _mm256_setzero_pd();
    // Written out rather than through WalkTaps: a lambda would not carry
    // the target attribute, and the intrinsics must be inlined into it.
    if (factor == 1) {
        for (int j = 0; j < taps; ++j) TapAvx2<B>(acc, p0 - j, c[j]);
    } else {
        TapAvx2<B>(acc, p0, c[0]);
        int j = 1;
        for (int q = 1; j < taps; ++q) {
            const double* column = p0 - q;
            for (int r = factor - 1; r >= 0 && j < taps; --r, ++j) TapAvx2<B>(acc, column + r * stride, c[j]);
        }
    }
#pragma GCC unroll 16
    for (int b = 0; b < B; ++b) _mm256_storeu_pd(out + kFirLanes * b, acc.v[b]);
}
#endif

using BlockFunction = void (*)(const float*, int, int, std::ptrdiff_t, const double*, double*);

// Kernels for 1..kFirMaxGroups groups, indexed by the group count minus one.
const BlockFunction kPortableBlocks[kFirMaxGroups] = {
    &BlockPortable<1>, &BlockPortable<2>, &BlockPortable<3>, &BlockPortable<4>,
    &BlockPortable<5>, &BlockPortable<6>, &BlockPortable<7>, &BlockPortable<8>,
    &BlockPortable<9>, &BlockPortable<10>, &BlockPortable<11>, &BlockPortable<12>,
};

#if DTMF_FIR_AVX2
const BlockFunction kAvx2Blocks[kFirMaxGroups] = {
    &BlockAvx2<1>, &BlockAvx2<2>, &BlockAvx2<3>, &BlockAvx2<4>, &BlockAvx2<5>,  &BlockAvx2<6>,
    &BlockAvx2<7>, &BlockAvx2<8>, &BlockAvx2<9>, &BlockAvx2<10>, &BlockAvx2<11>, &BlockAvx2<12>,
};

bool DetectAvx2Fma()
{
    __builtin_cpu_init();  // may run before the constructors that would do it
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

// Decided once at load; until then (static initialisers of other units)
// it reads false and the portable kernel runs, with the same results.
const bool g_bAvx2Fma = DetectAvx2Fma();
#endif

// Splits the outputs into passes of at most kFirMaxGroups vectors, as even
// as possible, so that no pass is left with too few independent sums to
// hide the latency of the additions.
void RunPasses(const BlockFunction* blocks, const float* c, int taps, int factor, const double* rows,
               std::ptrdiff_t stride, int column, int count, double* out)
{
    const int groups = (count + kFirLanes - 1) / kFirLanes;
    int done = 0;
    while (done < groups) {
        const int left = groups - done;
        const int passes = (left + kFirMaxGroups - 1) / kFirMaxGroups;
        const int size = (left + passes - 1) / passes;
        blocks[size - 1](c, taps, factor, stride, rows + column + kFirLanes * done, out + kFirLanes * done);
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
                       int column, int count, double* out)
{
    RunPasses(kPortableBlocks, c, taps, factor, rows, stride, column, count, out);
}

void PolyphaseAvx2(const float* c, int taps, int factor, const double* rows, std::ptrdiff_t stride, int column,
                   int count, double* out)
{
#if DTMF_FIR_AVX2
    if (g_bAvx2Fma) {
        RunPasses(kAvx2Blocks, c, taps, factor, rows, stride, column, count, out);
        return;
    }
#endif
    RunPasses(kPortableBlocks, c, taps, factor, rows, stride, column, count, out);
}

}  // namespace fir_kernels

void FirSumsPolyphase(const float* c, int taps, int factor, const double* rows, std::ptrdiff_t stride,
                      int column, int count, double* out)
{
    fir_kernels::PolyphaseAvx2(c, taps, factor, rows, stride, column, count, out);
}

int32_t LinearHistoryMakeRoom(double* line, int taps, int32_t end, int n)
{
    if (end + n <= taps - 1 + LinearHistoryRun(taps)) return end;
    const std::size_t kept = static_cast<std::size_t>(taps - 1);
    std::memmove(line, line + end - static_cast<int32_t>(kept), kept * sizeof(double));
    return taps - 1;
}

void FirSumsLinear(const float* c, int taps, const double* newest, int count, double* out)
{
    fir_kernels::PolyphaseAvx2(c, taps, 1, newest, 0, 0, count, out);
}

}  // namespace dtmf
