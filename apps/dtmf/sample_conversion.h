// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// sample_conversion.h - float samples at full scale 1.0 to the decoder's
// input words: 16-bit words, or 24-bit samples in 32-bit words.
#ifndef DTMF_TOOL_SAMPLE_CONVERSION_H
#define DTMF_TOOL_SAMPLE_CONVERSION_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace dtmf {
namespace tool {

// Full scale and range of each word.
constexpr double kScale16 = 32768.0;
constexpr double kLow16 = -32768.0;
constexpr double kHigh16 = 32767.0;
constexpr double kScale24 = 8388608.0;
constexpr double kLow24 = -8388608.0;
constexpr double kHigh24 = 8388607.0;

// One sample: scaled, rounded to nearest in the current rounding mode (ties
// to even by default), clamped to [low, high]; NaN gives low. The block
// conversions below give exactly these words.
inline int32_t SampleToWord(float sample, double scale, double low, double high)
{
    const double value = std::nearbyint(static_cast<double>(sample) * scale);
    return static_cast<int32_t>(std::min(high, std::max(low, value)));
}

// n samples to n words.
void SamplesToWords16(const float* in, std::size_t n, int16_t* out);
void SamplesToWords24(const float* in, std::size_t n, int32_t* out);

}  // namespace tool
}  // namespace dtmf

#endif
