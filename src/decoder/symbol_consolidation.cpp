// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// Consolidation: a majority vote smooths isolated misclassifications inside
// the stable stretch of a burst, equal block decisions merge into runs, and
// a finished run whose length and share of well-matched blocks fit a valid
// tone is pushed into the receive buffer, a bounded first-in first-out list.
#include <algorithm>
#include <cstring>

#include "common/units.h"
#include "dsp/coefficients.h"

#include "decoder/dtmf_decoder.h"

namespace dtmf {

namespace {
constexpr float kRelabelledRatioFactor = 0.75f;
constexpr int32_t kEmptySlot = -1;
const sToneEvent kEmptyEvent{kEmptySlot, 0, 0, 0.0f, 0.0f, 0.0f, DTMF_CHANNEL_INPUT};

bool SameValidSymbol(const cSymbolInfo& a, const cSymbolInfo& b)
{
    return IsToneSymbol(a.m_nSymbol) && a.m_nSymbol == b.m_nSymbol;
}

// Whether a finished run stands for a received symbol: a keypad symbol as
// long as a valid tone, with enough of its blocks well matched (ratio, the
// share needed, is lower after a vote touched the burst).
bool RunIsAccepted(const cSymbolInfo& run, int32_t minBlocks, int32_t maxBlocks, float ratio)
{
    return IsToneSymbol(run.m_nSymbol) && run.m_nBlocks >= minBlocks && run.m_nBlocks <= maxBlocks &&
           static_cast<float>(run.m_nGoodBlocks) >= static_cast<float>(run.m_nBlocks) * ratio;
}

// Every slot of a fresh receive buffer is empty.
void ClearEvents(sToneEvent* events, int32_t count)
{
    for (int32_t k = 0; k < count; ++k) events[k] = kEmptyEvent;
}
}  // namespace

bool cDTMFdecoder::InitReceiveBuffer(int32_t capacity)
{
    m_NSymbolsMaxReceiveBuf = capacity;
    if (!Allocate(m_ReceiveBuf, capacity, " m_ReceiveBuf = NULL")) return false;
    ClearEvents(m_ReceiveBuf.get(), capacity);
    m_NSymbolsInReceiveBuf = 0;
    m_bReceiveBufFull = 0;
    return true;
}

void cDTMFdecoder::InitConsolidation()
{
    const double blockDuration =
        static_cast<double>(m_nBlockSize) / static_cast<double>(static_cast<float>(m_Params.m_nDecimatedSampleRate));
    m_nMinToneBlocks = static_cast<int32_t>(m_Params.m_nMinToneDuration * static_cast<double>(kMilli) / blockDuration);
    m_nMaxToneBlocks = static_cast<int32_t>(m_Params.m_nMaxToneDuration * static_cast<double>(kMilli) / blockDuration);
    Empty(m_NSymbolsMerged, m_nRelabelled, m_nOpenRunRelabelled);
}

void cDTMFdecoder::FreeConsolidation()
{
    Empty(m_ReceiveBuf, m_NSymbolsMaxReceiveBuf, m_NSymbolsInReceiveBuf, m_bReceiveBufFull, m_nRelabelled,
          m_nOpenRunRelabelled);
}

void cDTMFdecoder::ProcessPrimarySymbols()
{
    if (m_NSymbolPrimaryBuffer < 1) return;
    // The validation reads the vote's count from m_nRelabelled, which a
    // vote that does not run leaves as the detector cleared it; the copy
    // the vote returns is not needed here.
    static_cast<void>(VotePrimarySymbols());
    for (int32_t i = 0; i < m_NSymbolPrimaryBuffer; ++i) {
        InsertSymbolInMergedList(&m_pBufferPrimarySymbols[i]);
        ValidateMergedSymbols();
    }
    m_nOpenRunRelabelled = m_nRelabelled;
}

int16_t cDTMFdecoder::VotePrimarySymbols()
{
    const int32_t n = m_NSymbolPrimaryBuffer;
    const cSymbolInfo* records = m_pBufferPrimarySymbols.get();
    if (n < 3) return 0;

    int32_t first = -1;
    for (int32_t i = 0; i <= n - 2 && first < 0; ++i)
        if (SameValidSymbol(records[i], records[i + 1])) first = i;
    if (first < 0) return 0;
    int32_t last = -1;
    for (int32_t k = n - 1; k >= 1 && last < 0; --k)
        if (SameValidSymbol(records[k - 1], records[k])) last = k;

    const int32_t span = last - first + 1;
    if (span < m_nMinToneBlocks) return 0;

    std::memset(m_SymbolHistogram, 0, sizeof m_SymbolHistogram);
    for (int32_t i = first; i <= last; ++i)
        if (IsToneSymbol(records[i].m_nSymbol)) ++m_SymbolHistogram[records[i].m_nSymbol];
    int32_t winner = 0;
    for (int32_t s = 1; s < kSymbolCount; ++s)
        if (m_SymbolHistogram[s] > m_SymbolHistogram[winner]) winner = s;

    const int32_t others = span - m_SymbolHistogram[winner];
    if (static_cast<float>(others) > static_cast<float>(span) * m_Params.m_fMajorityRatio) return 0;

    int32_t w = first;
    while (w < last && records[w].m_nSymbol != winner) ++w;
    int32_t relabelled = 0;
    for (int32_t j = w + 1; j <= last - 1; ++j) {
        if (m_pBufferPrimarySymbols[j].m_nSymbol != winner) {
            m_pBufferPrimarySymbols[j].m_nSymbol = static_cast<int16_t>(winner);
            ++relabelled;
        }
    }
    m_nRelabelled = relabelled;
    return static_cast<int16_t>(relabelled);
}

int cDTMFdecoder::InsertSymbolInMergedList(const cSymbolInfo* record)
{
    if (record == nullptr) return 0;
    if (m_NSymbolsMerged <= 0) {
        m_MergedSymbols[0] = *record;
        m_NSymbolsMerged = 1;
        return 1;
    }
    cSymbolInfo& lastRun = m_MergedSymbols[m_NSymbolsMerged - 1];
    if (record->m_nSymbol != lastRun.m_nSymbol) {
        if (m_NSymbolsMerged >= kMergedCapacity) return 0;
        m_MergedSymbols[m_NSymbolsMerged++] = *record;
        return 1;
    }
    lastRun.Merge(*record);
    return 1;
}

void cDTMFdecoder::RemoveSymbolFromMergedList(int32_t index)
{
    if (index < 0 || index >= m_NSymbolsMerged || m_NSymbolsMerged <= 0) return;
    for (int32_t k = index; k + 1 < m_NSymbolsMerged; ++k) m_MergedSymbols[k] = m_MergedSymbols[k + 1];
    --m_NSymbolsMerged;
}

void cDTMFdecoder::ValidateMergedSymbols()
{
    while (m_NSymbolsMerged >= 2) {
        float ratio = m_Params.m_fValidBlockRatio;
        if (m_nRelabelled != 0) ratio *= kRelabelledRatioFactor;
        if (RunIsAccepted(m_MergedSymbols[0], m_nMinToneBlocks, m_nMaxToneBlocks, ratio))
            PushEventToReceiveBuffer(EventOfRun(m_MergedSymbols[0]));
        RemoveSymbolFromMergedList(0);
    }
}

void cDTMFdecoder::JudgeOpenRun()
{
    // Judged as if the run had been followed by another record within the
    // burst that left it open.
    float ratio = m_Params.m_fValidBlockRatio;
    if (m_nOpenRunRelabelled != 0) ratio *= kRelabelledRatioFactor;
    while (m_NSymbolsMerged > 0) {
        if (RunIsAccepted(m_MergedSymbols[0], m_nMinToneBlocks, m_nMaxToneBlocks, ratio))
            PushEventToReceiveBuffer(EventOfRun(m_MergedSymbols[0]));
        RemoveSymbolFromMergedList(0);
    }
    m_nOpenRunRelabelled = 0;
}

sToneEvent cDTMFdecoder::EventOfRun(const cSymbolInfo& run) const
{
    // A detector sample stands for `decimation` input frames; the decimator
    // and the band-pass filter, both linear-phase, delay it by half their
    // length.
    const int64_t decimation = m_Params.m_nDecimation;
    const int64_t delay = (kDecimatorTaps - 1) / 2 + decimation * ((kBandpassTaps - 1) / 2);
    const auto frameOf = [&](int64_t sample) { return std::max<int64_t>(0, sample * decimation - delay); };
    const float blocks = static_cast<float>(std::max(run.m_nMeasuredBlocks, 1));
    const float lowDb = AmplitudeToDb(run.m_fSumLF / blocks), highDb = AmplitudeToDb(run.m_fSumHF / blocks);
    // The standard receiver's margin: the weaker tone over the weakest it takes.
    const float confidenceDb = std::min(lowDb, highDb) - m_Params.m_fMinToneLevel;
    return sToneEvent{run.m_nSymbol, frameOf(run.m_nFirstSample), frameOf(run.m_nEndSample),
                      lowDb, highDb, confidenceDb, DTMF_CHANNEL_INPUT};
}

void cDTMFdecoder::PushEventToReceiveBuffer(const sToneEvent& event)
{
    if (m_NSymbolsInReceiveBuf < m_NSymbolsMaxReceiveBuf) m_ReceiveBuf[m_NSymbolsInReceiveBuf++] = event;
    if (m_NSymbolsInReceiveBuf == m_NSymbolsMaxReceiveBuf) m_bReceiveBufFull = 1;
}

int32_t cDTMFdecoder::PopSymbolFromReceiveBuffer(int32_t* remaining)
{
    return PopEventFromReceiveBuffer(nullptr, remaining);
}

int32_t cDTMFdecoder::PopEventFromReceiveBuffer(sToneEvent* event, int32_t* remaining)
{
    if (m_bInitialized == 0 || m_NSymbolsMaxReceiveBuf <= 0 || m_NSymbolsInReceiveBuf <= 0 ||
        m_ReceiveBuf[0].symbol == kEmptySlot)
        return -1;
    const sToneEvent oldest = m_ReceiveBuf[0];
    for (int32_t k = 1; k < m_NSymbolsInReceiveBuf; ++k) m_ReceiveBuf[k - 1] = m_ReceiveBuf[k];
    m_ReceiveBuf[m_NSymbolsInReceiveBuf - 1] = kEmptyEvent;
    --m_NSymbolsInReceiveBuf;
    m_bReceiveBufFull = m_NSymbolsInReceiveBuf >= m_NSymbolsMaxReceiveBuf ? 1 : 0;
    if (remaining != nullptr) *remaining = m_NSymbolsInReceiveBuf;
    if (event != nullptr) *event = oldest;
    return oldest.symbol;
}

int32_t cDTMFdecoder::GetReceiveBufferSizeInSymbols() const
{
    return m_bInitialized != 0 ? m_NSymbolsMaxReceiveBuf : 0;
}

int32_t cDTMFdecoder::GetNumberOfSymbolsInReceiveBuffer() const
{
    return m_bInitialized != 0 ? m_NSymbolsInReceiveBuf : 0;
}

int32_t cDTMFdecoder::GetSymbolInReceiveBuffer(int32_t index) const
{
    if (m_bInitialized == 0 || index < 0 || index >= m_NSymbolsMaxReceiveBuf) return -1;
    return m_ReceiveBuf[index].symbol;
}

bool cDTMFdecoder::PeekToneInProgress(sToneEvent*) const { return false; }

}  // namespace dtmf
