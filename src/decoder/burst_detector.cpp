// The burst detector: follows two envelopes of the filtered channels and,
// with a four-state machine, collects the difference signal of a tone burst
// followed by a long enough pause, then has it analysed.
#include <algorithm>
#include <cmath>

#include "decoder/dtmf_decoder.h"
#include "trace/trace.h"

namespace dtmf {

namespace {
enum BurstState : int16_t {
    kBlocked = 0,
    kPause = 1,
    kTone = 2,
    kTrailingPause = 3,
};

constexpr float kToneRatio = 0.3f;
}  // namespace

void cDTMFdecoder::ResetDetector()
{
    m_BurstState = kBlocked;
    m_nPauseCounter = 0;
    m_nToneCounter = 0;
    m_nTrailCounter = 0;
    m_nBurstSamples = 0;
    m_fBurstPeak = 0.0f;
    m_NSymbolPrimaryBuffer = 0;
    m_nRelabelled = 0;
}

void cDTMFdecoder::EndOfBurst()
{
    if (m_fBurstPeak < m_MinBurstLevel) {
        ResetDetector();
        return;
    }
    AnalyseDTMFburst();
    m_BurstState = kPause;
    m_nPauseCounter = m_nTrailCounter;  // the trailing pause already counts as pause
    m_nIdleSamples = m_nTrailCounter;
    m_nToneCounter = 0;
    m_nBurstSamples = 0;
    m_NSymbolPrimaryBuffer = 0;
    m_nRelabelled = 0;
}

void cDTMFdecoder::DetectAndAnalyseDTMFburst(const float* SrcCh0, const float* SrcCh1)
{
    if (SrcCh0 == nullptr || SrcCh1 == nullptr) {
        TraceMessage("Error cDTMFdecoder::DetectAndAnalyseDTMFburst", kTraceDefaultMode);
        TraceMessage(" NULL pointers to SrcCh0 or/and SrcCh1", kTraceDefaultMode);
        return;
    }
    if (m_nDecimatedFrameSize < 1) return;

    // The followers are used nowhere else during the loop: local copies stay
    // in registers (the buffer stores could otherwise alias their floats).
    cEnvelopeFollower envelopeMaxFollower = m_EnvelopeMax;
    cEnvelopeFollower envelopeDiffFollower = m_EnvelopeDiff;
    for (int32_t i = 0; i < m_nDecimatedFrameSize; ++i) {
        const float a = SrcCh0[i];
        const float b = SrcCh1[i];
        const float m = std::max(std::fabs(a), std::fabs(b));
        const float d = a - b;
        envelopeMaxFollower.Update(m);
        envelopeDiffFollower.Update(d);
        const float envelopeMax = envelopeMaxFollower.Value();
        const float envelopeDiff = envelopeDiffFollower.Value();

        if (envelopeMax <= m_SilenceLevel) m_BurstState = kPause;
        const bool tone = envelopeDiff > kToneRatio * envelopeMax;

        switch (m_BurstState) {
        case kBlocked:
            if (tone) {
                ResetDetector();
            } else {
                m_nPauseCounter = 1;
                m_nIdleSamples = 1;
                m_BurstState = kPause;
            }
            break;
        case kPause:
            if (!tone) {
                m_nPauseCounter += 1;
                if (m_nPauseCounter > 3 * m_nMinGapSamples) m_nPauseCounter -= m_nMinGapSamples;
                if (m_nIdleSamples < m_nMaxPauseSamples) {
                    m_nIdleSamples += 1;
                } else if (m_NSymbolsMerged > 0) {
                    // No continuation of the open run can follow a pause this
                    // long: judge it now, or the last symbol of a
                    // transmission would wait for a burst that never comes.
                    JudgeOpenRun();
                }
            } else if (m_nPauseCounter < m_nMinGapSamples && m_NSymbolsInReceiveBuf != 0) {
                ResetDetector();
            } else {
                m_nToneCounter = 1;
                m_nBurstStart = m_nDetectorSamples + i;
                m_pDTMFbuffer[0] = d;
                m_nBurstSamples = 1;
                m_fBurstPeak = 0.0f;
                m_BurstState = kTone;
            }
            break;
        case kTone:
            if (tone) {
                m_nToneCounter += 1;
                if (m_nToneCounter > m_nMaxToneSamples || m_nBurstSamples >= m_nBurstBufferSize) {
                    ResetDetector();
                } else {
                    m_pDTMFbuffer[m_nBurstSamples++] = d;
                    m_fBurstPeak = std::max(m_fBurstPeak, envelopeDiff);
                }
            } else {
                m_nTrailCounter = 1;
                m_BurstState = kTrailingPause;
            }
            break;
        case kTrailingPause:
            // A full buffer cannot happen with validated parameters; never
            // write past the end.
            if (tone || m_nBurstSamples >= m_nBurstBufferSize) {
                ResetDetector();
            } else {
                m_nTrailCounter += 1;
                m_pDTMFbuffer[m_nBurstSamples++] = d;
                if (m_nTrailCounter >= m_nMinPauseSamples) EndOfBurst();
            }
            break;
        default:
            ResetDetector();
            break;
        }
    }
    m_EnvelopeMax = envelopeMaxFollower;
    m_EnvelopeDiff = envelopeDiffFollower;
    m_nDetectorSamples += m_nDecimatedFrameSize;
}

}  // namespace dtmf
