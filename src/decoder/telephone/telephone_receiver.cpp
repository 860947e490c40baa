// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "decoder/telephone/telephone_receiver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/allocation.h"
#include "common/units.h"
#include "decoder/telephone/telephone_input.h"
#include "decoder/telephone/tuning.h"
#include "dsp/dither_noise.h"
#include "params/dtmf_parameters.h"

namespace dtmf {

namespace {
constexpr int32_t kOptionDither = DTMF_OPTION_DITHER;
constexpr int32_t kWindowBlocks = tuning::kWindowBlocks;
constexpr float kBreakRatio = tuning::kBreakAmplitudeRatio;
constexpr int64_t kHopBlocks = tuning::kHopBlocks;
}  // namespace

int cTelephoneReceiver::Init(const ::cDTMFparameters* record, int32_t options, eTelephoneInput input, Sink sink,
                             void* context)
{
    Free();
    if (m_Settings.FromRecord(record) == 0) return 0;
    double frequencies[kGoertzelBins];
    const double rate = static_cast<double>(m_Settings.m_nSampleRate);
    for (int b = 0; b < 4; ++b) {
        frequencies[b] = g_fLowGroupFreq[b] / rate;
        frequencies[4 + b] = g_fHighGroupFreq[b] / rate;
    }
    for (int k = 0; k < kBandBins; ++k) frequencies[kBandBin + k] = cToneWindow::BandBinFrequency(k, m_Settings.m_nBlockLength);
    for (int d = 0; d < kDialBins; ++d) frequencies[kDialBin + d] = kDialToneHz[d] / rate;
    if (m_Bank.Init(frequencies, m_Settings.m_nBlockLength) == 0) return 0;
    if (m_Window.Init(m_Settings) == 0) return 0;
    m_DialTone.Init(m_Settings, m_Window);
    const int32_t length = m_Settings.m_nBlockLength;
    m_nConvertedBlocks = std::min(kConvertedBlocks, (kConvertedSamples + length - 1) / length);
    m_BlockBuffer = AllocateArray<float>(static_cast<std::size_t>(m_nConvertedBlocks) *
                                         static_cast<std::size_t>(m_Settings.m_nBlockLength));
    if (!m_BlockBuffer) {
        Free();
        return 0;
    }
    m_nBuffered = 0;
    m_Sink = sink;
    m_pContext = context;
    m_Input = input;
    m_fMsPerFrame = 1000.0 / static_cast<double>(m_Settings.m_nSampleRate);
    m_fNoiseAmplitude = (options & kOptionDither) != 0 ? DitherAmplitude(m_Settings.m_fNoiseLevel) : 0.0f;
    return 1;
}

void cTelephoneReceiver::Free()
{
    m_BlockBuffer.reset();
    m_nBuffered = 0;
    m_Window.Free();
    m_Bank.Reset();
    m_nBlocks = 0;
    std::memset(m_RingRe, 0, sizeof m_RingRe);
    std::memset(m_RingIm, 0, sizeof m_RingIm);
    std::memset(m_RingPower, 0, sizeof m_RingPower);
    m_bInTone = false;
    m_Tone = {};
    m_Previous = {};
    m_bNoiseFloor = false;
    m_nSilenceRun = 0;
    m_bDialTone = false;
    m_nPendingCount = 0;
    m_nPendingHead = 0;
}

void cTelephoneReceiver::Convert(const uint8_t* words, int32_t n, float* x)
{
    ConvertTelephoneInput(words, m_Settings.m_nBytesPerSample, m_Input, n, x);
    if (m_fNoiseAmplitude > 0.0f)
        for (int32_t i = 0; i < n; ++i) x[i] = static_cast<float>(x[i] + DitherNoise(m_fNoiseAmplitude));
}

int cTelephoneReceiver::Process(const void* samples, int32_t count)
{
    if (samples == nullptr || count < 1) return 0;
    const auto* words = static_cast<const uint8_t*>(samples);
    const std::size_t frameBytes = static_cast<std::size_t>(m_Settings.m_nBytesPerSample) * WordsPerFrame(m_Input);
    const int32_t length = m_Settings.m_nBlockLength;
    const int32_t capacity = m_nConvertedBlocks * length;
    int32_t left = count;
    while (left > 0) {
        // Samples are converted many blocks at a time and wait in the
        // buffer until their block is whole, so that every block is summed
        // and resonated the same way whatever the chunks.
        float* const buffer = m_BlockBuffer.get();
        const int32_t n = std::min(left, capacity - m_nBuffered);
        Convert(words, n, buffer + m_nBuffered);
        m_nBuffered += n;
        words += static_cast<std::size_t>(n) * frameBytes;
        left -= n;
        // The run's blocks through the bank first: their resonators are
        // independent chains, which then overlap; the analysis after them
        // sees each block as if it had come alone.
        const int32_t whole = m_nBuffered / length;
        for (int32_t b = 0; b < whole; ++b) {
            const int32_t slot = Slot(m_nBlocks + b);
            m_Bank.Block(buffer + static_cast<std::ptrdiff_t>(b) * length, m_RingRe[slot], m_RingIm[slot]);
        }
        for (int32_t b = 0; b < whole; ++b) {
            const int32_t slot = Slot(m_nBlocks);
            ++m_nBlocks;
            RemoveDialTone();
            m_RingPower[slot] = cToneWindow::BlockBandPower(m_RingRe[slot], m_RingIm[slot]);
            OnBlock();
        }
        const int32_t done = whole * length;
        m_nBuffered -= done;
        if (done > 0 && m_nBuffered > 0)
            std::memmove(buffer, buffer + done, sizeof(float) * static_cast<std::size_t>(m_nBuffered));
    }
    return 1;
}

float cTelephoneReceiver::BlockFraction(int64_t block, int row, int column, float low, float high) const
{
    const int32_t slot = Slot(block);
    const float* re = m_RingRe[slot];
    const float* im = m_RingIm[slot];
    const int c = 4 + column;
    const float a = std::sqrt(re[row] * re[row] + im[row] * im[row]);
    const float b = std::sqrt(re[c] * re[c] + im[c] * im[c]);
    return std::min(a / low, b / high);
}

bool cTelephoneReceiver::NewestBlockMayStart() const
{
    const int32_t slot = Slot(m_nBlocks - 1);
    const float* re = m_RingRe[slot];
    const float* im = m_RingIm[slot];
    const float least = kBreakRatio * m_Settings.m_fMinToneAmplitude;
    const float bar = least * least;
    // Each group's strongest bin against the bar, without branches: the
    // same powers and the same verdict as bin by bin.
    float power[8];
    for (int b = 0; b < 8; ++b) power[b] = re[b] * re[b] + im[b] * im[b];
    const float low = std::max(std::max(power[0], power[1]), std::max(power[2], power[3]));
    const float high = std::max(std::max(power[4], power[5]), std::max(power[6], power[7]));
    return low >= bar && high >= bar;
}

int64_t cTelephoneReceiver::FindStart(const sWindowResult& window, int64_t* nearest) const
{
    // Back from the newest block to the latest break as the tracker measures
    // breaks: weak blocks in a row adding up to the shortest gap. One weak
    // block is no break: two tones of a key 270 Hz apart (941 and 1209 Hz)
    // beat within a block, and with a few dB of twist the weaker tone's bin
    // dips below the bar now and then, which would cut the tone's start.
    const int64_t n = m_Settings.m_nBlockLength;
    const int64_t newest = m_nBlocks - 1;
    const int64_t oldest = std::max<int64_t>(0, m_nBlocks - kRing);
    float later = std::min(BlockFraction(newest, window.row, window.column, window.lowAmplitude, window.highAmplitude), 1.0f);
    bool inRun = false, found = false;
    double gap = 0.0;
    int64_t edge = oldest * n;
    *nearest = edge;
    for (int64_t j = newest - 1; j >= oldest; --j) {
        const float f = BlockFraction(j, window.row, window.column, window.lowAmplitude, window.highAmplitude);
        if (f >= kBreakRatio) {
            inRun = false;
            later = std::min(f, 1.0f);
            continue;
        }
        if (!inRun) {
            inRun = true;
            edge = (j + 1) * n - static_cast<int64_t>(f * static_cast<float>(n));
            gap = (1.0 - static_cast<double>(later)) * static_cast<double>(n);
            if (!found) *nearest = edge;
            found = true;
        }
        gap += (1.0 - static_cast<double>(f)) * static_cast<double>(n);
        if (gap >= m_Settings.m_fMinGapSamples) return edge;
    }
    return inRun ? edge : oldest * n;
}

void cTelephoneReceiver::StartTone(const sWindowResult& window, int64_t start)
{
    m_bInTone = true;
    m_Tone = {};
    m_Tone.symbol = window.symbol;
    m_Tone.row = window.row;
    m_Tone.column = window.column;
    m_Tone.startFrame = start;
    m_Tone.referenceLow = window.lowAmplitude;
    m_Tone.referenceHigh = window.highAmplitude;
    m_Tone.lastStrongEndFrame = m_nBlocks * m_Settings.m_nBlockLength;
    m_nPendingHead = m_nPendingCount = 0;
}

void cTelephoneReceiver::Confirm(int64_t until)
{
    const int64_t edge = tuning::kWindowEdgeBlocks * static_cast<int64_t>(m_Settings.m_nBlockLength);
    sToneSummary& t = m_Tone;
    while (m_nPendingCount > 0) {
        const sHop& hop = m_Pending[m_nPendingHead];
        if (hop.windowEnd > until + edge) break;
        if (hop.windowStart >= t.startFrame - edge) {
            ++t.insideWindows;
            if (hop.symbol == t.symbol) {
                if (t.namedWindows == 0) t.firstNamedEndFrame = hop.windowEnd;
                ++t.namedWindows;
                t.shareSum += hop.share;
                t.lowAmplitudeSum += hop.low;
                t.highAmplitudeSum += hop.high;
                t.lastNamedEndFrame = hop.windowEnd;
                const double ms = static_cast<double>(hop.windowEnd - t.firstNamedEndFrame) * m_fMsPerFrame;
                t.lowDeviationSum += hop.lowDeviation;
                t.highDeviationSum += hop.highDeviation;
                t.lowDeviationSquares += hop.lowDeviation * hop.lowDeviation;
                t.highDeviationSquares += hop.highDeviation * hop.highDeviation;
                t.timeSum += ms;
                t.timeSquares += ms * ms;
                t.lowDeviationTimes += hop.lowDeviation * ms;
                t.highDeviationTimes += hop.highDeviation * ms;
            } else if (hop.symbol >= 0) {
                ++t.otherKeyWindows;
            }
        }
        m_nPendingHead = (m_nPendingHead + 1) % kPending;
        --m_nPendingCount;
    }
}

bool cTelephoneReceiver::IsEcho(const sToneEvent& event) const
{
    const sToneEvent& before = m_Previous;
    if (before.symbol != event.symbol) return false;
    const double gapMs = static_cast<double>(event.startFrame - before.endFrame) * m_fMsPerFrame;
    return gapMs <= tuning::kEchoMaxGapMs && before.lowLevelDb - event.lowLevelDb >= tuning::kEchoMinDropDb &&
           before.highLevelDb - event.highLevelDb >= tuning::kEchoMinDropDb;
}

eToneVerdict cTelephoneReceiver::Judge(int64_t end, sToneEvent* event) const
{
    const sToneCriteria criteria = ToneCriteria(m_Tone, end, m_Settings);
    float marginDb = 0.0f;
    eToneVerdict verdict = JudgeTone(criteria, m_Settings, &marginDb);
    *event = sToneEvent{m_Tone.symbol, m_Tone.startFrame, end, criteria.lowLevelDb, criteria.highLevelDb, marginDb,
                        DTMF_CHANNEL_INPUT};
    if (verdict == eToneVerdict::kAccepted && IsEcho(*event)) verdict = eToneVerdict::kEcho;
    if (m_Judged != nullptr) m_Judged(m_pJudgedContext, *event, criteria, verdict);
    return verdict;
}

void cTelephoneReceiver::EndTone(int64_t end)
{
    Confirm(end);
    m_bInTone = false;
    sToneEvent event;
    const eToneVerdict verdict = Judge(end, &event);
    // A tail cut in several pieces is measured against the press: the
    // pieces extend it.
    if (verdict == eToneVerdict::kAccepted) m_Previous = event;
    if (verdict == eToneVerdict::kEcho) m_Previous.endFrame = event.endFrame;
    if (verdict != eToneVerdict::kAccepted || m_Sink == nullptr) return;
    m_Sink(m_pContext, event);
}

void cTelephoneReceiver::RemoveDialTone()
{
    // Every later reading of the newest block, window or tracker, sees its
    // key bins without the dial tone's leakage.
    const int64_t newest = m_nBlocks - 1;
    if (newest + 1 < kWindowBlocks) return;
    // Looked for every few blocks, then followed block by block while it
    // lasts.
    if (!m_bDialTone && newest % tuning::kDialCheckBlocks != 0) return;
    const float* re[kWindowBlocks];
    const float* im[kWindowBlocks];
    for (int32_t m = 0; m < kWindowBlocks; ++m) {
        const int32_t slot = Slot(newest - (kWindowBlocks - 1) + m);
        re[m] = m_RingRe[slot];
        im[m] = m_RingIm[slot];
    }
    const int32_t slot = Slot(newest);
    float cleanRe[kCleanBins], cleanIm[kCleanBins];
    m_bDialTone = m_DialTone.Remove(re, im, newest, cleanRe, cleanIm, m_bEveryCheck);
    if (!m_bDialTone) return;
    std::memcpy(m_RingRe[slot], cleanRe, sizeof cleanRe);
    std::memcpy(m_RingIm[slot], cleanIm, sizeof cleanIm);
}

sWindowResult cTelephoneReceiver::AnalyseNewestWindow() const
{
    const int64_t newest = m_nBlocks - 1;
    const float* re[kWindowBlocks];
    const float* im[kWindowBlocks];
    float power[kWindowBlocks];
    for (int32_t m = 0; m < kWindowBlocks; ++m) {
        const int32_t slot = Slot(newest - (kWindowBlocks - 1) + m);
        re[m] = m_RingRe[slot];
        im[m] = m_RingIm[slot];
        power[m] = m_RingPower[slot];
    }
    return m_Window.Analyse(re, im, power, m_bEveryCheck);
}

void cTelephoneReceiver::OnBlock()
{
    // Before the stream's first blocks the ring holds zeros: silence, so
    // that a tone from the first sample on is judged like any other.
    const int64_t newest = m_nBlocks - 1;
    const int64_t n = m_Settings.m_nBlockLength;
    const int64_t blockEnd = m_nBlocks * n;
    // Windows are judged every kHopBlocks blocks; breaks are measured block
    // by block.
    const bool judge = newest % kHopBlocks == 0;

    if (!m_bInTone) {
        FollowNoiseFloor();
        // A tone starts only in a block that holds both its tones at
        // kBreakRatio of the window's level, which is at least the
        // weakest tone: without such a block there is nothing to classify.
        if (!judge || (!m_bEveryCheck && !NewestBlockMayStart())) return;
        const sWindowResult window = AnalyseNewestWindow();
        if (!window.startable) return;
        if (BlockFraction(newest, window.row, window.column, window.lowAmplitude, window.highAmplitude) < kBreakRatio)
            return;
        // A key sounds at most kLeadBlocks before its first window names
        // it; sound from further back is something else's (a voice, noise
        // under the key), and the tone starts after the nearest weak block.
        int64_t nearest = 0;
        const int64_t sound = FindStart(window, &nearest);
        StartTone(window, blockEnd - sound <= tuning::kStartLeadBlocks * n ? sound : nearest);
        PushHop(window, blockEnd);
    } else if (judge) {
        const sWindowResult window = AnalyseNewestWindow();
        if (window.startable && window.symbol != m_Tone.symbol) {
            if (++m_Tone.otherKeyRun >= tuning::kSwitchWindows) {
                // The new key took over about the middle of its first window.
                const int64_t first = newest - (tuning::kSwitchWindows - 1) * kHopBlocks;
                const int64_t change = std::max(m_Tone.startFrame, (first - kWindowBlocks / 2 + 1) * n);
                EndTone(change);
                StartTone(window, change);
            }
        } else {
            m_Tone.otherKeyRun = 0;
        }
        PushHop(window, blockEnd);
    }

    sToneSummary& t = m_Tone;
    const float f = BlockFraction(newest, t.row, t.column, t.referenceLow, t.referenceHigh);
    if (f >= kBreakRatio) {
        // A break held open as a lost packet ends here unless the key came
        // back in phase; the press after it starts from its own windows.
        if (t.weakBlocks > 0 && t.gapSamples >= m_Settings.m_fMinGapSamples && !ResumesInPhase(newest)) {
            EndTone(BreakStart());
            return;
        }
        t.weakBlocks = 0;
        t.lastStrongEndFrame = blockEnd;
        t.lastStrongFraction = std::min(f, 1.0f);
        if (f >= tuning::kFullBlockRatio) TrackPhase(newest);
        Confirm(blockEnd);
        return;
    }
    if (t.weakBlocks++ == 0) {
        t.gapSamples = (1.0 - t.lastStrongFraction) * static_cast<double>(n);
        t.soundingWeakBlocks = 0;
    }
    t.gapSamples += (1.0 - static_cast<double>(std::max(f, 0.0f))) * static_cast<double>(n);
    if (!IsDigitalSilence(newest)) ++t.soundingWeakBlocks;
    if (t.gapSamples < m_Settings.m_fMinGapSamples) return;
    const bool lostPacket = m_bNoiseFloor && t.phaseBlock >= 0 &&
                            t.soundingWeakBlocks <= tuning::kLostPacketSoundingBlocks &&
                            t.gapSamples * m_fMsPerFrame <= tuning::kMaxLostPacketMs;
    if (!lostPacket) EndTone(BreakStart());
}

bool cTelephoneReceiver::IsDigitalSilence(int64_t block) const
{
    const int32_t slot = Slot(block);
    for (int b = 0; b < kGoertzelBins; ++b)
        if (m_RingRe[slot][b] != 0.0f || m_RingIm[slot][b] != 0.0f) return false;
    return true;
}

void cTelephoneReceiver::FollowNoiseFloor()
{
    // A block holding something at both a row and a column may be a key's
    // and tells nothing of the floor.
    if (IsDigitalSilence(m_nBlocks - 1)) {
        m_nSilenceRun = std::max(m_nSilenceRun, 0) + 1;
        if (m_nSilenceRun >= tuning::kDigitalSilenceBlocks) m_bNoiseFloor = false;
    } else if (NewestBlockMayStart()) {
        m_nSilenceRun = 0;
    } else {
        m_nSilenceRun = std::min(m_nSilenceRun, 0) - 1;
        if (-m_nSilenceRun >= tuning::kLostPacketNoiseBlocks) m_bNoiseFloor = true;
    }
}

int64_t cTelephoneReceiver::BreakStart() const
{
    const int64_t n = m_Settings.m_nBlockLength;
    return m_Tone.lastStrongEndFrame - static_cast<int64_t>((1.0f - m_Tone.lastStrongFraction) * static_cast<float>(n));
}

void cTelephoneReceiver::TrackPhase(int64_t block)
{
    sToneSummary& t = m_Tone;
    const int32_t slot = Slot(block);
    t.phaseBlock = block;
    t.lowRe = m_RingRe[slot][t.row];
    t.lowIm = m_RingIm[slot][t.row];
    t.highRe = m_RingRe[slot][4 + t.column];
    t.highIm = m_RingIm[slot][4 + t.column];
}

bool cTelephoneReceiver::ResumesInPhase(int64_t block) const
{
    // The bins are referred to the stream's first sample: a tone off its
    // bin by a fraction d turns by 2 pi f d a sample, which the named
    // windows' mean deviation gives to a few hundredths of a radian a block.
    const sToneSummary& t = m_Tone;
    if (t.phaseBlock < 0 || t.namedWindows == 0) return false;
    const int32_t slot = Slot(block);
    const double samples = static_cast<double>((block - t.phaseBlock) * m_Settings.m_nBlockLength);
    const double toRadians = 2.0 * 3.141592653589793 / static_cast<double>(m_Settings.m_nSampleRate);
    const auto inPhase = [&](int bin, float lastRe, float lastIm, double deviationSum) {
        const double turn = toRadians * cToneWindow::NominalHz(bin) * deviationSum / t.namedWindows * samples;
        const double off = std::remainder(std::atan2(m_RingIm[slot][bin], m_RingRe[slot][bin]) -
                                              std::atan2(lastIm, lastRe) - turn,
                                          2.0 * 3.141592653589793);
        return std::fabs(off) <= tuning::kLostPacketMaxPhaseRadians;
    };
    return inPhase(t.row, t.lowRe, t.lowIm, t.lowDeviationSum) &&
           inPhase(4 + t.column, t.highRe, t.highIm, t.highDeviationSum);
}

void cTelephoneReceiver::PushHop(const sWindowResult& window, int64_t blockEnd)
{
    const int64_t n = m_Settings.m_nBlockLength;
    if (m_nPendingCount == kPending) {
        m_nPendingHead = (m_nPendingHead + 1) % kPending;
        --m_nPendingCount;
    }
    m_Pending[(m_nPendingHead + m_nPendingCount) % kPending] = {blockEnd - kWindowBlocks * n, blockEnd, window.symbol,
                                                               window.lowAmplitude, window.highAmplitude, window.lowDeviation,
                                                               window.highDeviation, window.share};
    ++m_nPendingCount;
    if (window.symbol == m_Tone.symbol) {
        m_Tone.referenceLow = window.lowAmplitude;
        m_Tone.referenceHigh = window.highAmplitude;
    }
}

bool cTelephoneReceiver::Tracking(int32_t* symbol, int64_t* startFrame) const
{
    if (!m_bInTone) return false;
    *symbol = m_Tone.symbol;
    *startFrame = m_Tone.startFrame;
    return true;
}

bool cTelephoneReceiver::ToneInProgress(sToneEvent* event) const
{
    // The tone judged as if it ended with the last frame fed, by the
    // windows counted so far.
    if (!m_bInTone) return false;
    const int64_t end = m_nBlocks * m_Settings.m_nBlockLength + m_nBuffered;
    const sToneCriteria criteria = ToneCriteria(m_Tone, end, m_Settings);
    float marginDb = 0.0f;
    if (JudgeTone(criteria, m_Settings, &marginDb) != eToneVerdict::kAccepted) return false;
    *event = sToneEvent{m_Tone.symbol, m_Tone.startFrame, end, criteria.lowLevelDb, criteria.highLevelDb, marginDb,
                        DTMF_CHANNEL_INPUT};
    return !IsEcho(*event);
}

}  // namespace dtmf
