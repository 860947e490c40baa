// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "dsp/frame_conversion.h"

#include <cstddef>
#include <cstring>

namespace dtmf {

namespace frame_conversion {

// Or-s into *channel1 without clearing it, so the caller must start it at zero; this lets
// InterleavedAvx2 pass its last n % 8 frames here and keep what its vectors found.
void InterleavedPortable(const uint8_t* words, int width, int n, float* ch0, float* ch1, uint32_t* channel1)
{
    uint32_t any = 0;
    for (int i = 0; i < n; ++i) {
        if (width == 2) {
            int16_t w[2];
            // Copied bytewise because words may have any alignment; the index is widened first so
            // that the byte offset cannot overflow int.
            std::memcpy(w, words + 4 * static_cast<std::ptrdiff_t>(i), sizeof w);
            ch0[i] = static_cast<float>(w[0] * kSampleScale);
            ch1[i] = static_cast<float>(w[1] * kSampleScale);
            any |= static_cast<uint16_t>(w[1]);
        } else {
            int32_t w[2];
            std::memcpy(w, words + 8 * static_cast<std::ptrdiff_t>(i), sizeof w);
            // For example, the word 0x00C00000 carries 0xC000, which is -16384 and becomes -0.5.
            ch0[i] = static_cast<float>(SampleOf24BitWord(w[0]) * kSampleScale);
            ch1[i] = static_cast<float>(SampleOf24BitWord(w[1]) * kSampleScale);
            // Tests the extracted sample, not the word: 0x000000FF has bits set only below the
            // sample and still counts as zero.
            any |= static_cast<uint32_t>(SampleOf24BitWord(w[1])) & 0xffffu;
        }
    }
    *channel1 |= any;
}

void MonoPortable(const uint8_t* words, int width, int n, float* ch0)
{
    for (int i = 0; i < n; ++i) {
        if (width == 2) {
            int16_t w;
            std::memcpy(&w, words + 2 * static_cast<std::ptrdiff_t>(i), sizeof w);
            ch0[i] = static_cast<float>(w * kSampleScale);
        } else {
            int32_t w;
            std::memcpy(&w, words + 4 * static_cast<std::ptrdiff_t>(i), sizeof w);
            ch0[i] = static_cast<float>(SampleOf24BitWord(w) * kSampleScale);
        }
    }
}

}  // namespace frame_conversion

bool ConvertInterleavedWords(const uint8_t* words, int width, int n, float* ch0, float* ch1)
{
    uint32_t channel1 = 0;
    if (UseAvx2FmaKernels())
        frame_conversion::InterleavedAvx2(words, width, n, ch0, ch1, &channel1);
    else
        frame_conversion::InterleavedPortable(words, width, n, ch0, ch1, &channel1);
    // Only zero or nonzero has meaning here, since the AVX2 loop reduces its samples to a single
    // bit. With n = 0 the result is true.
    return channel1 == 0;
}

void ConvertMonoWords(const uint8_t* words, int width, int n, float* ch0)
{
    if (UseAvx2FmaKernels())
        frame_conversion::MonoAvx2(words, width, n, ch0);
    else
        frame_conversion::MonoPortable(words, width, n, ch0);
}

}  // namespace dtmf
