// The decoder behind a decoder handle: frames two-channel input, filters
// each channel, detects tone bursts in the difference of the channels,
// classifies each burst block by block and consolidates the decisions into
// received symbols. Its stages live in the source files beside this one, in
// the order a chunk flows through them.
#ifndef DTMF_DECODER_DTMF_DECODER_H
#define DTMF_DECODER_DTMF_DECODER_H

#include <cstdint>
#include <memory>

#include "decoder/symbol_info.h"
#include "decoder/telephone/telephone_receiver.h"
#include "dsp/envelope_follower.h"
#include "dsp/fir_complementary.h"
#include "dsp/fir_decimator.h"
#include "dsp/fir_filter.h"
#include "dsp/tone_estimation.h"
#include "params/dtmf_parameters.h"

namespace dtmf {

class cDTMFdecoder {
public:
    static constexpr int32_t kFrameSize = 144;       // sample pairs per frame
    static constexpr int32_t kInitialFrames = 128;   // frames the channel buffers start with
    static constexpr int32_t kMergedCapacity = 7;    // runs the merged list keeps
    static constexpr int32_t kOptionDither = 2;
    static constexpr int32_t kOptionTelephone = DTMF_OPTION_TELEPHONE;
    static constexpr int32_t kOptionMono = DTMF_OPTION_MONO;  // one word per frame, channel 1 silent

    cDTMFdecoder();
    virtual ~cDTMFdecoder();
    cDTMFdecoder(const cDTMFdecoder&) = delete;
    cDTMFdecoder& operator=(const cDTMFdecoder&) = delete;

    // Set-up (dtmf_decoder.cpp).
    int32_t Init(int32_t nSymbolsMaxReceiveBuf, int32_t options, const ::cDTMFparameters* record);
    void Free();
    int32_t AllocateInputFramesForProcessing(int32_t count, int32_t force);

    // Input framing and front end (input_framing.cpp). Returns the symbols
    // waiting, or -1 on an error.
    int32_t Processing(const void* samples, int32_t pairs);
    // One frame from int32 channel buffers (m_pInputCh0/1 layout): the
    // per-frame step in its straightforward form. Processing goes straight
    // from the host's words instead (ConvertRawFrame) and gives the same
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
    // A symbol with no timing or levels, for tests that fill the buffer.
    void PushSymbolToReceiveBuffer(int32_t symbol);
    void PushEventToReceiveBuffer(const sToneEvent& event);
    int32_t PopSymbolFromReceiveBuffer(int32_t* remaining);
    // As PopSymbolFromReceiveBuffer, with the entry's details in *event.
    int32_t PopEventFromReceiveBuffer(sToneEvent* event, int32_t* remaining);
    // A run of the merged list as a receive-buffer entry.
    sToneEvent EventOfRun(const cSymbolInfo& run) const;

    int16_t IsReceiveBufferFull() const { return m_bReceiveBufFull; }
    int32_t GetReceiveBufferSizeInSymbols() const;
    int32_t GetNumberOfSymbolsInReceiveBuffer() const;
    int32_t GetSymbolInReceiveBuffer(int32_t index) const;

