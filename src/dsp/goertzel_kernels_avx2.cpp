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

__attribute__((target("avx2,fma"))) void ResonateAvx2(const float* coefficients, const float* x, int n,
                                                       float* first, float* second)
{
    // Two registers of eight bins per chain, two chains a sample each per
    // step: four independent chains of fused multiply-adds, which overlap.
    const __m256 c0 = _mm256_loadu_ps(coefficients), c1 = _mm256_loadu_ps(coefficients + 8);
    __m256 a10 = _mm256_setzero_ps(), a11 = a10, a20 = a10, a21 = a10;
    __m256 b10 = a10, b11 = a10, b20 = a10, b21 = a10;
    const int half = n / 2;
    for (int i = 0; i < half; ++i) {
        const __m256 u = _mm256_broadcast_ss(x + i), v = _mm256_broadcast_ss(x + half + i);
        const __m256 na0 = _mm256_fmadd_ps(c0, a10, _mm256_sub_ps(u, a20));
        const __m256 na1 = _mm256_fmadd_ps(c1, a11, _mm256_sub_ps(u, a21));
        const __m256 nb0 = _mm256_fmadd_ps(c0, b10, _mm256_sub_ps(v, b20));
        const __m256 nb1 = _mm256_fmadd_ps(c1, b11, _mm256_sub_ps(v, b21));
        a20 = a10; a21 = a11; b20 = b10; b21 = b11;
        a10 = na0; a11 = na1; b10 = nb0; b11 = nb1;
    }
    if (n - half > half) {
        const __m256 v = _mm256_broadcast_ss(x + n - 1);
        const __m256 nb0 = _mm256_fmadd_ps(c0, b10, _mm256_sub_ps(v, b20));
        const __m256 nb1 = _mm256_fmadd_ps(c1, b11, _mm256_sub_ps(v, b21));
        b20 = b10; b21 = b11;
        b10 = nb0; b11 = nb1;
    }
    _mm256_storeu_ps(first, a10); _mm256_storeu_ps(first + 8, a11);
    _mm256_storeu_ps(first + 16, a20); _mm256_storeu_ps(first + 24, a21);
    _mm256_storeu_ps(second, b10); _mm256_storeu_ps(second + 8, b11);
    _mm256_storeu_ps(second + 16, b20); _mm256_storeu_ps(second + 24, b21);
}
#else
void ResonateAvx2(const float* coefficients, const float* x, int n, float* first, float* second)
{
    ResonatePortable(coefficients, x, n, first, second);
}
#endif

}  // namespace goertzel_kernels
}  // namespace dtmf
