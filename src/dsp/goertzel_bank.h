// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// A bank of Goertzel resonators over consecutive blocks of a fixed length.
// For each block it gives every bin's complex amplitude referred to the
// stream's first sample, so that the values of consecutive blocks can be
// combined coherently into longer windows at any nearby frequency. The
// block's mean is taken out first: a DC offset, and hum slow against a
// block, leave the bins alone.
#ifndef DTMF_DSP_GOERTZEL_BANK_H
#define DTMF_DSP_GOERTZEL_BANK_H

#include <cstdint>

#include "dsp/goertzel_kernels.h"

namespace dtmf {

class cGoertzelBank {
public:
    // frequencies in cycles per sample (0 < f < 0.5), blockLength >= 2.
    // 1 on success, 0 for a rejected argument (the bank is then unusable).
    int Init(const double* frequencies, int32_t blockLength);
    // Back to the stream's first block.
    void Reset();

    int32_t BlockLength() const { return m_nBlockLength; }

    // One whole block of samples: each bin's amplitude (for a sine at the
    // bin's frequency, its peak amplitude and phase) into re and im; the
    // next call takes the next block.
    void Block(const float* x, float* re, float* im);

private:
    int32_t m_nBlockLength = 0;
    sGoertzelTables m_Tables;
};

}  // namespace dtmf

#endif
