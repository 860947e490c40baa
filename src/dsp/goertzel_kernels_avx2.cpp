// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "dsp/goertzel_kernels.h"

#include "dsp/cpu_features.h"

#if DTMF_HAVE_AVX2_FMA_KERNELS
#include <immintrin.h>
#endif

namespace dtmf {
namespace goertzel_kernels {

#if DTMF_HAVE_AVX2_FMA_KERNELS
static_assert(kGoertzelBins == 16, "two registers of eight bins");

namespace {

// The two chains' latest values: s1 and s2 of bins 0..7 and 8..15 each.
struct sChains {
    __m256 a10, a11, a20, a21;  // first half
    __m256 b10, b11, b20, b21;  // second half
};

// One sample through eight resonators (a lambda would not carry the
// target attribute).
DTMF_TARGET_AVX2_FMA inline void Step(__m256 c, __m256& s1, __m256& s2, __m256 in)
{
    const __m256 s0 = _mm256_fmadd_ps(c, s1, _mm256_sub_ps(in, s2));
    s2 = s1;
    s1 = s0;
}

DTMF_TARGET_AVX2_FMA inline sChains Resonate(const float* coefficients, const float* x, int n)
{
    // Two registers of eight bins per chain, two chains a sample each per
    // step: four independent chains of fused multiply-adds, which overlap.
    const __m256 c0 = _mm256_loadu_ps(coefficients), c1 = _mm256_loadu_ps(coefficients + 8);
    __m256 a10 = _mm256_setzero_ps(), a11 = a10, a20 = a10, a21 = a10;
    __m256 b10 = a10, b11 = a10, b20 = a10, b21 = a10;
    const int half = n / 2;
    // Two samples a round, each writing its new s1 over the old s2: no
    // register moves, and the sixteen registers hold the state without
    // spills.
    int i = 0;
    for (; i + 2 <= half; i += 2) {
        const __m256 u0 = _mm256_broadcast_ss(x + i), v0 = _mm256_broadcast_ss(x + half + i);
        a20 = _mm256_fmadd_ps(c0, a10, _mm256_sub_ps(u0, a20));
        a21 = _mm256_fmadd_ps(c1, a11, _mm256_sub_ps(u0, a21));
        b20 = _mm256_fmadd_ps(c0, b10, _mm256_sub_ps(v0, b20));
        b21 = _mm256_fmadd_ps(c1, b11, _mm256_sub_ps(v0, b21));
        const __m256 u1 = _mm256_broadcast_ss(x + i + 1), v1 = _mm256_broadcast_ss(x + half + i + 1);
        a10 = _mm256_fmadd_ps(c0, a20, _mm256_sub_ps(u1, a10));
        a11 = _mm256_fmadd_ps(c1, a21, _mm256_sub_ps(u1, a11));
        b10 = _mm256_fmadd_ps(c0, b20, _mm256_sub_ps(v1, b10));
        b11 = _mm256_fmadd_ps(c1, b21, _mm256_sub_ps(v1, b11));
    }
    if (i < half) {
        const __m256 u = _mm256_broadcast_ss(x + i), v = _mm256_broadcast_ss(x + half + i);
        Step(c0, a10, a20, u);
        Step(c1, a11, a21, u);
        Step(c0, b10, b20, v);
        Step(c1, b11, b21, v);
    }
    if (n - half > half) {
        const __m256 v = _mm256_broadcast_ss(x + n - 1);
        Step(c0, b10, b20, v);
        Step(c1, b11, b21, v);
    }
    return {a10, a11, a20, a21, b10, b11, b20, b21};
}

// Bins b .. b + 3 of BlockPortable's end of block, operation for operation
// (no fused multiply-adds here: the portable end has none).
DTMF_TARGET_AVX2_FMA inline void EndQuad(sGoertzelTables& t, int b, __m128 s1First, __m128 s2First,
                                         __m128 s1Second, __m128 s2Second, __m256d scale, __m256d mean, float* re,
                                         float* im)
{
    const __m256d a1 = _mm256_cvtps_pd(s1First), a2 = _mm256_cvtps_pd(s2First);
    const __m256d b1 = _mm256_cvtps_pd(s1Second), b2 = _mm256_cvtps_pd(s2Second);
    const __m256d cosine = _mm256_loadu_pd(t.cosine + b), sine = _mm256_loadu_pd(t.sine + b);
    const __m256d shiftRe = _mm256_loadu_pd(t.shiftRe + b), shiftIm = _mm256_loadu_pd(t.shiftIm + b);
    const __m256d ar = _mm256_sub_pd(a1, _mm256_mul_pd(cosine, a2));
    const __m256d ai = _mm256_mul_pd(sine, a2);
    const __m256d yr =
        _mm256_sub_pd(_mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(ar, shiftRe), _mm256_mul_pd(ai, shiftIm)),
                                    _mm256_sub_pd(b1, _mm256_mul_pd(cosine, b2))),
                      _mm256_mul_pd(mean, _mm256_loadu_pd(t.meanRe + b)));
    const __m256d yi =
        _mm256_sub_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(ar, shiftIm), _mm256_mul_pd(ai, shiftRe)),
                                    _mm256_mul_pd(sine, b2)),
                      _mm256_mul_pd(mean, _mm256_loadu_pd(t.meanIm + b)));
    const __m256d pr = _mm256_loadu_pd(t.phaseRe + b), pi = _mm256_loadu_pd(t.phaseIm + b);
    const __m256d outRe = _mm256_mul_pd(scale, _mm256_sub_pd(_mm256_mul_pd(yr, pr), _mm256_mul_pd(yi, pi)));
    const __m256d outIm = _mm256_mul_pd(scale, _mm256_add_pd(_mm256_mul_pd(yr, pi), _mm256_mul_pd(yi, pr)));
    _mm_storeu_ps(re + b, _mm256_cvtpd_ps(outRe));
    _mm_storeu_ps(im + b, _mm256_cvtpd_ps(outIm));
    const __m256d stepRe = _mm256_loadu_pd(t.stepRe + b), stepIm = _mm256_loadu_pd(t.stepIm + b);
    const __m256d nr = _mm256_sub_pd(_mm256_mul_pd(pr, stepRe), _mm256_mul_pd(pi, stepIm));
    const __m256d ni = _mm256_add_pd(_mm256_mul_pd(pr, stepIm), _mm256_mul_pd(pi, stepRe));
    const __m256d norm = _mm256_add_pd(_mm256_mul_pd(nr, nr), _mm256_mul_pd(ni, ni));
    const __m256d fix = _mm256_sub_pd(_mm256_set1_pd(1.5), _mm256_mul_pd(_mm256_set1_pd(0.5), norm));
    _mm256_storeu_pd(t.phaseRe + b, _mm256_mul_pd(nr, fix));
    _mm256_storeu_pd(t.phaseIm + b, _mm256_mul_pd(ni, fix));
}

