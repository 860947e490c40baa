// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The telephone receiver's input: host words to the one signal it analyses
// (mono, channel 0 minus channel 1 formed in integers, or one channel of
// pairs), scaled to full scale 1. The portable loops (telephone_input.cpp)
// and the AVX2 ones (telephone_input_avx2.cpp) give the same bits.
#ifndef DTMF_DECODER_TELEPHONE_TELEPHONE_INPUT_H
#define DTMF_DECODER_TELEPHONE_TELEPHONE_INPUT_H

#include <cstdint>

namespace dtmf {

// What a receiver hears of the host's frames.
enum class eTelephoneInput {
    kMono,        // one word a frame
    kDifference,  // pairs: channel 0 minus channel 1
    kChannel0,    // pairs: channel 0 alone
    kChannel1,    // pairs: channel 1 alone
};

// Frames of the input hold two words, except for mono.
inline int32_t WordsPerFrame(eTelephoneInput input) { return input == eTelephoneInput::kMono ? 1 : 2; }

// n samples from words of bytesPerSample (2, or 4 with a 24-bit sample in
// the low three bytes), as input says.
void ConvertTelephoneInput(const uint8_t* words, int32_t bytesPerSample, eTelephoneInput input, int32_t n, float* x);

// The variants behind ConvertTelephoneInput. The AVX2 one runs only where
// UseAvx2FmaKernels() is true.
namespace telephone_input {
void ConvertPortable(const uint8_t* words, int32_t bytesPerSample, eTelephoneInput input, int32_t n, float* x);
void ConvertAvx2(const uint8_t* words, int32_t bytesPerSample, eTelephoneInput input, int32_t n, float* x);
}  // namespace telephone_input

}  // namespace dtmf

#endif
