// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The AVX2 conversion of input words: eight samples per vector, converted
// to float and scaled there (exact, as in the portable loops, which convert
// the last few). Its functions carry DTMF_TARGET_AVX2_FMA, so one build runs
// on any x86-64; frame_conversion.cpp calls them only where
// UseAvx2FmaKernels() is true.
#include "dsp/frame_conversion.h"

#include <cstddef>

#if DTMF_HAVE_AVX2_FMA_KERNELS
#include <immintrin.h>
#endif

namespace dtmf {
namespace frame_conversion {

#if DTMF_HAVE_AVX2_FMA_KERNELS

namespace {
DTMF_TARGET_AVX2_FMA inline __m256i Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
// Bits 8 to 23 of each 32-bit lane, sign-extended.
DTMF_TARGET_AVX2_FMA inline __m256i Samples24(__m256i v) { return _mm256_srai_epi32(_mm256_slli_epi32(v, 8), 16); }
DTMF_TARGET_AVX2_FMA inline __m256 Scaled(__m256i v)
{
    return _mm256_mul_ps(_mm256_cvtepi32_ps(v), _mm256_set1_ps(static_cast<float>(kSampleScale)));
}
}  // namespace

DTMF_TARGET_AVX2_FMA void InterleavedAvx2(const uint8_t* words, int width, int n, float* ch0, float* ch1,
                                          uint32_t* channel1)
{
    __m256i any = _mm256_setzero_si256();  // channel 1's samples or-ed
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i first, second;
        if (width == 2) {
            const __m256i pairs = Load(words + 4 * static_cast<std::ptrdiff_t>(i));
            first = _mm256_srai_epi32(_mm256_slli_epi32(pairs, 16), 16);
            second = _mm256_srai_epi32(pairs, 16);
        } else {
            // Eight frames of two words: the first words of four frames, then
            // their second words, in each half; then the halves regrouped.
            const uint8_t* p = words + 8 * static_cast<std::ptrdiff_t>(i);
            const __m256i order = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
            const __m256i a = _mm256_permutevar8x32_epi32(Load(p), order);
            const __m256i b = _mm256_permutevar8x32_epi32(Load(p + 32), order);
            first = Samples24(_mm256_permute2x128_si256(a, b, 0x20));
            second = Samples24(_mm256_permute2x128_si256(a, b, 0x31));
        }
        any = _mm256_or_si256(any, second);
        _mm256_storeu_ps(ch0 + i, Scaled(first));
        _mm256_storeu_ps(ch1 + i, Scaled(second));
    }
    if (!_mm256_testz_si256(any, any)) *channel1 |= 1u;
    const std::ptrdiff_t done = 2 * static_cast<std::ptrdiff_t>(width) * i;
    InterleavedPortable(words + done, width, n - i, ch0 + i, ch1 + i, channel1);
}

DTMF_TARGET_AVX2_FMA void MonoAvx2(const uint8_t* words, int width, int n, float* ch0)
{
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const uint8_t* p = words + static_cast<std::ptrdiff_t>(width) * i;
        const __m256i samples = width == 2 ? _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)))
                                           : Samples24(Load(p));
        _mm256_storeu_ps(ch0 + i, Scaled(samples));
    }
    MonoPortable(words + static_cast<std::ptrdiff_t>(width) * i, width, n - i, ch0 + i);
}

#else

void InterleavedAvx2(const uint8_t* words, int width, int n, float* ch0, float* ch1, uint32_t* channel1)
{
    InterleavedPortable(words, width, n, ch0, ch1, channel1);
}

void MonoAvx2(const uint8_t* words, int width, int n, float* ch0) { MonoPortable(words, width, n, ch0); }

#endif

}  // namespace frame_conversion
}  // namespace dtmf
