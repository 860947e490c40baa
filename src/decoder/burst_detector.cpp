// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The burst detector: follows two envelopes of the filtered channels and,
// with a four-state machine, collects the difference signal of a tone burst
// followed by a long enough pause, then has it analysed.
#include <algorithm>
#include <cmath>

#include "common/units.h"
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

// The envelope followers' timing, in ms.
constexpr float kEnvelopeTimeConstantMs = 2.8694406f;
constexpr float kDiffEnvelopeHoldMs = 5.7388811f;
constexpr float kMaxEnvelopeReleaseMs = 1000.0f;

// The burst buffer holds the longest tone, half of it again, and three of
// the longest pauses.
constexpr int32_t kBufferedPauses = 3;
constexpr int32_t kBufferedToneFraction = 2;  // the extra half tone
// The limits' tolerance, a quarter: a gap as short as a quarter of the
// shortest tone (taken of its samples), a tone a quarter longer than the
// longest, a pause a quarter shorter than the shortest (taken of the ms).
constexpr int32_t kLimitFraction = 4;
// A pause counter past this many gaps is folded back by one gap: it stays
// in range however long the pause, and above the gap once it got there.
constexpr int32_t kPauseFoldGaps = 3;
}  // namespace

bool cDTMFdecoder::InitBurstDetector()
{
    const int32_t rate = m_Params.m_nDecimatedSampleRate;
    const int32_t maxTone = m_Params.m_nMaxToneDuration;
    const int32_t minPause = m_Params.m_nMinPauseDuration;
    m_MinBurstLevel = DbToLinear(m_Params.m_fMinBurstLevel);
    m_SilenceLevel = DbToLinear(m_Params.m_fSilenceLevel);

    const float rateHz = static_cast<float>(rate);
    const float maxHoldMs = static_cast<float>(maxTone + minPause);
    m_EnvelopeMax.Init(rateHz, maxHoldMs, kEnvelopeTimeConstantMs, kMaxEnvelopeReleaseMs);
    m_EnvelopeDiff.Init(rateHz, kDiffEnvelopeHoldMs, kEnvelopeTimeConstantMs, kDiffEnvelopeHoldMs);

    m_nBurstBufferSize = MsToDecimatedSamples(
        maxTone + kBufferedPauses * m_Params.m_nMaxPauseDuration + maxTone / kBufferedToneFraction, rate);
    if (!Allocate(m_pDTMFbuffer, m_nBurstBufferSize, " !m_pDTMFbuffer")) return false;

    m_nMinGapSamples = MsToDecimatedSamples(m_Params.m_nMinToneDuration, rate) / kLimitFraction;
    m_nMaxToneSamples = MsToDecimatedSamples(maxTone + maxTone / kLimitFraction, rate);
    m_nMinPauseSamples = MsToDecimatedSamples(minPause - minPause / kLimitFraction, rate);
    m_nMaxPauseSamples = MsToDecimatedSamples(m_Params.m_nMaxPauseDuration, rate);

    RestartDetector();
    return true;
}

void cDTMFdecoder::FreeBurstDetector()
{
    Empty(m_pDTMFbuffer, m_nBurstBufferSize, m_nMinGapSamples, m_nMaxToneSamples, m_nMinPauseSamples,
          m_nMaxPauseSamples);
    RestartDetector();
}

void cDTMFdecoder::RestartDetector()
{
    ClearDetectorCounters();
    Empty(m_nIdleSamples, m_nDetectorSamples, m_nBurstStart, m_nBlockStart);
}

void cDTMFdecoder::ClearDetectorCounters()
{
    m_BurstState = kBlocked;
    Empty(m_nPauseCounter, m_nToneCounter, m_nTrailCounter, m_nBurstSamples);
}

void cDTMFdecoder::ResetDetector()
{
    ClearDetectorCounters();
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

    // The followers and the silence level are used nowhere else during the
    // loop: local copies stay in registers (the buffer stores could
    // otherwise alias these floats, and each would be read again).
    cEnvelopeFollower envelopeMaxFollower = m_EnvelopeMax;
    cEnvelopeFollower envelopeDiffFollower = m_EnvelopeDiff;
    const float silenceLevel = m_SilenceLevel;
    const int32_t n = m_nDecimatedFrameSize;
    for (int32_t i = 0; i < n; ++i) {
        const float a = SrcCh0[i];
        const float b = SrcCh1[i];
        const float m = std::max(std::fabs(a), std::fabs(b));
        const float d = a - b;
        envelopeMaxFollower.Update(m);
        envelopeDiffFollower.Update(d);
        const float envelopeMax = envelopeMaxFollower.Value();
        const float envelopeDiff = envelopeDiffFollower.Value();

        if (envelopeMax <= silenceLevel) m_BurstState = kPause;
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
                if (m_nPauseCounter > kPauseFoldGaps * m_nMinGapSamples) m_nPauseCounter -= m_nMinGapSamples;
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
