// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The decoder behind a decoder handle: frames two-channel input, filters
// each channel, detects tone bursts in the difference of the channels,
// classifies each burst block by block and consolidates the decisions into
// received symbols. Its stages live in the source files beside this one, in
// the order a chunk flows through them.
#ifndef DTMF_DECODER_DTMF_DECODER_H
#define DTMF_DECODER_DTMF_DECODER_H

#include <cstdint>
#include <memory>

#include "common/allocation.h"
#include "decoder/decoder.h"
#include "decoder/symbol_info.h"
#include "decoder/tone_event.h"
#include "dsp/envelope_follower.h"
#include "dsp/fir_complementary.h"
#include "dsp/fir_decimator.h"
#include "dsp/fir_filter.h"
#include "dsp/tone_estimation.h"
#include "params/dtmf_parameters.h"

namespace dtmf {

class cDTMFdecoder : public cDecoder {
public:
    static constexpr int32_t kFrameSize = 144;       // sample pairs per frame
    static constexpr int32_t kInitialFrames = 128;   // frames the channel buffers start with
    static constexpr int32_t kMergedCapacity = 7;    // runs the merged list keeps
    static constexpr int32_t kOptionDither = DTMF_OPTION_DITHER;
    static constexpr int32_t kOptionTelephone = DTMF_OPTION_TELEPHONE;  // refused: cTelephoneDecoder's
    static constexpr int32_t kOptionMono = DTMF_OPTION_MONO;  // one word per frame, channel 1 silent

    cDTMFdecoder();
    ~cDTMFdecoder() override;

    // Set-up (dtmf_decoder.cpp).
    int32_t Init(int32_t nSymbolsMaxReceiveBuf, int32_t options, const ::cDTMFparameters* record);
    void Free();
    int32_t AllocateInputFramesForProcessing(int32_t count, int32_t force);

    // Input framing and front end (input_framing.cpp). Returns the symbols
    // waiting, or -1 on an error.
    int32_t Processing(const void* samples, int32_t pairs) override;
    // One frame from int32 channel buffers (m_pInputCh0/1 layout): the
    // per-frame step in its straightforward form. Processing goes straight
    // from the host's words instead (ConvertWords) and gives the same
    // frames; this entry stays for callers that hold channel buffers, and
    // lets tests put any history on channel 1.
    int32_t ProcessingFrames(const int32_t* SrcCh0, const int32_t* SrcCh1);

    // Burst detector (burst_detector.cpp).
    void DetectAndAnalyseDTMFburst(const float* SrcCh0, const float* SrcCh1);

    // Burst analysis (burst_analysis.cpp).
    void AnalyseDTMFburst();
    int AnalyseDTMFblock(float levelLF, float freqLF, float levelHF, float freqHF);
    int32_t FindDTMFsymbol(float freqLF, float freqHF, int16_t* good) const;
    int InsertSymbolInPrimaryBuffer(const cSymbolInfo* record);

    // Consolidation and receive buffer (symbol_consolidation.cpp).
    void ProcessPrimarySymbols();
    int16_t VotePrimarySymbols();
    int InsertSymbolInMergedList(const cSymbolInfo* record);
    void RemoveSymbolFromMergedList(int32_t index);
    void ValidateMergedSymbols();
    void JudgeOpenRun();
    void PushEventToReceiveBuffer(const sToneEvent& event);
    int32_t PopSymbolFromReceiveBuffer(int32_t* remaining) override;
    int32_t PopEventFromReceiveBuffer(sToneEvent* event, int32_t* remaining) override;
    // A run of the merged list as a receive-buffer entry.
    sToneEvent EventOfRun(const cSymbolInfo& run) const;

