// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "decoder/symbol_info.h"

namespace dtmf {

// Equality of the two symbols is not checked here; InsertSymbolInMergedList compares them before
// it calls.
void cSymbolInfo::Merge(const cSymbolInfo& block)
{
    m_nBlocks += block.m_nBlocks;
    m_nGoodBlocks += block.m_nGoodBlocks;
    if (block.m_fLevel > m_fLevel) m_fLevel = block.m_fLevel;
    if (block.m_fPeak > m_fPeak) m_fPeak = block.m_fPeak;
    m_fFreqLF += block.m_fFreqLF;
    m_fFreqHF += block.m_fFreqHF;
    m_fCrossImLF += block.m_fCrossImLF;
    m_fCrossReLF += block.m_fCrossReLF;
    m_fCrossImHF += block.m_fCrossImHF;
    m_fCrossReHF += block.m_fCrossReHF;
    // Overwritten, not compared, so records must be merged in stream order; m_nFirstSample keeps
    // the run's start.
    m_nEndSample = block.m_nEndSample;
    m_fSumLF += block.m_fSumLF;
    m_fSumHF += block.m_fSumHF;
    // EventOfRun divides both sums by this count, not by m_nBlocks, so unmeasured blocks do not
    // lower the mean amplitudes.
    m_nMeasuredBlocks += block.m_nMeasuredBlocks;
}

}  // namespace dtmf
