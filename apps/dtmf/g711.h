// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// g711.h - the telephone network's 8-bit µ-law and A-law codes as 16-bit
// linear samples, for headerless telephone audio read without libsndfile.
#ifndef DTMF_TOOL_G711_H
#define DTMF_TOOL_G711_H

#include <cstdint>

namespace dtmf {
namespace tool {

// The linear sample of a code, scaled to 16 bits as libsndfile and the
// usual G.711 tables give it: µ-law peaks at +-32124, A-law at +-32256.
int16_t UlawToLinear(uint8_t code);
int16_t AlawToLinear(uint8_t code);

}  // namespace tool
}  // namespace dtmf

#endif
