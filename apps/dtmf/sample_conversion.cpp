// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "sample_conversion.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dtmf {
namespace tool {
namespace {

#if defined(__SSE2__)
// Four samples in single precision: scaling by a power of two is exact (or
// overflows to an infinity, which clamps as the huge double would), clamping
// to integer bounds before rounding gives what clamping after it gives, and
// MAXPS returns its second operand for NaN, the low bound. The conversion
// rounds in the current rounding mode, as nearbyint does.
inline __m128i FourWords(const float* in, __m128 scale, __m128 low, __m128 high)
{
    const __m128 v = _mm_mul_ps(_mm_loadu_ps(in), scale);
    return _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(v, low), high));
}
#endif

}  // namespace

void SamplesToWords16(const float* in, std::size_t n, int16_t* out)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128 scale = _mm_set1_ps(static_cast<float>(kScale16));
    const __m128 low = _mm_set1_ps(static_cast<float>(kLow16));
    const __m128 high = _mm_set1_ps(static_cast<float>(kHigh16));
    for (; i + 8 <= n; i += 8) {
        const __m128i a = FourWords(in + i, scale, low, high);
        const __m128i b = FourWords(in + i + 4, scale, low, high);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(a, b));
    }
#endif
    for (; i < n; ++i) out[i] = static_cast<int16_t>(SampleToWord(in[i], kScale16, kLow16, kHigh16));
}

void SamplesToWords24(const float* in, std::size_t n, int32_t* out)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128 scale = _mm_set1_ps(static_cast<float>(kScale24));
    const __m128 low = _mm_set1_ps(static_cast<float>(kLow24));
    const __m128 high = _mm_set1_ps(static_cast<float>(kHigh24));
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), FourWords(in + i, scale, low, high));
#endif
    for (; i < n; ++i) out[i] = SampleToWord(in[i], kScale24, kLow24, kHigh24);
}

}  // namespace tool
}  // namespace dtmf
