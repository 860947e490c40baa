#include "dsp/goertzel_kernels.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(_WIN32)
#define DTMF_GOERTZEL_AVX2 1
#include <immintrin.h>
#else
#define DTMF_GOERTZEL_AVX2 0
#endif

namespace dtmf {
namespace goertzel_kernels {

#if DTMF_GOERTZEL_AVX2
static_assert(kGoertzelBins == 16, "four registers of four bins");

__attribute__((target("avx2,fma"))) void ResonateAvx2(const double* coefficients, double* s1, double* s2,
                                                       const double* x, int n)
{
    // Four independent resonator chains: each sample costs one fused
    // multiply-add of latency per chain, and the chains overlap.
    const __m256d c0 = _mm256_loadu_pd(coefficients);
    const __m256d c1 = _mm256_loadu_pd(coefficients + 4);
    const __m256d c2 = _mm256_loadu_pd(coefficients + 8);
    const __m256d c3 = _mm256_loadu_pd(coefficients + 12);
    __m256d a0 = _mm256_loadu_pd(s1), a1 = _mm256_loadu_pd(s1 + 4);
    __m256d a2 = _mm256_loadu_pd(s1 + 8), a3 = _mm256_loadu_pd(s1 + 12);
    __m256d b0 = _mm256_loadu_pd(s2), b1 = _mm256_loadu_pd(s2 + 4);
    __m256d b2 = _mm256_loadu_pd(s2 + 8), b3 = _mm256_loadu_pd(s2 + 12);
    for (int i = 0; i < n; ++i) {
        const __m256d v = _mm256_broadcast_sd(x + i);
        const __m256d n0 = _mm256_fmadd_pd(c0, a0, _mm256_sub_pd(v, b0));
        const __m256d n1 = _mm256_fmadd_pd(c1, a1, _mm256_sub_pd(v, b1));
        const __m256d n2 = _mm256_fmadd_pd(c2, a2, _mm256_sub_pd(v, b2));
        const __m256d n3 = _mm256_fmadd_pd(c3, a3, _mm256_sub_pd(v, b3));
        b0 = a0; b1 = a1; b2 = a2; b3 = a3;
        a0 = n0; a1 = n1; a2 = n2; a3 = n3;
    }
    _mm256_storeu_pd(s1, a0); _mm256_storeu_pd(s1 + 4, a1);
    _mm256_storeu_pd(s1 + 8, a2); _mm256_storeu_pd(s1 + 12, a3);
    _mm256_storeu_pd(s2, b0); _mm256_storeu_pd(s2 + 4, b1);
    _mm256_storeu_pd(s2 + 8, b2); _mm256_storeu_pd(s2 + 12, b3);
}
#else
void ResonateAvx2(const double* coefficients, double* s1, double* s2, const double* x, int n)
{
    ResonatePortable(coefficients, s1, s2, x, n);
}
#endif

}  // namespace goertzel_kernels
}  // namespace dtmf
