// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "decoder/telephone/telephone_input.h"

#include <cstddef>
#include <cstring>

#include "dsp/cpu_features.h"

namespace dtmf {

namespace {
// Full scale is a power of two: the product is exact, so scaling in single
// precision gives the bits of scaling in double and rounding after.
constexpr float kScale16 = 1.0f / 32768.0f;
constexpr float kScale24 = 1.0f / 8388608.0f;

int32_t Word24(const uint8_t* p)
{
    uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return static_cast<int32_t>(w << 8) >> 8;
}

int16_t Word16(const uint8_t* p)
{
    int16_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}
}  // namespace

namespace telephone_input {

// Differences of 24-bit samples take 25 bits: the conversion to float
// rounds them as the conversion of their scaled double did. One channel of
// pairs is read as mono words two words apart.
void ConvertPortable(const uint8_t* words, int32_t bytesPerSample, eTelephoneInput input, int32_t count, float* x)
{
    const std::ptrdiff_t n = count;  // offsets formed in ptrdiff_t
    const bool difference = input == eTelephoneInput::kDifference;
    const std::ptrdiff_t stride = WordsPerFrame(input);
    if (input == eTelephoneInput::kChannel1) words += bytesPerSample;
    if (bytesPerSample == 2) {
        if (!difference) {
            for (std::ptrdiff_t i = 0; i < n; ++i) x[i] = static_cast<float>(Word16(words + 2 * stride * i)) * kScale16;
        } else {
            for (std::ptrdiff_t i = 0; i < n; ++i)
                x[i] = static_cast<float>(Word16(words + 4 * i) - Word16(words + 4 * i + 2)) * kScale16;
        }
    } else if (!difference) {
        for (std::ptrdiff_t i = 0; i < n; ++i) x[i] = static_cast<float>(Word24(words + 4 * stride * i)) * kScale24;
    } else {
        for (std::ptrdiff_t i = 0; i < n; ++i)
            x[i] = static_cast<float>(Word24(words + 8 * i) - Word24(words + 8 * i + 4)) * kScale24;
    }
}

}  // namespace telephone_input

void ConvertTelephoneInput(const uint8_t* words, int32_t bytesPerSample, eTelephoneInput input, int32_t n, float* x)
{
    if (UseAvx2FmaKernels())
        telephone_input::ConvertAvx2(words, bytesPerSample, input, n, x);
    else
        telephone_input::ConvertPortable(words, bytesPerSample, input, n, x);
}

}  // namespace dtmf
