// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The tests' one door to a decoder's private state: read access to the
// members the tests check, write access to the few a test sets to drive a
// stage directly. The decoder names this class its friend; nothing else in
// the library reaches inside.
#ifndef DTMF_TESTS_SUPPORT_DECODER_TEST_ACCESS_H
#define DTMF_TESTS_SUPPORT_DECODER_TEST_ACCESS_H

#include <cstdint>

#include "decoder/dtmf_decoder.h"

namespace dtmf {
class cDTMFdecoderTestAccess {
public:
    using D = cDTMFdecoder;

    // Set-up and the derived limits.
    static const cDTMFparameters& Params(const D& d) { return d.m_Params; }
    static int16_t IsInitialized(const D& d) { return d.m_bInitialized; }
    static int32_t Options(const D& d) { return d.m_nOptions; }
    static int32_t BlockSize(const D& d) { return d.m_nBlockSize; }
    static int32_t DecimatedFrameSize(const D& d) { return d.m_nDecimatedFrameSize; }
    static float MinToneLevel(const D& d) { return d.m_MinToneLevel; }
    static float MinBurstLevel(const D& d) { return d.m_MinBurstLevel; }
    static float MaxTwist(const D& d) { return d.m_MaxTwist; }
    static float SilenceLevel(const D& d) { return d.m_SilenceLevel; }
    static int32_t MinToneBlocks(const D& d) { return d.m_nMinToneBlocks; }
    static int32_t MaxToneBlocks(const D& d) { return d.m_nMaxToneBlocks; }
    static int32_t BurstBufferSize(const D& d) { return d.m_nBurstBufferSize; }
    static int32_t MinGapSamples(const D& d) { return d.m_nMinGapSamples; }
    static int32_t MaxToneSamples(const D& d) { return d.m_nMaxToneSamples; }
    static int32_t MinPauseSamples(const D& d) { return d.m_nMinPauseSamples; }
    static float NoiseAmplitude(const D& d) { return d.m_fNoiseAmplitude; }

    // Input framing and the front end.
    static int32_t InputAuxBufferSize(const D& d) { return d.m_nInputAuxBufferSize; }
    static int32_t InputFramesCapacity(const D& d) { return d.m_nInputFramesCapacity; }
    static int32_t SamplesInAuxBuffer(const D& d) { return d.m_nSamplesInAuxBuffer; }
    static const float* AuxInputBuffer(const D& d) { return d.m_AuxInputBuffer.get(); }
    static const float* SilenceInputBuffer(const D& d) { return d.m_SilenceInputBuffer.get(); }
    // The filtered 36-sample block of the last frame, channel 0 or 1.
    static const float* Block(const D& d, int channel) { return d.FilteredBlock(channel); }

    // The burst detector.
    static int16_t BurstState(const D& d) { return d.m_BurstState; }
    static int32_t PauseCounter(const D& d) { return d.m_nPauseCounter; }
    static int32_t ToneCounter(const D& d) { return d.m_nToneCounter; }
    static int32_t TrailCounter(const D& d) { return d.m_nTrailCounter; }
    static int32_t BurstSamples(const D& d) { return d.m_nBurstSamples; }
    static const cEnvelopeFollower& EnvelopeMax(const D& d) { return d.m_EnvelopeMax; }
    static const cEnvelopeFollower& EnvelopeDiff(const D& d) { return d.m_EnvelopeDiff; }
    // The collected burst, for a test that fills it by hand.
    static float* BurstBuffer(D& d) { return d.m_pDTMFbuffer.get(); }
    static int32_t& BurstSamples(D& d) { return d.m_nBurstSamples; }

    // Burst analysis: the primary buffer, read or filled by hand.
    static const cFirComplementary& Splitter(const D& d) { return d.m_FirComplementary; }
    static int16_t PrimaryBufferCapacity(const D& d) { return d.m_NSymbolPrimaryBufferMAX; }
    static int16_t PrimaryBufferCount(const D& d) { return d.m_NSymbolPrimaryBuffer; }
    static int16_t& PrimaryBufferCount(D& d) { return d.m_NSymbolPrimaryBuffer; }
    static const cSymbolInfo* PrimarySymbols(const D& d) { return d.m_pBufferPrimarySymbols.get(); }
    static cSymbolInfo* PrimarySymbols(D& d) { return d.m_pBufferPrimarySymbols.get(); }

    // Consolidation and the receive buffer.
    static int32_t Relabelled(const D& d) { return d.m_nRelabelled; }
    static int16_t MergedCount(const D& d) { return d.m_NSymbolsMerged; }
    static const cSymbolInfo& MergedSymbol(const D& d, int32_t index) { return d.m_MergedSymbols[index]; }
    // A symbol with no timing or levels into the receive buffer.
    static void PushSymbol(D& d, int32_t symbol) { d.PushEventToReceiveBuffer(sToneEvent{symbol, 0, 0, 0.0f, 0.0f}); }
};
}  // namespace dtmf

#endif
