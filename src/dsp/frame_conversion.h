// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The decoder's input words as floats: 16-bit samples, or bits 8 to 23 of
// 32-bit words read as a signed 16-bit sample, times 2^-15 (so -32768
// becomes -1.0). Words may be aligned to anything. The portable loops
// (frame_conversion.cpp) and the AVX2 ones (frame_conversion_avx2.cpp) give
// the same values: a 16-bit sample times 2^-15 is exact in single
// precision, so the scaling may be done there.
#ifndef DTMF_DSP_FRAME_CONVERSION_H
#define DTMF_DSP_FRAME_CONVERSION_H

#include <cstdint>

#include "dsp/cpu_features.h"

namespace dtmf {

// 2^-15, the weight of one step of a 16-bit sample.
constexpr double kSampleScale = 1.0 / 32768.0;

// The 16-bit sample carried by bits 8 to 23 of a 32-bit word.
inline int32_t SampleOf24BitWord(int32_t word)
{
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(word >> 8) & 0xffffu));
}

// n pairs of interleaved words of width bytes (2 or 4), de-interleaved into
// ch0 and ch1. True when every sample of channel 1 is zero: the decoder then
// need not look at that channel's frame again.
bool ConvertInterleavedWords(const uint8_t* words, int width, int n, float* ch0, float* ch1);
// n words of width bytes into ch0.
void ConvertMonoWords(const uint8_t* words, int width, int n, float* ch0);

// The variants, for tests. The interleaved ones or their channel 1's
// samples into *channel1. The AVX2 ones run only where UseAvx2FmaKernels()
// is true.
namespace frame_conversion {
void InterleavedPortable(const uint8_t* words, int width, int n, float* ch0, float* ch1, uint32_t* channel1);
void MonoPortable(const uint8_t* words, int width, int n, float* ch0);
void InterleavedAvx2(const uint8_t* words, int width, int n, float* ch0, float* ch1, uint32_t* channel1);
void MonoAvx2(const uint8_t* words, int width, int n, float* ch0);
}  // namespace frame_conversion

}  // namespace dtmf

#endif
