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

// Does the zoom and the key-bin sums eight floats at a time, each lane in the portable loops'
// order of operations. A zoom builds four vectors of sums per half window, then permutes them into
// that half's sixteen output lanes. Loads and stores are unaligned, so callers owe no alignment.
// In a build without the AVX2 kernels both names forward to the portable loops, so the dispatching
// functions can call them either way.
DTMF_TARGET_AVX2_FMA void ZoomAvx2(const float* rampRe, const float* rampIm, int blocks, int bin, const float* const* re,
              const float* const* im, float (*outRe)[kZoomStepLanes], float (*outIm)[kZoomStepLanes])
{
    static_assert(kZoomRampLanes == 8 && kZoomCentreStep == 4 && kZoomStepLanes == 16, "one vector read per block, the lanes below");
    const int half = blocks / 2;
    for (int h = 0; h < 2; ++h) {
        __m256 ur = _mm256_setzero_ps(), ui = ur, lr = ur, li = ur;
        for (int m = h * half; m < (h + 1) * half; ++m) {
            const __m256 zr = _mm256_set1_ps(re[m][bin]), zi = _mm256_set1_ps(im[m][bin]);
            // Blocks lie five floats apart but eight are read: block 1 of bin 0 starts at 5 and
            // reads 5 to 12, the last three being block 2's. Lanes 5 to 7 of the sums therefore
            // hold foreign products and must not reach the output. The table's last block reads
            // three floats past its own, the room ZoomRampSize adds.
            const __m256 rr = _mm256_loadu_ps(rampRe + ZoomRampIndex(bin, m, blocks));
            const __m256 ri = _mm256_loadu_ps(rampIm + ZoomRampIndex(bin, m, blocks));
            const __m256 a = _mm256_mul_ps(zr, rr), b = _mm256_mul_ps(zi, ri);
            const __m256 c = _mm256_mul_ps(zr, ri), d = _mm256_mul_ps(zi, rr);
            ur = _mm256_add_ps(ur, _mm256_sub_ps(a, b));
            ui = _mm256_add_ps(ui, _mm256_add_ps(c, d));
            lr = _mm256_add_ps(lr, _mm256_add_ps(a, b));
            li = _mm256_add_ps(li, _mm256_sub_ps(d, c));
        }
        // ZoomLanes' order in registers: steps 0..3 from the lower sums
        // (distance 4..1), the centre and 5..7 from the upper ones, step 8
        // alone in the second vector.
        const __m256i below = _mm256_setr_epi32(4, 3, 2, 1, 0, 0, 0, 0);
        // Lanes 0 to 3 here, like 4 to 7 of below, are fillers that the blend discards.
        const __m256i above = _mm256_setr_epi32(0, 0, 0, 0, 0, 1, 2, 3);
        const __m256i last = _mm256_setr_epi32(4, 0, 0, 0, 0, 0, 0, 0);
        // All bits set in lane 0 pass step 8 unchanged; the zero lanes clear the copies of the
        // centre sum that last puts in steps 9 to 15.
        const __m256 first = _mm256_castsi256_ps(_mm256_setr_epi32(-1, 0, 0, 0, 0, 0, 0, 0));
        constexpr int kUpperHalf = 0xF0;
        _mm256_storeu_ps(outRe[h], _mm256_blend_ps(_mm256_permutevar8x32_ps(lr, below), _mm256_permutevar8x32_ps(ur, above), kUpperHalf));
        _mm256_storeu_ps(outIm[h], _mm256_blend_ps(_mm256_permutevar8x32_ps(li, below), _mm256_permutevar8x32_ps(ui, above), kUpperHalf));
        _mm256_storeu_ps(outRe[h] + 8, _mm256_and_ps(_mm256_permutevar8x32_ps(ur, last), first));
        _mm256_storeu_ps(outIm[h] + 8, _mm256_and_ps(_mm256_permutevar8x32_ps(ui, last), first));
    }
}

DTMF_TARGET_AVX2_FMA void KeyPowersAvx2(const float* taper, int blocks, const float* const* re, const float* const* im, float* power)
{
    static_assert(kZoomKeyBins == 8, "the key bins fill one vector");
    __m256 sr = _mm256_setzero_ps(), si = sr;
    for (int m = 0; m < blocks; ++m) {
        const __m256 t = _mm256_set1_ps(taper[m]);
        // Reads eight floats of every block, so each must hold at least kZoomKeyBins bins.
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
