// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The decoder's decision record for one block, or for a run of consecutive
// blocks with the same decision. A plain value, copied whole.
#ifndef DTMF_DECODER_SYMBOL_INFO_H
#define DTMF_DECODER_SYMBOL_INFO_H

#include <cstdint>

#include "params/dtmf_parameters.h"

namespace dtmf {

struct cSymbolInfo {
    // 0-15 a symbol, kSymbolSilent a silent block, kSymbolInvalid a block
    // without a valid symbol.
    int16_t m_nSymbol = kSymbolInvalid;
    int32_t m_nBlocks = 1;
    int32_t m_nGoodBlocks = 0;
    float m_fLevel = 0.0f;  // largest over a run
    float m_fPeak = 0.0f;   // largest over a run
    float m_fFreqLF = 0.0f;  // this and the rest: summed over a run
    float m_fFreqHF = 0.0f;
    float m_fCrossImLF = 0.0f;
    float m_fCrossReLF = 0.0f;
    float m_fCrossImHF = 0.0f;
    float m_fCrossReHF = 0.0f;
    // Where the run lies, in samples of the burst detector's stream (the
    // first block's start, the last block's end), and the band amplitudes
    // summed over its blocks that named a symbol: they describe the run and
    // take no part in any decision.
    int64_t m_nFirstSample = 0;
    int64_t m_nEndSample = 0;
    float m_fSumLF = 0.0f;
    float m_fSumHF = 0.0f;
    int32_t m_nMeasuredBlocks = 0;

    // Adds a record with the same decision to this run; the symbol stays.
    void Merge(const cSymbolInfo& block);
};

}  // namespace dtmf

#endif
