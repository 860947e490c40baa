// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// Runs only where UseAvx2FmaKernels() says so. Multiplies and adds apart,
// never fused, as in the portable loops.
#include "dsp/cpu_features.h"
#include "dsp/zoom_kernels.h"

#if DTMF_HAVE_AVX2_FMA_KERNELS
#include <immintrin.h>
#endif

namespace dtmf {
namespace zoom_kernels {

#if DTMF_HAVE_AVX2_FMA_KERNELS

DTMF_TARGET_AVX2_FMA void ZoomAvx2(const float* rampRe, const float* rampIm, int blocks, int bin, const float* const* re,
              const float* const* im, float (*outRe)[kZoomStepLanes], float (*outIm)[kZoomStepLanes])
{
    static_assert(kZoomStepLanes == 16, "two vectors of steps");
    const int half = blocks / 2;
    for (int h = 0; h < 2; ++h) {
        __m256 r0 = _mm256_setzero_ps(), r1 = r0, i0 = r0, i1 = r0;
        for (int m = h * half; m < (h + 1) * half; ++m) {
            const __m256 zr = _mm256_set1_ps(re[m][bin]), zi = _mm256_set1_ps(im[m][bin]);
            const float* rr = rampRe + ZoomRampIndex(bin, m, blocks);
            const float* ri = rampIm + ZoomRampIndex(bin, m, blocks);
            const __m256 a0 = _mm256_loadu_ps(rr), a1 = _mm256_loadu_ps(rr + 8);
            const __m256 b0 = _mm256_loadu_ps(ri), b1 = _mm256_loadu_ps(ri + 8);
            r0 = _mm256_add_ps(r0, _mm256_sub_ps(_mm256_mul_ps(zr, a0), _mm256_mul_ps(zi, b0)));
            i0 = _mm256_add_ps(i0, _mm256_add_ps(_mm256_mul_ps(zr, b0), _mm256_mul_ps(zi, a0)));
            r1 = _mm256_add_ps(r1, _mm256_sub_ps(_mm256_mul_ps(zr, a1), _mm256_mul_ps(zi, b1)));
            i1 = _mm256_add_ps(i1, _mm256_add_ps(_mm256_mul_ps(zr, b1), _mm256_mul_ps(zi, a1)));
        }
        _mm256_storeu_ps(outRe[h], r0);
        _mm256_storeu_ps(outRe[h] + 8, r1);
        _mm256_storeu_ps(outIm[h], i0);
        _mm256_storeu_ps(outIm[h] + 8, i1);
    }
}

DTMF_TARGET_AVX2_FMA void KeyPowersAvx2(const float* taper, int blocks, const float* const* re, const float* const* im, float* power)
{
    static_assert(kZoomKeyBins == 8, "the key bins fill one vector");
    __m256 sr = _mm256_setzero_ps(), si = sr;
    for (int m = 0; m < blocks; ++m) {
        const __m256 t = _mm256_set1_ps(taper[m]);
        sr = _mm256_add_ps(sr, _mm256_mul_ps(t, _mm256_loadu_ps(re[m])));
        si = _mm256_add_ps(si, _mm256_mul_ps(t, _mm256_loadu_ps(im[m])));
    }
    _mm256_storeu_ps(power, _mm256_add_ps(_mm256_mul_ps(sr, sr), _mm256_mul_ps(si, si)));
}

#else

void ZoomAvx2(const float* rampRe, const float* rampIm, int blocks, int bin, const float* const* re,
              const float* const* im, float (*outRe)[kZoomStepLanes], float (*outIm)[kZoomStepLanes])
{
    ZoomPortable(rampRe, rampIm, blocks, bin, re, im, outRe, outIm);
}

void KeyPowersAvx2(const float* taper, int blocks, const float* const* re, const float* const* im, float* power)
{
    KeyPowersPortable(taper, blocks, re, im, power);
}

#endif

}  // namespace zoom_kernels
}  // namespace dtmf
