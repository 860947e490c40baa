// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The telephone receiver's input: host words to the one signal it analyses
// (mono, or channel 0 minus channel 1 formed in integers), scaled to full
// scale 1. Built for AVX2 where the processor has it; both builds give the
// same bits.
#ifndef DTMF_DECODER_TELEPHONE_TELEPHONE_INPUT_H
#define DTMF_DECODER_TELEPHONE_TELEPHONE_INPUT_H

#include <cstdint>

namespace dtmf {

// n samples from words of bytesPerSample (2, or 4 with a 24-bit sample in
// the low three bytes), one word a sample when mono, else pairs.
void ConvertTelephoneInput(const uint8_t* words, int32_t bytesPerSample, bool mono, int32_t n, float* x);

namespace telephone_input_testing {
// The two builds, for the test that compares them.
void ConvertPortable(const uint8_t* words, int32_t bytesPerSample, bool mono, int32_t n, float* x);
void ConvertAvx2(const uint8_t* words, int32_t bytesPerSample, bool mono, int32_t n, float* x);
}  // namespace telephone_input_testing

}  // namespace dtmf

#endif
