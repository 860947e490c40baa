// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The AVX2 conversion of the telephone receiver's input: eight samples a
// vector, converted to float and scaled there (exact, or for differences
// of 24-bit words rounded once, as in the portable loops, which convert the
// last few samples).
#include "decoder/telephone/telephone_input.h"

#include <cstddef>

#include "dsp/cpu_features.h"

#if DTMF_HAVE_AVX2_FMA_KERNELS
#include <immintrin.h>
#endif

namespace dtmf {
namespace telephone_input {

#if DTMF_HAVE_AVX2_FMA_KERNELS

namespace {
// Eight 32-bit lanes, each from its own word of a frame: the frame's first
// word (low half of the lane) or its second.
DTMF_TARGET_AVX2_FMA inline __m256i Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
DTMF_TARGET_AVX2_FMA inline __m256i LowHalves(__m256i v) { return _mm256_srai_epi32(_mm256_slli_epi32(v, 16), 16); }
DTMF_TARGET_AVX2_FMA inline __m256i HighHalves(__m256i v) { return _mm256_srai_epi32(v, 16); }
// Eight 24-bit samples in the low three bytes of 32-bit words.
DTMF_TARGET_AVX2_FMA inline __m256i Words24(__m256i v) { return _mm256_srai_epi32(_mm256_slli_epi32(v, 8), 8); }
// The first and second words of eight frames of two 32-bit words.
DTMF_TARGET_AVX2_FMA inline void Pairs24(const uint8_t* p, __m256i* first, __m256i* second)
{
    const __m256i order = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i a = _mm256_permutevar8x32_epi32(Load(p), order);       // frames 0..3: firsts, seconds
    const __m256i b = _mm256_permutevar8x32_epi32(Load(p + 32), order);  // frames 4..7
    *first = _mm256_permute2x128_si256(a, b, 0x20);
    *second = _mm256_permute2x128_si256(a, b, 0x31);
}
}  // namespace

DTMF_TARGET_AVX2_FMA void ConvertAvx2(const uint8_t* words, int32_t bytesPerSample, eTelephoneInput input, int32_t n,
                                      float* x)
{
    const __m256 scale = _mm256_set1_ps(bytesPerSample == 2 ? 1.0f / 32768.0f : 1.0f / 8388608.0f);
    const std::ptrdiff_t frameBytes = static_cast<std::ptrdiff_t>(bytesPerSample) * WordsPerFrame(input);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const uint8_t* p = words + frameBytes * i;
        __m256i v;
        if (bytesPerSample == 2) {
            if (input == eTelephoneInput::kMono) {
                v = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
            } else {
                const __m256i pairs = Load(p);
                v = input == eTelephoneInput::kDifference ? _mm256_sub_epi32(LowHalves(pairs), HighHalves(pairs))
                    : input == eTelephoneInput::kChannel0 ? LowHalves(pairs)
                                                          : HighHalves(pairs);
            }
        } else if (input == eTelephoneInput::kMono) {
            v = Words24(Load(p));
        } else {
            __m256i first, second;
            Pairs24(p, &first, &second);
            v = input == eTelephoneInput::kDifference ? _mm256_sub_epi32(Words24(first), Words24(second))
                : input == eTelephoneInput::kChannel0 ? Words24(first)
                                                      : Words24(second);
        }
        _mm256_storeu_ps(x + i, _mm256_mul_ps(_mm256_cvtepi32_ps(v), scale));
    }
    ConvertPortable(words + frameBytes * i, bytesPerSample, input, n - i, x + i);
}

#else

void ConvertAvx2(const uint8_t* words, int32_t bytesPerSample, eTelephoneInput input, int32_t n, float* x)
{
    ConvertPortable(words, bytesPerSample, input, n, x);
}

#endif

}  // namespace telephone_input
}  // namespace dtmf
