// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// Burst analysis: the collected burst is split into its low and high band,
// each 36-sample block of each band is measured, and every block becomes
// one decision record: a keypad symbol, a silent block or nothing valid.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/units.h"
#include "decoder/dtmf_decoder.h"
#include "dsp/coefficients.h"
#include "trace/trace.h"

namespace dtmf {

namespace {
constexpr int32_t kMinBlocksPerBurst = 4;
constexpr int32_t kMaxSplitterCall = INT16_MAX;  // the splitter counts in 16 bits
// The band splitter and the estimators' quadrature filters are linear-phase:
// a block's measure is that of the burst samples this far before it.
constexpr int32_t kAnalysisDelay = (kComplementaryTaps - 1) / 2 + (kHilbertTaps - 1) / 2;

const char kBurstHeader[] = "cDTMFdecoder::AnalyseDTMFburst Error";

// The splitter designed for the decimated rate: the 11025 Hz design leaves
// 1209 Hz in the low band at 12000 Hz.
const float* SplitterCoefficientsFor(int32_t decimatedRate)
{
    return decimatedRate == 12000 ? ComplementaryCoefficients12000 : ComplementaryCoefficients;
}

// Index of the group frequency nearest to f; ties go to the lower one.
int NearestGroupFrequency(const float group[4], float f, float* deviation)
{
    int best = 0;
    float bestDistance = std::fabs(f - group[0]);
    for (int k = 1; k < 4; ++k) {
        const float distance = std::fabs(f - group[k]);
        if (distance < bestDistance) {
            best = k;
            bestDistance = distance;
        }
    }
    *deviation = bestDistance;
    return best;
}
}  // namespace

bool cDTMFdecoder::InitAnalysisFilters()
{
    m_nBlockSize = kFrameSize / m_Params.m_nDecimation;
    m_MinToneLevel = DbToLinear(m_Params.m_fMinToneLevel);
    m_MaxTwist = DbToLinear(m_Params.m_fMaxTwist);
    const int16_t blockSize = static_cast<int16_t>(m_nBlockSize);
    return Succeeded(m_FirComplementary.Init(kComplementaryTaps, SplitterCoefficientsFor(m_Params.m_nDecimatedSampleRate),
                                             static_cast<int16_t>(m_nDecimatedFrameSize)),
                     " !m_FirComplementary.Init") &&
           Succeeded(m_EstimationLF.Init(kHilbertTaps, HilbertCoefficients, blockSize), " !m_EstimationLF.Init") &&
           Succeeded(m_EstimationHF.Init(kHilbertTaps, HilbertCoefficients, blockSize), " !m_EstimationHF.Init");
}

bool cDTMFdecoder::InitAnalysisBuffers()
{
    // One record for every block a burst can hold, the last one partial.
    const int32_t blocks = (m_nBurstBufferSize + m_nBlockSize - 1) / m_nBlockSize;
    m_NSymbolPrimaryBufferMAX = static_cast<int16_t>(blocks);
    m_NSymbolPrimaryBuffer = 0;
    return Allocate(m_pBufferPrimarySymbols, m_NSymbolPrimaryBufferMAX, " !!m_pBufferPrimarySymbols") &&
           Allocate(m_BurstBufferLF, m_nBurstBufferSize, " m_BurstBufferLF = NULL") &&
           Allocate(m_BurstBufferHF, m_nBurstBufferSize, " m_BurstBufferHF = NULL");
}

void cDTMFdecoder::FreeBurstAnalysis()
{
    Empty(m_pBufferPrimarySymbols, m_BurstBufferLF, m_BurstBufferHF, m_nBlockSize, m_NSymbolPrimaryBufferMAX,
          m_NSymbolPrimaryBuffer);
    m_FirComplementary.Free();
    m_EstimationLF.Free();
    m_EstimationHF.Free();
}

bool cDTMFdecoder::SplitBurst()
{
    // A burst longer than one splitter call goes through in pieces; the
    // splitter streams, so the bands are those of a single call.
    for (int32_t done = 0; done < m_nBurstSamples;) {
        const int32_t piece = std::min(m_nBurstSamples - done, kMaxSplitterCall);
        if (m_FirComplementary.Processing(m_BurstBufferLF.get() + done, m_BurstBufferHF.get() + done,
                                          m_pDTMFbuffer.get() + done, static_cast<int16_t>(piece)) == 0)
            return false;
        done += piece;
    }
    return true;
}

void cDTMFdecoder::AnalyseDTMFburst()
{
    if (m_nBurstSamples >= m_nBurstBufferSize || m_nBurstSamples < 1) return;
    const int32_t blocks = m_nBurstSamples / m_nBlockSize;
    if (blocks < kMinBlocksPerBurst) return;

    if (!SplitBurst()) {
        TraceMessage(kBurstHeader, kTraceDefaultMode);
        TraceMessage(" Error m_FirComplementary.ProcessingProcessing()", kTraceDefaultMode);
        return;
    }

    const float rate = static_cast<float>(m_Params.m_nDecimatedSampleRate);
    const int16_t blockSize = static_cast<int16_t>(m_nBlockSize);
    bool estimatorFailed = false;
    for (int32_t k = 0; k < blocks; ++k) {
        const std::size_t start = static_cast<std::size_t>(k) * static_cast<std::size_t>(m_nBlockSize);
        m_nBlockStart = m_nBurstStart + static_cast<int64_t>(start) - kAnalysisDelay;
        // Both bands in one pass: their running sums keep each other's
        // additions from waiting.
        if (!cToneEstimation::ProcessingPair(m_EstimationLF, m_BurstBufferLF.get() + start, m_EstimationHF,
                                             m_BurstBufferHF.get() + start, blockSize))
            estimatorFailed = true;
        AnalyseDTMFblock(m_EstimationLF.Amplitude(), m_EstimationLF.NormFrequency() * rate,
                         m_EstimationHF.Amplitude(), m_EstimationHF.NormFrequency() * rate);
    }
    if (estimatorFailed) {
        TraceMessage(kBurstHeader, kTraceDefaultMode);
        TraceMessage(" Error m_EstimationLF/HF.Processing()", kTraceDefaultMode);
        return;
    }
    ProcessPrimarySymbols();
}

int cDTMFdecoder::AnalyseDTMFblock(float levelLF, float freqLF, float levelHF, float freqHF)
{
    cSymbolInfo record;
    record.m_nFirstSample = m_nBlockStart;
    record.m_nEndSample = m_nBlockStart + m_nBlockSize;
    record.m_fLevel = levelLF + levelHF;
    record.m_fPeak = std::max(m_EstimationLF.PeakMagnitude(), m_EstimationHF.PeakMagnitude());

    const float lo = std::min(levelLF, levelHF);
    const float hi = std::max(levelLF, levelHF);
    if (lo < m_MinToneLevel) {
        record.m_nSymbol = static_cast<int16_t>(hi <= m_SilenceLevel ? kSymbolSilent : kSymbolInvalid);
    } else if (lo < hi * m_MaxTwist) {
        record.m_nSymbol = static_cast<int16_t>(kSymbolInvalid);
    } else {
        int16_t good = 0;
        record.m_nSymbol = static_cast<int16_t>(FindDTMFsymbol(freqLF, freqHF, &good));
        if (record.m_nSymbol != kSymbolInvalid) {
            record.m_nGoodBlocks = good;
            record.m_fSumLF = levelLF;
            record.m_fSumHF = levelHF;
            record.m_nMeasuredBlocks = 1;
            record.m_fFreqLF = freqLF;
            record.m_fFreqHF = freqHF;
            record.m_fCrossImLF = m_EstimationLF.CrossIm();
            record.m_fCrossReLF = m_EstimationLF.CrossRe();
            record.m_fCrossImHF = m_EstimationHF.CrossIm();
            record.m_fCrossReHF = m_EstimationHF.CrossRe();
        }
    }
    return InsertSymbolInPrimaryBuffer(&record);
}

int32_t cDTMFdecoder::FindDTMFsymbol(float freqLF, float freqHF, int16_t* good) const
{
    float deviationLF = 0.0f;
    float deviationHF = 0.0f;
    const int row = NearestGroupFrequency(g_fLowGroupFreq, freqLF, &deviationLF);
    const int column = NearestGroupFrequency(g_fHighGroupFreq, freqHF, &deviationHF);
    const float deviation = std::max(deviationLF, deviationHF);
    if (good != nullptr) *good = deviation <= m_Params.m_fGoodFreqDeviation ? 1 : 0;
    if (deviation > m_Params.m_fMaxFreqDeviation) return kSymbolInvalid;
    return g_nKeyMap[row][column];
}

int cDTMFdecoder::InsertSymbolInPrimaryBuffer(const cSymbolInfo* record)
{
    if (record == nullptr) return 0;
    if (m_NSymbolPrimaryBuffer >= m_NSymbolPrimaryBufferMAX) {
        TraceMessage("cDTMFdecoder::InsertSymbolInPrimaryBuffer Error", kTraceDefaultMode);
        TraceMessage(" m_NSymbolPrimaryBuffer > m_NSymbolPrimaryBufferMAX", kTraceDefaultMode);
        return 0;
    }
    m_pBufferPrimarySymbols[m_NSymbolPrimaryBuffer++] = *record;
    return 1;
}

}  // namespace dtmf
