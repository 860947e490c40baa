// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The tone coder: renders a list of symbol codes into one mono PCM buffer.
#ifndef DTMF_CODER_DTMF_CODER_H
#define DTMF_CODER_DTMF_CODER_H

#include <cstdint>
#include <memory>

#include "params/dtmf_parameters.h"

namespace dtmf {

class cDTMFcoder {
public:
    cDTMFcoder();
    ~cDTMFcoder() { Free(); }
    cDTMFcoder(const cDTMFcoder&) = delete;
    cDTMFcoder& operator=(const cDTMFcoder&) = delete;

    // Copies the codes and the record, sizes the output and allocates it
    // zero-filled. count is taken as a 16-bit number. 1 on success, else 0.
    int Create(int32_t count, const int32_t* codes, const ::cDTMFparameters* record);

    // Renders on the first call; returns the output buffer, null when the
    // coder is not initialised.
    uint8_t* GenerateSignal();

    void Free();

    // Output size in bytes; 0 when not initialised.
    int32_t GetOutputBufferSize() const { return m_bInitialized ? m_nOutputBufferSize : 0; }

private:
    // The tests' door to the state below (tests/support/coder_test_access.h).
    friend class cDTMFcoderTestAccess;

    uint8_t* RenderTone(uint8_t* out, int32_t code, int32_t samples, float amplitude) const;
    uint8_t* RenderZeros(uint8_t* out, int32_t samples) const;
    uint8_t* EncodeSample(uint8_t* out, double s) const;

    cDTMFparameters m_Params;
    int16_t m_bInitialized = 0;
    int32_t m_nSymbols = 0;
    std::unique_ptr<int32_t[]> m_pSymbols;
    int32_t m_nToneSamples = 0;
    int32_t m_nRampDownSamples = 0;
    int32_t m_nPauseSamples = 0;
    int32_t m_nSilenceSamples = 0;
    int32_t m_nCurrentSymbol = 0;
    std::unique_ptr<uint8_t[]> m_pOutputBuffer;
    int32_t m_nOutputBufferSize = 0;
};

// Release ramp length for a tone of toneSamples samples.
int32_t RampDownSamplesFor(int32_t toneSamples);

}  // namespace dtmf

#endif
