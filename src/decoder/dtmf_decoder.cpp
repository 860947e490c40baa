// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "decoder/dtmf_decoder.h"

#include <cmath>
#include <cstring>

#include "common/allocation.h"
#include "common/units.h"
#include "dsp/coefficients.h"
#include "trace/trace.h"

namespace dtmf {

namespace {
// Builds and releases the decoder's stages. Init copies the parameters first because the stages'
// set-ups read them, then runs those set-ups in a fixed order and sets m_bInitialized only when
// all have succeeded. Until then Processing and the pops return -1. A failed step is traced as
// this header followed by its own detail line.
const char kInitHeader[] = "cDTMFdecoder::Init Error";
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

bool cDTMFdecoder::Succeeded(int32_t result, const char* detail)
{
    return result != 0 || InitFailed(detail);
}

// Makes each channel buffer hold at least count samples, discarding the old contents when it
// reallocates. From the starting capacity of 18432 (144 * 128), a count of 18576 reallocates,
// while 144 or 0 returns 1 at once unless force is set. The frame size test comes first because it
// is 0 before Init and would divide by zero.
int32_t cDTMFdecoder::AllocateInputFramesForProcessing(int32_t count, int32_t force)
{
    if (m_nFrameSize < 1 || count % m_nFrameSize != 0) return 0;
    if (force == 0 && count <= m_nInputFramesCapacity) return 1;
    m_pInputCh0.reset();
    m_pInputCh1.reset();
    // Only a forced call brings a negative count here; skipping the allocation sends it to the
    // failure path instead of turning it into a huge size.
    if (count >= 0) {
        m_pInputCh0 = AllocateArray<int32_t>(static_cast<std::size_t>(count));
        if (m_pInputCh0) m_pInputCh1 = AllocateArray<int32_t>(static_cast<std::size_t>(count));
    }
    // Both buffers or neither: capacity 0 makes the next call with a whole frame allocate again.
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
    // Cleared before any check, so a failed repeat of Init leaves the decoder refusing input.
    m_bInitialized = 0;
    if ((options & kOptionTelephone) != 0) return InitFailed(" the telephone receiver is cTelephoneDecoder");
    if (m_Params.CopyFrom(record) == 0) return 0;
    // Up to the capacity check a failure leaves what is allocated to the
    // destructor; from the receive buffer on it releases everything.
    if (!InitInputBuffers()) return 0;
    if (nSymbolsMaxReceiveBuf < 1) return InitFailed(" NSymbolsMaxReceiveBuf < 1");
    m_nOptions = options;
    bool built = InitReceiveBuffer(nSymbolsMaxReceiveBuf) && InitFrontEnd() && InitAnalysisFilters();
    if (built) {
        // Needs m_nBlockSize in place, since it converts the tone durations into block counts.
        InitConsolidation();  // allocates nothing
        built = InitBurstDetector() && InitAnalysisBuffers();
    }
    if (!built) {
        Free();
        return 0;
    }
    m_bInitialized = 1;
    return 1;
}

bool cDTMFdecoder::InitInputBuffers()
{
    m_nFrameSize = kFrameSize;
    // With 2-byte samples this gives 288 units, so 1152 bytes are allocated, twice a two-channel
    // frame of 576.
    m_nInputAuxBufferSize = 2 * m_nFrameSize * (m_Params.m_nBytePerINSample == 4 ? 2 : 1);
    // Four bytes a unit: room for a frame of words and the part of a frame
    // carried over.
    if (!Allocate(m_pInputAuxBuffer, 4 * m_nInputAuxBufferSize, " !m_pInputAuxBuffer")) return false;
    m_nInputFramesCapacity = kFrameSize * kInitialFrames;
    m_nSamplesInAuxBuffer = 0;
    // Forced, because the capacity was set just above and an unforced call would return 1 without
    // allocating.
    return Succeeded(AllocateInputFramesForProcessing(m_nInputFramesCapacity, 1), " !AllocateInputFramesForProcessing");
}

void cDTMFdecoder::FreeInputBuffers()
{
    Empty(m_pInputAuxBuffer, m_pInputCh0, m_pInputCh1, m_nFrameSize, m_nInputAuxBufferSize, m_nInputFramesCapacity,
          m_nSamplesInAuxBuffer);
}

bool cDTMFdecoder::InitFrontEnd()
{
    const int32_t decimation = m_Params.m_nDecimation;
    m_nFrameStep = kFrameSize;
    // Decimation by 4 gives 36 samples; Decimate reports an error if the filter returns any other
    // count.
    m_nDecimatedFrameSize = m_nFrameStep / decimation;
    m_fNoiseAmplitude = DitherAmplitude(m_Params.m_fNoiseLevel);
    const int16_t factor = static_cast<int16_t>(decimation);
    const int16_t frameStep = static_cast<int16_t>(m_nFrameStep);
    // The chain stops at the first failure, so one detail is traced. Each channel has its own
    // filters because their histories must not mix.
    return Allocate(m_BufferLF, m_nDecimatedFrameSize, " m_BufferLF = NULL") &&
           Allocate(m_BufferHF, m_nDecimatedFrameSize, " m_BufferHF = NULL") &&
           Allocate(m_AuxInputBuffer, m_nFrameStep, " !m_AuxInputBuffer") &&
           Allocate(m_SilenceInputBuffer, m_nFrameStep, " !m_SilenceInputBuffer") &&
           Succeeded(m_Decimator.Init(kDecimatorTaps, DecimatorCoefficients, factor, frameStep), " !m_Decimator.Init") &&
           Succeeded(m_DecimatorSilence.Init(kDecimatorTaps, DecimatorCoefficients, factor, frameStep),
                     " !m_DecimatorSilence.Init") &&
           Succeeded(m_BandpassFilter.Init(kBandpassTaps, BandpassCoefficients), " !m_BandpassFilter.Init") &&
           Succeeded(m_BandpassFilterSilence.Init(kBandpassTaps, BandpassCoefficients), " !m_BandpassFilterSilence.Init");
}

void cDTMFdecoder::FreeFrontEnd()
{
    Empty(m_AuxInputBuffer, m_SilenceInputBuffer, m_BufferLF, m_BufferHF, m_nFrameStep, m_nDecimatedFrameSize,
          m_fNoiseAmplitude);
    m_Decimator.Free();
    m_DecimatorSilence.Free();
    m_BandpassFilter.Free();
    m_BandpassFilterSilence.Free();
}

void cDTMFdecoder::Free()
{
    FreeInputBuffers();
    FreeConsolidation();
    FreeFrontEnd();
    FreeBurstDetector();
    FreeBurstAnalysis();
    Empty(m_bInitialized, m_nOptions);
}

}  // namespace dtmf
