// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The AVX2 conversion of 16-bit input words: eight samples per vector,
// converted to float and scaled there (exact, as in the portable loops).
// Its functions carry DTMF_TARGET_AVX2_FMA, so one build runs on any x86-64;
// frame_conversion.cpp calls it only where UseAvx2FmaKernels() is true.
#include "dsp/frame_conversion.h"

#if DTMF_HAVE_AVX2_FMA_KERNELS

#include <immintrin.h>

#include <cstddef>

namespace dtmf {
namespace frame_conversion {

DTMF_TARGET_AVX2_FMA int InterleavedAvx2(const uint8_t* words, int n, float* ch0, float* ch1, uint32_t* channel1)
{
    const __m256 scale = _mm256_set1_ps(static_cast<float>(kSampleScale));
    __m256i any = _mm256_setzero_si256();  // channel 1's samples or-ed
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i pairs =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words + 4 * static_cast<std::ptrdiff_t>(i)));
        const __m256i first = _mm256_srai_epi32(_mm256_slli_epi32(pairs, 16), 16);
        const __m256i second = _mm256_srai_epi32(pairs, 16);
        any = _mm256_or_si256(any, second);
        _mm256_storeu_ps(ch0 + i, _mm256_mul_ps(_mm256_cvtepi32_ps(first), scale));
        _mm256_storeu_ps(ch1 + i, _mm256_mul_ps(_mm256_cvtepi32_ps(second), scale));
    }
    if (!_mm256_testz_si256(any, any)) *channel1 |= 1u;
    return i;
}

DTMF_TARGET_AVX2_FMA int MonoAvx2(const uint8_t* words, int n, float* ch0)
{
    const __m256 scale = _mm256_set1_ps(static_cast<float>(kSampleScale));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i samples = _mm256_cvtepi16_epi32(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + 2 * static_cast<std::ptrdiff_t>(i))));
        _mm256_storeu_ps(ch0 + i, _mm256_mul_ps(_mm256_cvtepi32_ps(samples), scale));
    }
    return i;
}

}  // namespace frame_conversion
}  // namespace dtmf

#endif