// IsZeroBlock eight samples at a time.
DTMF_TARGET_AVX2_FMA inline bool ZeroBlock(const float* x, int n)
{
    __m256i bits = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= n; i += 8) bits = _mm256_or_si256(bits, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + i)));
    return _mm256_testz_si256(bits, bits) != 0 && IsZeroBlock(x + i, n - i);
}

DTMF_TARGET_AVX2_FMA inline __m128 Low(__m256 v) { return _mm256_castps256_ps128(v); }
DTMF_TARGET_AVX2_FMA inline __m128 High(__m256 v) { return _mm256_extractf128_ps(v, 1); }

}  // namespace

DTMF_TARGET_AVX2_FMA void ResonateAvx2(const float* coefficients, const float* x, int n, float* first, float* second)
{
    const sChains s = Resonate(coefficients, x, n);
    _mm256_storeu_ps(first, s.a10); _mm256_storeu_ps(first + 8, s.a11);
    _mm256_storeu_ps(first + 16, s.a20); _mm256_storeu_ps(first + 24, s.a21);
    _mm256_storeu_ps(second, s.b10); _mm256_storeu_ps(second + 8, s.b11);
    _mm256_storeu_ps(second + 16, s.b20); _mm256_storeu_ps(second + 24, s.b21);
}

// BlockSumPortable's order, its four running sums in one register: off the
// resonators' chains, so it runs in their shadow.
DTMF_TARGET_AVX2_FMA double BlockSumAvx2(const float* x, int n)
{
    __m256d sums = _mm256_setzero_pd();
    int i = 0;
    for (; i + 4 <= n; i += 4) sums = _mm256_add_pd(sums, _mm256_cvtps_pd(_mm_loadu_ps(x + i)));
    alignas(32) double lanes[4];
    _mm256_store_pd(lanes, sums);
    for (; i < n; ++i) lanes[i & 3] += static_cast<double>(x[i]);
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}

DTMF_TARGET_AVX2_FMA void BlockAvx2(sGoertzelTables& t, const float* x, int n, float* re, float* im)
{
    // The resonators' values go to the end of the block in registers: a
    // round trip through memory, in halves of the registers the resonators
    // wrote, cost more than the arithmetic.
    // A block of zeros: the resonators at rest, +0 each, and a mean of +0.
    const bool silent = ZeroBlock(x, n);
    const __m256 zero = _mm256_setzero_ps();
    const sChains s = silent ? sChains{zero, zero, zero, zero, zero, zero, zero, zero} : Resonate(t.coefficient, x, n);
    const __m256d k = _mm256_set1_pd(t.scale);
    const __m256d m = _mm256_set1_pd(silent ? 0.0 : BlockSumAvx2(x, n) / static_cast<double>(n));
    EndQuad(t, 0, Low(s.a10), Low(s.a20), Low(s.b10), Low(s.b20), k, m, re, im);
    EndQuad(t, 4, High(s.a10), High(s.a20), High(s.b10), High(s.b20), k, m, re, im);
    EndQuad(t, 8, Low(s.a11), Low(s.a21), Low(s.b11), Low(s.b21), k, m, re, im);
    EndQuad(t, 12, High(s.a11), High(s.a21), High(s.b11), High(s.b21), k, m, re, im);
}
// The conversions with every lane kept: the unmasked ones pass the
// compiler an undefined source that GCC 12 warns about.
DTMF_TARGET_AVX512 static inline __m512d Widen(__m256 v) { return _mm512_maskz_cvtps_pd(0xFF, v); }
DTMF_TARGET_AVX512 static inline __m256 Narrow(__m512d v)
{
    return _mm512_mask_cvtpd_ps(_mm256_setzero_ps(), 0xFF, v);
}

