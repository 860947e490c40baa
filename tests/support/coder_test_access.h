// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The tests' door to a coder's private state: the copied record and the
// sample counts Create derives. The coder names this class its friend.
#ifndef DTMF_TESTS_SUPPORT_CODER_TEST_ACCESS_H
#define DTMF_TESTS_SUPPORT_CODER_TEST_ACCESS_H

#include <cstdint>

#include "coder/dtmf_coder.h"

namespace dtmf {
class cDTMFcoderTestAccess {
public:
    using C = cDTMFcoder;

    static const cDTMFparameters& Params(const C& c) { return c.m_Params; }
    static int16_t IsInitialized(const C& c) { return c.m_bInitialized; }
    static int32_t ToneSamples(const C& c) { return c.m_nToneSamples; }
    static int32_t RampDownSamples(const C& c) { return c.m_nRampDownSamples; }
    static int32_t PauseSamples(const C& c) { return c.m_nPauseSamples; }
    static int32_t SilenceSamples(const C& c) { return c.m_nSilenceSamples; }
    // The symbol GenerateSignal renders next; 0 until it has run.
    static int32_t CurrentSymbol(const C& c) { return c.m_nCurrentSymbol; }
};
}  // namespace dtmf

#endif
