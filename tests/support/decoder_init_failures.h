// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The allocations a decoder's Init makes, in order, each with the detail
// line that its failure writes after "cDTMFdecoder::Init Error".
#ifndef DTMF_TESTS_SUPPORT_DECODER_INIT_FAILURES_H
#define DTMF_TESTS_SUPPORT_DECODER_INIT_FAILURES_H

#include <string>
#include <vector>

namespace dtmf_test {

inline const std::vector<std::string>& DecoderInitAllocationDetails()
{
    static const std::vector<std::string> details = {
        " !m_pInputAuxBuffer",
        " !AllocateInputFramesForProcessing",  // channel 0
        " !AllocateInputFramesForProcessing",  // channel 1
        " m_ReceiveBuf = NULL",
        " m_BufferLF = NULL",
        " m_BufferHF = NULL",
        " !m_AuxInputBuffer",
        " !m_SilenceInputBuffer",
        " !m_Decimator.Init",  // delay line
        " !m_Decimator.Init",  // output buffer
        " !m_DecimatorSilence.Init",
        " !m_DecimatorSilence.Init",
        " !m_BandpassFilter.Init",
        " !m_BandpassFilterSilence.Init",
        " !m_FirComplementary.Init",
        " !m_EstimationLF.Init",
        " !m_EstimationHF.Init",
        " !m_pDTMFbuffer",
        " !!m_pBufferPrimarySymbols",
        " m_BurstBufferLF = NULL",
        " m_BurstBufferHF = NULL",
    };
    return details;
}

}  // namespace dtmf_test

#endif