    int16_t IsReceiveBufferFull() const override { return m_bReceiveBufFull; }
    int32_t GetReceiveBufferSizeInSymbols() const override;
    int32_t GetNumberOfSymbolsInReceiveBuffer() const override;
    int32_t GetSymbolInReceiveBuffer(int32_t index) const override;
    // Its keys are known only once their burst has ended: never any.
    bool PeekToneInProgress(sToneEvent* event) const override;

private:
    // The tests' one door to the state below (tests/support/decoder_test_access.h).
    friend class cDTMFdecoderTestAccess;
    // The filtered 36-sample block of the last frame, channel 0 or 1.
    const float* FilteredBlock(int channel) const
    {
        return channel == 0 ? m_Decimator.Output() : m_DecimatorSilence.Output();
    }

    // Init's two trace lines with the detail; false, for Init to return.
    static bool InitFailed(const char* detail);
    // True when a set-up call returned nonzero, else as InitFailed.
    static bool Succeeded(int32_t result, const char* detail);
    // Releases array and allocates count zero-filled elements in its place;
    // a failure writes Init's trace lines with the detail and gives false.
    template <typename T>
    static bool Allocate(std::unique_ptr<T[]>& array, int32_t count, const char* detail)
    {
        array.reset();
        array = AllocateArray<T>(static_cast<std::size_t>(count));
        return array ? true : InitFailed(detail);
    }

    // Returns each member to its empty state: no array, zero.
    template <typename... Members>
    static void Empty(Members&... members)
    {
        ((members = Members{}), ...);
    }

    // Each stage sets up and releases its own members, and Init runs the
    // stages' set-ups in the order of its allocations: the carry-over and
    // the channel buffers first, the receive buffer, the front end's frame
    // buffers and filters, the analysis' filters, the consolidation's
    // limits, the detector, the analysis' buffers. False (trace written)
    // when a step fails; the Free* leave the members in the empty state.
    bool InitInputBuffers();                                  // dtmf_decoder.cpp
    void FreeInputBuffers();
    bool InitFrontEnd();                                      // dtmf_decoder.cpp
    void FreeFrontEnd();
    bool InitReceiveBuffer(int32_t capacity);                 // symbol_consolidation.cpp
    void InitConsolidation();
    void FreeConsolidation();
    bool InitBurstDetector();                                 // burst_detector.cpp
    void FreeBurstDetector();
    bool InitAnalysisFilters();                               // burst_analysis.cpp
    bool InitAnalysisBuffers();
    void FreeBurstAnalysis();

    // ProcessingFrames' conversion from the channel buffers.
    void ConvertFrame(const int32_t* SrcCh0, const int32_t* SrcCh1);
    // n input words into the frame buffers from sample at on; true when
    // channel 1's samples among them are all zero, always for mono input
    // (whose channel 1, zeros, is FilterAndDetect's).
    bool ConvertWords(const uint8_t* words, int32_t n, int32_t at);
    // Dither, filters and burst detector on the frame buffers; channel1Zero:
    // channel 1's frame is all zeros, or a mono frame's (not yet written).
    // The symbols waiting, or -1.
    int32_t FilterAndDetect(bool channel1Zero);
    // Channel 1's filters on a frame of zeros when their histories are zero
    // already, without reading the frame: 1 when done, 0 when the histories
    // are live (nothing done), -1 on an error.
    int32_t SkipSilentChannel();
    void AddDither();
    // One channel's frame through its decimator, and the decimator's block
    // through its band-pass in place: 0, or -1 with error traced.
    int32_t Decimate(cFirDecimator& decimator, const float* frame, const char* error);
    int32_t BandPass(cFirFilter& bandpass, cFirDecimator& decimator, const char* error);
    // The detector blocked with nothing counted or collected: the one place
    // its state and counters are cleared.
    void ClearDetectorCounters();
    // As ClearDetectorCounters, and at the stream's first sample.
    void RestartDetector();
    void ResetDetector();
    void EndOfBurst();
    bool SplitBurst();

