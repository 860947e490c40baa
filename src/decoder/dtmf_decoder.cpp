#include "decoder/dtmf_decoder.h"

#include <cmath>
#include <cstring>

#include "common/allocation.h"
#include "common/units.h"
#include "dsp/coefficients.h"
#include "trace/trace.h"

namespace dtmf {

namespace {
constexpr float kEnvelopeTimeConstantMs = 2.8694406f;
constexpr float kDiffEnvelopeHoldMs = 5.7388811f;
constexpr float kMaxEnvelopeReleaseMs = 1000.0f;

const char kInitHeader[] = "cDTMFdecoder::Init Error";

// The splitter designed for the decimated rate: the 11025 Hz design leaves
// 1209 Hz in the low band at 12000 Hz.
const float* SplitterCoefficientsFor(int32_t decimatedRate)
{
    return decimatedRate == 12000 ? ComplementaryCoefficients12000 : ComplementaryCoefficients;
}

// Every slot of a fresh receive buffer is empty.
void ClearEvents(sToneEvent* events, int32_t count)
{
    for (int32_t k = 0; k < count; ++k) events[k] = sToneEvent{-1, 0, 0, 0.0f, 0.0f};
}
}  // namespace

cDTMFdecoder::cDTMFdecoder()
{
    m_Params.Validate(1);
}

cDTMFdecoder::~cDTMFdecoder()
{
    Free();
}

bool cDTMFdecoder::InitFailed(const char* detail)
{
    TraceMessage(kInitHeader, kTraceDefaultMode);
    TraceMessage(detail, kTraceDefaultMode);
    return false;
}

bool cDTMFdecoder::InitFailedAndFree(const char* detail)
{
    InitFailed(detail);
    Free();
    return false;
}

int32_t cDTMFdecoder::AllocateInputFramesForProcessing(int32_t count, int32_t force)
{
    if (m_nFrameSize < 1 || count % m_nFrameSize != 0) return 0;
    if (force == 0 && count <= m_nInputFramesCapacity) return 1;
    m_pInputCh0.reset();
    m_pInputCh1.reset();
    if (count >= 0) {
        m_pInputCh0 = AllocateArray<int32_t>(static_cast<std::size_t>(count));
        if (m_pInputCh0) m_pInputCh1 = AllocateArray<int32_t>(static_cast<std::size_t>(count));
    }
    if (!m_pInputCh0 || !m_pInputCh1) {
        m_pInputCh0.reset();
        m_pInputCh1.reset();
        m_nInputFramesCapacity = 0;
        return 0;
    }
    m_nInputFramesCapacity = count;
    return 1;
}

int32_t cDTMFdecoder::Init(int32_t nSymbolsMaxReceiveBuf, int32_t options,
                           const ::cDTMFparameters* record)
{
    m_bInitialized = 0;
    if ((options & kOptionTelephone) != 0) return InitTelephone(nSymbolsMaxReceiveBuf, options, record);
    if (m_Params.CopyFrom(record) == 0) return 0;
    const int32_t rate = m_Params.m_nDecimatedSampleRate;
    const int32_t decimation = m_Params.m_nDecimation;

    m_nFrameSize = kFrameSize;
    m_nInputAuxBufferSize = 2 * m_nFrameSize * (m_Params.m_nBytePerINSample == 4 ? 2 : 1);
    m_pInputAuxBuffer.reset();
    m_pInputAuxBuffer = AllocateArray<uint8_t>(4 * static_cast<std::size_t>(m_nInputAuxBufferSize));
    if (!m_pInputAuxBuffer) return InitFailed(" !m_pInputAuxBuffer");

    m_nInputFramesCapacity = kFrameSize * kInitialFrames;
    m_nSamplesInAuxBuffer = 0;
    if (AllocateInputFramesForProcessing(m_nInputFramesCapacity, 1) == 0)
        return InitFailed(" !AllocateInputFramesForProcessing");

    if (nSymbolsMaxReceiveBuf < 1) return InitFailed(" NSymbolsMaxReceiveBuf < 1");

    m_NSymbolsMaxReceiveBuf = nSymbolsMaxReceiveBuf;
    m_nFrameStep = kFrameSize;
    m_nBlockSize = kFrameSize / decimation;
    m_nOptions = options;
    m_ReceiveBuf.reset();
    m_ReceiveBuf = AllocateArray<sToneEvent>(static_cast<std::size_t>(m_NSymbolsMaxReceiveBuf));
    if (!m_ReceiveBuf) return InitFailedAndFree(" m_ReceiveBuf = NULL");
    ClearEvents(m_ReceiveBuf.get(), m_NSymbolsMaxReceiveBuf);
    m_NSymbolsInReceiveBuf = 0;

    m_nDecimatedFrameSize = m_nFrameStep / decimation;
    m_BufferLF.reset();
    m_BufferLF = AllocateArray<float>(static_cast<std::size_t>(m_nDecimatedFrameSize));
    if (!m_BufferLF) return InitFailedAndFree(" m_BufferLF = NULL");
    m_BufferHF.reset();
    m_BufferHF = AllocateArray<float>(static_cast<std::size_t>(m_nDecimatedFrameSize));
    if (!m_BufferHF) return InitFailedAndFree(" m_BufferHF = NULL");

    m_AuxInputBuffer.reset();
    m_AuxInputBuffer = AllocateArray<float>(static_cast<std::size_t>(m_nFrameStep));
    if (!m_AuxInputBuffer) return InitFailedAndFree(" !m_AuxInputBuffer");
    m_SilenceInputBuffer.reset();
    m_SilenceInputBuffer = AllocateArray<float>(static_cast<std::size_t>(m_nFrameStep));
    if (!m_SilenceInputBuffer) return InitFailedAndFree(" !m_SilenceInputBuffer");

    const int16_t frameStep = static_cast<int16_t>(m_nFrameStep);
    const int16_t factor = static_cast<int16_t>(decimation);
    if (m_Decimator.Init(kDecimatorTaps, DecimatorCoefficients, factor, frameStep) == 0)
        return InitFailedAndFree(" !m_Decimator.Init");
    if (m_DecimatorSilence.Init(kDecimatorTaps, DecimatorCoefficients, factor, frameStep) == 0)
        return InitFailedAndFree(" !m_DecimatorSilence.Init");
    if (m_BandpassFilter.Init(kBandpassTaps, BandpassCoefficients) == 0)
        return InitFailedAndFree(" !m_BandpassFilter.Init");
    if (m_BandpassFilterSilence.Init(kBandpassTaps, BandpassCoefficients) == 0)
        return InitFailedAndFree(" !m_BandpassFilterSilence.Init");
    if (m_FirComplementary.Init(kComplementaryTaps, SplitterCoefficientsFor(rate),
                                static_cast<int16_t>(m_nFrameStep / decimation)) == 0)
        return InitFailedAndFree(" !m_FirComplementary.Init");
    if (m_EstimationLF.Init(kHilbertTaps, HilbertCoefficients, static_cast<int16_t>(m_nBlockSize)) == 0)
        return InitFailedAndFree(" !m_EstimationLF.Init");
    if (m_EstimationHF.Init(kHilbertTaps, HilbertCoefficients, static_cast<int16_t>(m_nBlockSize)) == 0)
        return InitFailedAndFree(" !m_EstimationHF.Init");

    m_MinToneLevel = DbToLinear(m_Params.m_fMinToneLevel);
    m_MinBurstLevel = DbToLinear(m_Params.m_fMinBurstLevel);
    m_MaxTwist = DbToLinear(m_Params.m_fMaxTwist);
    m_SilenceLevel = DbToLinear(m_Params.m_fSilenceLevel);

    const double blockDuration = static_cast<double>(m_nBlockSize) / static_cast<double>(static_cast<float>(rate));
    m_nMinToneBlocks = static_cast<int32_t>(m_Params.m_nMinToneDuration * static_cast<double>(kMilli) / blockDuration);
    m_nMaxToneBlocks = static_cast<int32_t>(m_Params.m_nMaxToneDuration * static_cast<double>(kMilli) / blockDuration);

    m_NSymbolsMerged = 0;
    m_bReceiveBufFull = 0;
    m_nRelabelled = 0;
    m_nOpenRunRelabelled = 0;
    const float rateHz = static_cast<float>(rate);
    const float maxHoldMs = static_cast<float>(m_Params.m_nMaxToneDuration + m_Params.m_nMinPauseDuration);
    m_EnvelopeMax.Init(rateHz, maxHoldMs, kEnvelopeTimeConstantMs, kMaxEnvelopeReleaseMs);
    m_EnvelopeDiff.Init(rateHz, kDiffEnvelopeHoldMs, kEnvelopeTimeConstantMs, kDiffEnvelopeHoldMs);

    const int32_t maxTone = m_Params.m_nMaxToneDuration;
    const int32_t minPause = m_Params.m_nMinPauseDuration;
    m_nBurstBufferSize = MsToDecimatedSamples(maxTone + 3 * m_Params.m_nMaxPauseDuration + maxTone / 2, rate);
    m_pDTMFbuffer.reset();
    m_pDTMFbuffer = AllocateArray<float>(static_cast<std::size_t>(m_nBurstBufferSize));
    if (!m_pDTMFbuffer) return InitFailedAndFree(" !m_pDTMFbuffer");

    m_nMinGapSamples = MsToDecimatedSamples(m_Params.m_nMinToneDuration, rate) / 4;
    m_nMaxToneSamples = MsToDecimatedSamples(maxTone + maxTone / 4, rate);
    m_nMinPauseSamples = MsToDecimatedSamples(minPause - minPause / 4, rate);
    m_nMaxPauseSamples = MsToDecimatedSamples(m_Params.m_nMaxPauseDuration, rate);

    m_BurstState = 0;
    m_nPauseCounter = 0;
    m_nToneCounter = 0;
    m_nTrailCounter = 0;
    m_nBurstSamples = 0;
    m_nIdleSamples = 0;
    m_nDetectorSamples = 0;
    m_nBurstStart = 0;
    m_nBlockStart = 0;

    const int32_t blocks = (m_nBurstBufferSize + m_nBlockSize - 1) / m_nBlockSize;
    m_NSymbolPrimaryBufferMAX = static_cast<int16_t>(blocks);
    m_pBufferPrimarySymbols.reset();
    m_pBufferPrimarySymbols = AllocateArray<cSymbolInfo>(static_cast<std::size_t>(m_NSymbolPrimaryBufferMAX));
    if (!m_pBufferPrimarySymbols) return InitFailedAndFree(" !!m_pBufferPrimarySymbols");
    m_NSymbolPrimaryBuffer = 0;

    m_BurstBufferLF.reset();
    m_BurstBufferLF = AllocateArray<float>(static_cast<std::size_t>(m_nBurstBufferSize));
    if (!m_BurstBufferLF) return InitFailedAndFree(" m_BurstBufferLF = NULL");
    m_BurstBufferHF.reset();
    m_BurstBufferHF = AllocateArray<float>(static_cast<std::size_t>(m_nBurstBufferSize));
    if (!m_BurstBufferHF) return InitFailedAndFree(" m_BurstBufferHF = NULL");

    m_fNoiseAmplitude = DitherAmplitude(m_Params.m_fNoiseLevel);

    m_bInitialized = 1;
    return 1;
}

int32_t cDTMFdecoder::InitTelephone(int32_t nSymbolsMaxReceiveBuf, int32_t options,
                                    const ::cDTMFparameters* record)
{
    Free();
    if (nSymbolsMaxReceiveBuf < 1) return InitFailed(" NSymbolsMaxReceiveBuf < 1");
    m_pTelephone.reset(AllocateObject<cTelephoneReceiver>());
    if (!m_pTelephone) return InitFailed(" !m_pTelephone");
    if (m_pTelephone->Init(record, options, &cDTMFdecoder::ReceiveTelephoneSymbol, this) == 0)
        return InitFailedAndFree(" !m_pTelephone->Init");
    m_ReceiveBuf = AllocateArray<sToneEvent>(static_cast<std::size_t>(nSymbolsMaxReceiveBuf));
    if (!m_ReceiveBuf) return InitFailedAndFree(" m_ReceiveBuf = NULL");
    ClearEvents(m_ReceiveBuf.get(), nSymbolsMaxReceiveBuf);
    m_NSymbolsMaxReceiveBuf = nSymbolsMaxReceiveBuf;
    m_NSymbolsInReceiveBuf = 0;
    m_bReceiveBufFull = 0;
    m_nOptions = options;
    m_bInitialized = 1;
    return 1;
}

void cDTMFdecoder::ReceiveTelephoneSymbol(void* decoder, const sToneEvent& event)
{
    static_cast<cDTMFdecoder*>(decoder)->PushEventToReceiveBuffer(event);
}

void cDTMFdecoder::Free()
{
    m_pTelephone.reset();
    m_pInputAuxBuffer.reset();
    m_pInputCh0.reset();
    m_pInputCh1.reset();
    m_ReceiveBuf.reset();
    m_AuxInputBuffer.reset();
    m_SilenceInputBuffer.reset();
    m_BufferLF.reset();
    m_BufferHF.reset();
    m_BurstBufferLF.reset();
    m_BurstBufferHF.reset();
    m_pDTMFbuffer.reset();
    m_pBufferPrimarySymbols.reset();
    m_Decimator.Free();
    m_DecimatorSilence.Free();
    m_BandpassFilter.Free();
    m_BandpassFilterSilence.Free();
    m_FirComplementary.Free();
    m_EstimationLF.Free();
    m_EstimationHF.Free();

    m_bInitialized = 0;
    m_nOptions = 0;
    m_nFrameSize = 0;
    m_nInputAuxBufferSize = 0;
    m_nInputFramesCapacity = 0;
    m_nSamplesInAuxBuffer = 0;
    m_nFrameStep = 0;
    m_nBlockSize = 0;
    m_NSymbolsMaxReceiveBuf = 0;
    m_NSymbolsInReceiveBuf = 0;
    m_bReceiveBufFull = 0;
    m_nDecimatedFrameSize = 0;
    m_BurstState = 0;
    m_nMinGapSamples = 0;
    m_nMaxToneSamples = 0;
    m_nMinPauseSamples = 0;
    m_nMaxPauseSamples = 0;
    m_nPauseCounter = 0;
    m_nToneCounter = 0;
    m_nTrailCounter = 0;
    m_nIdleSamples = 0;
    m_nDetectorSamples = 0;
    m_nBurstStart = 0;
    m_nBlockStart = 0;
    m_nBurstSamples = 0;
    m_nBurstBufferSize = 0;
    m_NSymbolPrimaryBufferMAX = 0;
    m_NSymbolPrimaryBuffer = 0;
    m_nRelabelled = 0;
    m_nOpenRunRelabelled = 0;
    m_fNoiseAmplitude = 0.0f;
}

}  // namespace dtmf
