// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// Unit conversions shared by the coder, the decoder and the blocks. Each rule
// lives here once: the constants are single precision, the products are
// formed in double precision, and counts are truncated toward zero.
#ifndef DTMF_COMMON_UNITS_H
#define DTMF_COMMON_UNITS_H

#include <cmath>
#include <cstdint>

namespace dtmf {

constexpr float kMilli = 0.001f;         // 0.0010000000474974513
constexpr float kDbToAmplitude = 0.05f;  // 0.05000000074505806
constexpr float kDbToPower = 0.1f;

// trunc(rate x ms x 0.001): the coder's durations.
inline int32_t MsToSamples(int32_t rate, int32_t ms)
{
    return static_cast<int32_t>(static_cast<double>(rate) * static_cast<double>(ms) *
                                static_cast<double>(kMilli));
}

// trunc(ms x 0.001 x rate), the milliseconds scaled first: the envelope
// follower's hold and release lengths.
inline int32_t ScaledMsToSamples(float ms, float rate)
{
    return static_cast<int32_t>(static_cast<double>(ms) * static_cast<double>(kMilli) *
                                static_cast<double>(rate));
}

// ms x rate x 0.001 in double precision, the 0.001 exact in double and the
// product not truncated: the envelope follower's time constant in samples.
inline double MsToSampleSpan(float ms, float rate)
{
    return static_cast<double>(ms) * static_cast<double>(rate) * 0.001;
}

// trunc(ms x 0.001 / (1 / rate)): the decoder's limits in decimated samples.
inline int32_t MsToDecimatedSamples(int32_t ms, int32_t rate)
{
    return static_cast<int32_t>(static_cast<double>(ms) * static_cast<double>(kMilli) /
                                (1.0 / static_cast<double>(rate)));
}

// 10^(dB x 0.05), full scale 1.0, stored in single precision.
inline float DbToLinear(float db)
{
    return static_cast<float>(
        std::pow(10.0, static_cast<double>(db) * static_cast<double>(kDbToAmplitude)));
}

// 10^(dB x 0.1), a power ratio, kept in double precision.
inline double DbToPower(float db)
{
    return std::pow(10.0, static_cast<double>(db) * static_cast<double>(kDbToPower));
}

// Peak of uniform dither noise of the given level in dB (the noise's
// power is amplitude^2 / 3); -100 dB and below is no noise.
inline float DitherAmplitude(float db)
{
    if (!(db > -100.0f)) return 0.0f;
    return static_cast<float>(std::sqrt(12.0 * DbToPower(db)));
}

// The level of an amplitude (full scale 1.0) in dB; silence, which has no
// level, reads as -200 dB, the floor the telephone receiver reports too.
inline float AmplitudeToDb(double amplitude)
{
    return amplitude > 0.0 ? static_cast<float>(20.0 * std::log10(amplitude)) : -200.0f;
}

}  // namespace dtmf

#endif