    // Read access for tests and tools.
    const cDTMFparameters& Params() const { return m_Params; }
    int16_t IsInitialized() const { return m_bInitialized; }
    int32_t Options() const { return m_nOptions; }
    int32_t InputAuxBufferSize() const { return m_nInputAuxBufferSize; }
    int32_t InputFramesCapacity() const { return m_nInputFramesCapacity; }
    int32_t SamplesInAuxBuffer() const { return m_nSamplesInAuxBuffer; }
    int32_t BlockSize() const { return m_nBlockSize; }
    int32_t DecimatedFrameSize() const { return m_nDecimatedFrameSize; }
    float MinToneLevel() const { return m_MinToneLevel; }
    float MinBurstLevel() const { return m_MinBurstLevel; }
    float MaxTwist() const { return m_MaxTwist; }
    float SilenceLevel() const { return m_SilenceLevel; }
    int32_t MinToneBlocks() const { return m_nMinToneBlocks; }
    int32_t MaxToneBlocks() const { return m_nMaxToneBlocks; }
    int32_t BurstBufferSize() const { return m_nBurstBufferSize; }
    int32_t MinGapSamples() const { return m_nMinGapSamples; }
    int32_t MaxToneSamples() const { return m_nMaxToneSamples; }
    int32_t MinPauseSamples() const { return m_nMinPauseSamples; }
    int32_t MaxPauseSamples() const { return m_nMaxPauseSamples; }
    int16_t PrimaryBufferCapacity() const { return m_NSymbolPrimaryBufferMAX; }
    int16_t PrimaryBufferCount() const { return m_NSymbolPrimaryBuffer; }
    const cSymbolInfo* PrimarySymbols() const { return m_pBufferPrimarySymbols.get(); }
    float NoiseAmplitude() const { return m_fNoiseAmplitude; }
    const float* AuxInputBuffer() const { return m_AuxInputBuffer.get(); }
    const float* SilenceInputBuffer() const { return m_SilenceInputBuffer.get(); }
    int16_t BurstState() const { return m_BurstState; }
    int32_t PauseCounter() const { return m_nPauseCounter; }
    int32_t ToneCounter() const { return m_nToneCounter; }
    int32_t TrailCounter() const { return m_nTrailCounter; }
    int32_t BurstSamples() const { return m_nBurstSamples; }
    float BurstPeak() const { return m_fBurstPeak; }
    int32_t Relabelled() const { return m_nRelabelled; }
    int16_t MergedCount() const { return m_NSymbolsMerged; }
    const cSymbolInfo& MergedSymbol(int32_t index) const { return m_MergedSymbols[index]; }
    const cEnvelopeFollower& EnvelopeMax() const { return m_EnvelopeMax; }
    const cEnvelopeFollower& EnvelopeDiff() const { return m_EnvelopeDiff; }
    const cFirComplementary& Splitter() const { return m_FirComplementary; }

    // Hooks for tests that drive a stage directly.
    cSymbolInfo* MutablePrimarySymbols() { return m_pBufferPrimarySymbols.get(); }
    void SetPrimaryBufferCount(int16_t count) { m_NSymbolPrimaryBuffer = count; }
    float* MutableBurstBuffer() { return m_pDTMFbuffer.get(); }
    void SetBurstSamples(int32_t count) { m_nBurstSamples = count; }

private:
    // Tests compare the filtered blocks of every frame with the
    // straightforward filters.
    friend class cDTMFdecoderTestAccess;
    // The filtered 36-sample block of the last frame, channel 0 or 1.
    const float* FilteredBlock(int channel) const
    {
        return channel == 0 ? m_Decimator.Output() : m_DecimatorSilence.Output();
    }

    int32_t InitTelephone(int32_t nSymbolsMaxReceiveBuf, int32_t options, const ::cDTMFparameters* record);
    static void ReceiveTelephoneSymbol(void* decoder, const sToneEvent& event);
    bool InitFailed(const char* detail);
    bool InitFailedAndFree(const char* detail);
    // ProcessingFrames' conversion from the channel buffers.
    void ConvertFrame(const int32_t* SrcCh0, const int32_t* SrcCh1);
    // One frame of interleaved input words into the frame buffers; true
    // when channel 1's samples are all zero.
    bool ConvertRawFrame(const uint8_t* words);
    // One frame of mono input words: channel 0 from the words (channel 1,
    // zeros, is FilterAndDetect's).
    void ConvertMonoFrame(const uint8_t* words);
    // Dither, filters and burst detector on the frame buffers; channel1Zero:
    // channel 1's frame is all zeros, or a mono frame's (not yet written).
    // The symbols waiting, or -1.
    int32_t FilterAndDetect(bool channel1Zero);
    // Channel 1's filters on a frame of zeros when their histories are zero
    // already, without reading the frame: 1 when done, 0 when the histories
    // are live (nothing done), -1 on an error.
    int32_t SkipSilentChannel();
    void AddDither();
    int32_t FilterChannel(cFirDecimator& decimator, cFirFilter& bandpass, const float* frame,
                          const char* decimatorError, const char* bandpassError);
    void ResetDetector();
    void EndOfBurst();
    bool SplitBurst();

    cDTMFparameters m_Params;
    int16_t m_bInitialized = 0;
    int32_t m_nOptions = 0;
    int32_t m_nFrameSize = 0;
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
    // The telephone receiver, when the decoder was created with its option;
    // the stages above are then unused.
    std::unique_ptr<cTelephoneReceiver> m_pTelephone;
};

}  // namespace dtmf

#endif
