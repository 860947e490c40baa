// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "g711.h"

namespace dtmf {
namespace tool {
namespace {

constexpr int kUlawBias = 0x84;  // the code's bias, added before its segments were taken

}  // namespace

int16_t UlawToLinear(uint8_t code)
{
    // Codes are sent inverted, so that silence is not a run of zero bits.
    const int u = static_cast<uint8_t>(~code);
    const int magnitude = ((((u & 0x0f) << 3) + kUlawBias) << ((u & 0x70) >> 4)) - kUlawBias;
    return static_cast<int16_t>((u & 0x80) != 0 ? -magnitude : magnitude);
}

int16_t AlawToLinear(uint8_t code)
{
    // Even bits are sent inverted.
    const int a = code ^ 0x55;
    const int segment = (a & 0x70) >> 4;
    int magnitude = (a & 0x0f) << 4;
    if (segment == 0) {
        magnitude += 8;
    } else {
        magnitude = (magnitude + 0x108) << (segment - 1);
    }
    return static_cast<int16_t>((a & 0x80) != 0 ? magnitude : -magnitude);
}

}  // namespace tool
}  // namespace dtmf
