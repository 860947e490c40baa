// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "dsp/frame_conversion.h"

#include <cstddef>
#include <cstring>

namespace dtmf {

namespace frame_conversion {

// Converts raw input words to floats in two layers: portable loops that handle one frame at a
// time, and entry points that chain the vector variants ahead of them. Each stage reports how many
// frames it converted, and the running count moves the input and output pointers for the next. The
// interleaved stages also OR channel 1's samples into one shared accumulator, which becomes the
// silence result. A width other than 2 is read as 32-bit words.
void InterleavedPortable(const uint8_t* words, int width, int n, float* ch0, float* ch1, uint32_t* channel1)
{
    uint32_t any = 0;
    for (int i = 0; i < n; ++i) {
        if (width == 2) {
            int16_t w[2];
            std::memcpy(w, words + 4 * static_cast<std::ptrdiff_t>(i), sizeof w);
            ch0[i] = static_cast<float>(w[0] * kSampleScale);
            ch1[i] = static_cast<float>(w[1] * kSampleScale);
            // Only zero or nonzero matters here, so OR-ing bit patterns suffices; a sum could
            // cancel, as 5 and -5 would.
            any |= static_cast<uint16_t>(w[1]);
        } else {
            int32_t w[2];
            std::memcpy(w, words + 8 * static_cast<std::ptrdiff_t>(i), sizeof w);
            ch0[i] = static_cast<float>(SampleOf24BitWord(w[0]) * kSampleScale);
            ch1[i] = static_cast<float>(SampleOf24BitWord(w[1]) * kSampleScale);
            // Tests the extracted sample, not the raw word: 0x000000ff in channel 1 still counts
            // as silence.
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
            // For example, 0x00800000 carries 0x8000, which is -32768 and becomes -1.0.
            int32_t w;
            std::memcpy(&w, words + 4 * static_cast<std::ptrdiff_t>(i), sizeof w);
            ch0[i] = static_cast<float>(SampleOf24BitWord(w) * kSampleScale);
        }
    }
}

}  // namespace frame_conversion

// SSE2 is part of every x86-64 target, so that choice is made when
// building; the AVX2 loops, where they run, take the 16-bit words first and
// leave the last few to the narrower ones.
bool ConvertInterleavedWords(const uint8_t* words, int width, int n, float* ch0, float* ch1)
{
    uint32_t channel1 = 0;
    int done = 0;
#if DTMF_HAVE_AVX2_FMA_KERNELS
    if (width == 2 && UseAvx2FmaKernels()) done = frame_conversion::InterleavedAvx2(words, n, ch0, ch1, &channel1);
#endif
#if defined(__SSE2__)
    done += frame_conversion::InterleavedSse2(words + 2 * static_cast<std::ptrdiff_t>(width) * done, width, n - done,
                                              ch0 + done, ch1 + done, &channel1);
#endif
    // With 23 16-bit pairs, AVX2 takes 16, SSE2 4 and this loop 3; without vector stages it takes
    // all.
    frame_conversion::InterleavedPortable(words + 2 * static_cast<std::ptrdiff_t>(width) * done, width, n - done,
                                          ch0 + done, ch1 + done, &channel1);
    // No frames leaves the accumulator zero, so an empty block returns true.
    return channel1 == 0;
}

void ConvertMonoWords(const uint8_t* words, int width, int n, float* ch0)
{
    int done = 0;
#if DTMF_HAVE_AVX2_FMA_KERNELS
    if (width == 2 && UseAvx2FmaKernels()) done = frame_conversion::MonoAvx2(words, n, ch0);
#endif
#if defined(__SSE2__)
    // The offset is width bytes per frame, as there is one channel.
    done += frame_conversion::MonoSse2(words + static_cast<std::ptrdiff_t>(width) * done, width, n - done, ch0 + done);
#endif
    frame_conversion::MonoPortable(words + static_cast<std::ptrdiff_t>(width) * done, width, n - done, ch0 + done);
}

}  // namespace dtmf
