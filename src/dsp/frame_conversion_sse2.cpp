// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The SSE2 conversion of input words: four samples per vector, converted to
// float and scaled there (exact, as in the portable loops).
#include "dsp/frame_conversion.h"

#if defined(__SSE2__)

#include <emmintrin.h>

#include <cstddef>

namespace dtmf {
namespace frame_conversion {

int InterleavedSse2(const uint8_t* words, int width, int n, float* ch0, float* ch1, uint32_t* channel1)
{
    const __m128 scale = _mm_set1_ps(static_cast<float>(kSampleScale));
    __m128i any = _mm_setzero_si128();  // channel 1's samples or-ed
    int i = 0;
    if (width == 2) {
        for (; i + 4 <= n; i += 4) {
            const __m128i pairs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + 4 * static_cast<std::ptrdiff_t>(i)));
            const __m128i first = _mm_srai_epi32(_mm_slli_epi32(pairs, 16), 16);
            const __m128i second = _mm_srai_epi32(pairs, 16);
            any = _mm_or_si128(any, second);
            _mm_storeu_ps(ch0 + i, _mm_mul_ps(_mm_cvtepi32_ps(first), scale));
            _mm_storeu_ps(ch1 + i, _mm_mul_ps(_mm_cvtepi32_ps(second), scale));
        }
    } else {
        for (; i + 4 <= n; i += 4) {
            // Bits 8 to 23 of each word, sign-extended.
            const uint8_t* w = words + 8 * static_cast<std::ptrdiff_t>(i);
            const __m128i a = _mm_srai_epi32(_mm_slli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w)), 8), 16);
            const __m128i b =
                _mm_srai_epi32(_mm_slli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 16)), 8), 16);
            const __m128 fa = _mm_cvtepi32_ps(a);
            const __m128 fb = _mm_cvtepi32_ps(b);
            // Channel 1 is in the odd words: lanes 1 and 3 of a and b.
            any = _mm_or_si128(any, _mm_srli_epi64(_mm_or_si128(a, b), 32));
            _mm_storeu_ps(ch0 + i, _mm_mul_ps(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(2, 0, 2, 0)), scale));
            _mm_storeu_ps(ch1 + i, _mm_mul_ps(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(3, 1, 3, 1)), scale));
        }
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(any, _mm_setzero_si128())) != 0xffff) *channel1 |= 1u;
    return i;
}

int MonoSse2(const uint8_t* words, int width, int n, float* ch0)
{
    const __m128 scale = _mm_set1_ps(static_cast<float>(kSampleScale));
    int i = 0;
    if (width == 2) {
        for (; i + 8 <= n; i += 8) {
            const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + 2 * static_cast<std::ptrdiff_t>(i)));
            const __m128i low = _mm_srai_epi32(_mm_unpacklo_epi16(w, w), 16);
            const __m128i high = _mm_srai_epi32(_mm_unpackhi_epi16(w, w), 16);
            _mm_storeu_ps(ch0 + i, _mm_mul_ps(_mm_cvtepi32_ps(low), scale));
            _mm_storeu_ps(ch0 + i + 4, _mm_mul_ps(_mm_cvtepi32_ps(high), scale));
        }
    } else {
        for (; i + 4 <= n; i += 4) {
            // Bits 8 to 23 of each word, sign-extended.
            const __m128i a = _mm_srai_epi32(
                _mm_slli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(words + 4 * static_cast<std::ptrdiff_t>(i))), 8), 16);
            _mm_storeu_ps(ch0 + i, _mm_mul_ps(_mm_cvtepi32_ps(a), scale));
        }
    }
    return i;
}

}  // namespace frame_conversion
}  // namespace dtmf

#endif