    cDTMFparameters m_Params;
    int16_t m_bInitialized = 0;
    int32_t m_nOptions = 0;
    int32_t m_nFrameSize = 0;  // sample pairs per input frame: what the framing counts in
    std::unique_ptr<uint8_t[]> m_pInputAuxBuffer;  // raw input words carried over
    int32_t m_nInputAuxBufferSize = 0;             // 16-bit units in one frame of input
    int32_t m_nInputFramesCapacity = 0;
    int32_t m_nSamplesInAuxBuffer = 0;
    // The channel buffers of ProcessingFrames' form: sized (and grown) for
    // the whole frames of each call as the decoder's allocation contract
    // has it, so that a call that could not be framed fails the same way,
    // but not filled, since Processing converts straight from the input.
    std::unique_ptr<int32_t[]> m_pInputCh0;
    std::unique_ptr<int32_t[]> m_pInputCh1;
    // Samples per channel in one frame and the step from one frame to the
    // next: what the filters are fed. Frames do not overlap, so it always
    // equals m_nFrameSize.
    int32_t m_nFrameStep = 0;
    int32_t m_nBlockSize = 0;
    int32_t m_NSymbolsMaxReceiveBuf = 0;
    int32_t m_NSymbolsInReceiveBuf = 0;
    std::unique_ptr<sToneEvent[]> m_ReceiveBuf;
    int16_t m_bReceiveBufFull = 0;
    cFirDecimator m_Decimator;
    cFirDecimator m_DecimatorSilence;
    cFirFilter m_BandpassFilter;
    cFirFilter m_BandpassFilterSilence;
    cFirComplementary m_FirComplementary;
    cToneEstimation m_EstimationLF;
    cToneEstimation m_EstimationHF;
    std::unique_ptr<float[]> m_AuxInputBuffer;
    std::unique_ptr<float[]> m_SilenceInputBuffer;
    int32_t m_nDecimatedFrameSize = 0;
    // One decimated frame each, allocated and released with the other
    // buffers; no stage reads or writes them (a burst's bands go to the
    // burst buffers below).
    std::unique_ptr<float[]> m_BufferLF;
    std::unique_ptr<float[]> m_BufferHF;
    cEnvelopeFollower m_EnvelopeMax;
    cEnvelopeFollower m_EnvelopeDiff;
    int16_t m_BurstState = 0;
    int32_t m_nMinGapSamples = 0;
    int32_t m_nMaxToneSamples = 0;
    int32_t m_nMinPauseSamples = 0;
    int32_t m_nMaxPauseSamples = 0;   // pause after which an open tone run is judged
    int32_t m_nPauseCounter = 0;
    int32_t m_nToneCounter = 0;
    int32_t m_nTrailCounter = 0;
    int32_t m_nIdleSamples = 0;       // pause samples since the last analysed burst
    int64_t m_nDetectorSamples = 0;   // samples the burst detector has seen
    int64_t m_nBurstStart = 0;        // the detector sample of the burst's first
    int64_t m_nBlockStart = 0;        // the detector sample of the block being analysed
    float m_fBurstPeak = 0.0f;
    int32_t m_nBurstSamples = 0;
    int32_t m_nBurstBufferSize = 0;
    std::unique_ptr<float[]> m_pDTMFbuffer;
    std::unique_ptr<float[]> m_BurstBufferLF;
    std::unique_ptr<float[]> m_BurstBufferHF;
    float m_MinToneLevel = 0.0f;
    float m_MinBurstLevel = 0.0f;
    float m_MaxTwist = 0.0f;
    float m_SilenceLevel = 0.0f;
    int32_t m_nMinToneBlocks = 0;
    int32_t m_nMaxToneBlocks = 0;
    std::unique_ptr<cSymbolInfo[]> m_pBufferPrimarySymbols;
    int16_t m_NSymbolPrimaryBufferMAX = 0;
    int16_t m_NSymbolPrimaryBuffer = 0;
    int32_t m_SymbolHistogram[kSymbolCount] = {};
    int32_t m_nRelabelled = 0;
    int32_t m_nOpenRunRelabelled = 0;  // the vote of the burst that left the open run
    int16_t m_NSymbolsMerged = 0;
    cSymbolInfo m_MergedSymbols[kMergedCapacity + 1];
    float m_fNoiseAmplitude = 0.0f;
};

}  // namespace dtmf

#endif
