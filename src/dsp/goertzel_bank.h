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
    double m_fScale = 0.0;  // amplitude per unit of a bin's sum: 2 / n
    float m_Coefficient[kGoertzelBins] = {};  // 2 cos w
    double m_Cos[kGoertzelBins] = {};
    double m_Sin[kGoertzelBins] = {};
    // The first half's output turned to the block's end, e^{jw(N - h)}.
    double m_ShiftRe[kGoertzelBins] = {};
    double m_ShiftIm[kGoertzelBins] = {};
    // The block's mean seen by each bin: sum_n e^{-jwn} moved to the
    // resonator's reference, per unit of mean.
    double m_MeanRe[kGoertzelBins] = {};
    double m_MeanIm[kGoertzelBins] = {};
    // e^{-jw(n0 + N - 1)} for the current block starting at n0, and the
    // step e^{-jwN} from block to block.
    double m_PhaseRe[kGoertzelBins] = {};
    double m_PhaseIm[kGoertzelBins] = {};
    double m_StepRe[kGoertzelBins] = {};
    double m_StepIm[kGoertzelBins] = {};
};

}  // namespace dtmf

#endif