// EndQuad's operations on eight bins.
DTMF_TARGET_AVX512 static inline void EndOct(sGoertzelTables& t, int b, __m256 s1First, __m256 s2First, __m256 s1Second,
                                      __m256 s2Second, __m512d scale, __m512d mean, float* re, float* im)
{
    const __m512d a1 = Widen(s1First), a2 = Widen(s2First);
    const __m512d b1 = Widen(s1Second), b2 = Widen(s2Second);
    const __m512d cosine = _mm512_loadu_pd(t.cosine + b), sine = _mm512_loadu_pd(t.sine + b);
    const __m512d shiftRe = _mm512_loadu_pd(t.shiftRe + b), shiftIm = _mm512_loadu_pd(t.shiftIm + b);
    const __m512d ar = _mm512_sub_pd(a1, _mm512_mul_pd(cosine, a2));
    const __m512d ai = _mm512_mul_pd(sine, a2);
    const __m512d yr =
        _mm512_sub_pd(_mm512_add_pd(_mm512_sub_pd(_mm512_mul_pd(ar, shiftRe), _mm512_mul_pd(ai, shiftIm)),
                                    _mm512_sub_pd(b1, _mm512_mul_pd(cosine, b2))),
                      _mm512_mul_pd(mean, _mm512_loadu_pd(t.meanRe + b)));
    const __m512d yi =
        _mm512_sub_pd(_mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(ar, shiftIm), _mm512_mul_pd(ai, shiftRe)),
                                    _mm512_mul_pd(sine, b2)),
                      _mm512_mul_pd(mean, _mm512_loadu_pd(t.meanIm + b)));
    const __m512d pr = _mm512_loadu_pd(t.phaseRe + b), pi = _mm512_loadu_pd(t.phaseIm + b);
    const __m512d outRe = _mm512_mul_pd(scale, _mm512_sub_pd(_mm512_mul_pd(yr, pr), _mm512_mul_pd(yi, pi)));
    const __m512d outIm = _mm512_mul_pd(scale, _mm512_add_pd(_mm512_mul_pd(yr, pi), _mm512_mul_pd(yi, pr)));
    _mm256_storeu_ps(re + b, Narrow(outRe));
    _mm256_storeu_ps(im + b, Narrow(outIm));
    const __m512d stepRe = _mm512_loadu_pd(t.stepRe + b), stepIm = _mm512_loadu_pd(t.stepIm + b);
    const __m512d nr = _mm512_sub_pd(_mm512_mul_pd(pr, stepRe), _mm512_mul_pd(pi, stepIm));
    const __m512d ni = _mm512_add_pd(_mm512_mul_pd(pr, stepIm), _mm512_mul_pd(pi, stepRe));
    const __m512d norm = _mm512_add_pd(_mm512_mul_pd(nr, nr), _mm512_mul_pd(ni, ni));
    const __m512d fix = _mm512_sub_pd(_mm512_set1_pd(1.5), _mm512_mul_pd(_mm512_set1_pd(0.5), norm));
    _mm512_storeu_pd(t.phaseRe + b, _mm512_mul_pd(nr, fix));
    _mm512_storeu_pd(t.phaseIm + b, _mm512_mul_pd(ni, fix));
}

DTMF_TARGET_AVX512 void BlockAvx512(sGoertzelTables& t, const float* x, int n, float* re, float* im)
{
    const bool silent = ZeroBlock(x, n);
    const __m256 zero = _mm256_setzero_ps();
    const sChains s = silent ? sChains{zero, zero, zero, zero, zero, zero, zero, zero} : Resonate(t.coefficient, x, n);
    const __m512d k = _mm512_set1_pd(t.scale);
    const __m512d m = _mm512_set1_pd(silent ? 0.0 : BlockSumAvx2(x, n) / static_cast<double>(n));
    EndOct(t, 0, s.a10, s.a20, s.b10, s.b20, k, m, re, im);
    EndOct(t, 8, s.a11, s.a21, s.b11, s.b21, k, m, re, im);
}
#else
void BlockAvx512(sGoertzelTables& t, const float* x, int n, float* re, float* im) { BlockPortable(t, x, n, re, im); }

void ResonateAvx2(const float* coefficients, const float* x, int n, float* first, float* second)
{
    ResonatePortable(coefficients, x, n, first, second);
}

double BlockSumAvx2(const float* x, int n) { return BlockSumPortable(x, n); }

void BlockAvx2(sGoertzelTables& t, const float* x, int n, float* re, float* im)
{
    BlockPortable(t, x, n, re, im);
}
#endif

}  // namespace goertzel_kernels
}  // namespace dtmf
