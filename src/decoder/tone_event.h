// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// A received key as both receivers report it and the receive buffer keeps
// it: where its tone began and ended, in frames counted from the decoder's
// first input, the level of its two tones, how far it cleared the
// receiver's closest limit, and where it was heard.
#ifndef DTMF_DECODER_TONE_EVENT_H
#define DTMF_DECODER_TONE_EVENT_H

#include <cstdint>

#include "dtmf.h"

namespace dtmf {

struct sToneEvent {
    int32_t symbol = -1;
    int64_t startFrame = 0;
    int64_t endFrame = 0;
    float lowLevelDb = 0.0f;
    float highLevelDb = 0.0f;
    float confidenceDb = 0.0f;
    int32_t channel = DTMF_CHANNEL_INPUT;
};

}  // namespace dtmf

#endif
