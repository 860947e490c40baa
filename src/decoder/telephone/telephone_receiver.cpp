// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "decoder/telephone/telephone_receiver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/allocation.h"
#include "common/units.h"
#include "decoder/telephone/telephone_input.h"
#include "dsp/dither_noise.h"
#include "params/dtmf_parameters.h"

namespace dtmf {

namespace {
constexpr int32_t kOptionDither = DTMF_OPTION_DITHER;
// A block whose key tones fall below about a third of the tone's level
// belongs to a break; the two tones of a key leak into each other's bins
// in single blocks (by up to 45 % between 941 and 1209 Hz), so half would
// cut steady tones.
constexpr float kHighFraction = 0.35f;
// Windows inside a tone that must name its key, at the least.
constexpr int32_t kMinWindows = 2;
constexpr int32_t kEdgeBlocks = 2;
// A change of key needs this many windows in a row naming the new key.
constexpr int32_t kSwitchWindows = 2;
// Blocks from one judged window to the next (5 ms).
constexpr int64_t kHopBlocks = 2;
// A glide: over the first windows of a tone (80 ms), both frequencies
// moved at least kGlide the same way, within kGlideAgreement of each other.
constexpr int32_t kGlideWindows = 16;
constexpr float kGlide = 0.003f;
constexpr float kGlideAgreement = 0.5f;
constexpr float kOffTone = 0.01f;
constexpr float kOffToneShare = 0.85f;
// A voice's harmonics fall with frequency: a pair whose high tone is
// kReverseTwistDb or more below its low one must show a key's other
// traits too. Its windows name it from about a window after its sound
// starts (kLeadBlocks at most, where a key's first window needs half of
// it) to its end (within kTailBlocks), where harmonics that glide into
// and out of the key's frequencies sound on before and after; its high
// tone keeps its frequency within kSteadyRange and the two do not glide
// together by kSteadyGlide, where a voice's pitch wanders (the strong low
// tone alone may be pulled about by other sound under it); and it leaves
// at most 1 - kReverseTwistShare of the band to other sound (keys with such
// twist on recordings leave 12 % or less, voices' harmonics 15 % and more).
constexpr float kReverseTwistDb = 2.0f;
constexpr int64_t kLeadBlocks = 13;
constexpr int64_t kTailBlocks = 1;
constexpr float kSteadyRange = 0.011f;
constexpr float kSteadyGlide = 0.0015f;
constexpr double kReverseTwistShare = 0.87;
// A pair whose high tone is kStrongReverseTwistDb or more below its low one
// and that measures under kTwistedMinToneMs sits near two limits at once, as
// a short voiced syllable does. Keys of 40 ms must be taken whatever their
// twist within the limits; with such twist they measure 37 ms and more.
constexpr float kStrongReverseTwistDb = 6.0f;
constexpr int64_t kTwistedMinToneMs = 36;
constexpr int64_t kDialCheckBlocks = 4;
constexpr int32_t kWindowBlocks = cToneWindow::kBlocks;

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
    m_BlockBuffer = AllocateArray<float>(static_cast<std::size_t>(kConvertedBlocks) *
                                         static_cast<std::size_t>(m_Settings.m_nBlockLength));
    if (!m_BlockBuffer) {
        Free();
        return 0;
    }
    m_nBuffered = 0;
    m_Sink = sink;
    m_pContext = context;
    m_Input = input;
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
    m_bInTone = false;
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
    const int32_t capacity = kConvertedBlocks * length;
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
    const float least = kHighFraction * m_Settings.m_fMinToneAmplitude;
    const float bar = least * least;
    bool low = false, high = false;
    for (int b = 0; b < 4; ++b) {
        low = low || re[b] * re[b] + im[b] * im[b] >= bar;
        high = high || re[4 + b] * re[4 + b] + im[4 + b] * im[4 + b] >= bar;
    }
    return low && high;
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
        if (f >= kHighFraction) {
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

void cTelephoneReceiver::StartTone(const sWindowResult& window, int64_t start, int64_t soundStart)
{
    m_bInTone = true;
    m_nSymbol = window.symbol;
    m_nRow = window.row;
    m_nColumn = window.column;
    m_nStart = start;
    m_nSoundStart = soundStart;
    m_fRefLow = window.lowAmplitude;
    m_fRefHigh = window.highAmplitude;
    m_nLastHighEnd = m_nBlocks * m_Settings.m_nBlockLength;
    m_nFirstNamedEnd = m_nLastHighEnd;
    m_nLastNamedEnd = m_nLastHighEnd;
    m_fHighRange[0] = 1.0f;
    m_fHighRange[1] = -1.0f;
    m_fLastHighFraction = 1.0f;
    m_nLowRun = 0;
    m_fGap = 0.0;
    m_nOtherRun = 0;
    m_nSame = m_nOther = m_nInside = 0;
    m_nGlideWindows = 0;
    m_fShareSum = 0.0;
    m_fLargestDeviation = 0.0f;
    m_fLowSum = m_fHighSum = 0.0;
    m_nPendingHead = m_nPendingCount = 0;
}

void cTelephoneReceiver::Confirm(int64_t until)
{
    // A window counts for the tone when it lies within the tone give or
    // take the tone's edges, which the start and end cut in half.
    const int64_t edge = kEdgeBlocks * static_cast<int64_t>(m_Settings.m_nBlockLength);
    while (m_nPendingCount > 0) {
        const sHop& hop = m_Pending[m_nPendingHead];
        if (hop.windowEnd > until + edge) break;
        if (hop.windowStart >= m_nStart - edge) {
            ++m_nInside;
            if (hop.symbol == m_nSymbol) {
                ++m_nSame;
                m_fShareSum += hop.share;
                m_fLargestDeviation = std::max({m_fLargestDeviation, std::fabs(hop.lowDeviation), std::fabs(hop.highDeviation)});
                m_fLowSum += hop.low;
                m_fHighSum += hop.high;
                m_nLastNamedEnd = hop.windowEnd;
                m_fHighRange[0] = std::min(m_fHighRange[0], hop.highDeviation);
                m_fHighRange[1] = std::max(m_fHighRange[1], hop.highDeviation);
                if (m_nGlideWindows == 0) {
                    m_fFirstLow = hop.lowDeviation;
                    m_fFirstHigh = hop.highDeviation;
                }
                if (m_nGlideWindows < kGlideWindows) {
                    m_fLastLow = hop.lowDeviation;
                    m_fLastHigh = hop.highDeviation;
                    ++m_nGlideWindows;
                }
            } else if (hop.symbol >= 0) {
                ++m_nOther;
            }
        }
        m_nPendingHead = (m_nPendingHead + 1) % kPending;
        --m_nPendingCount;
    }
}

void cTelephoneReceiver::EndTone(int64_t end)
{
    Confirm(end);
    m_bInTone = false;
    const int64_t duration = end - m_nStart;
    const int64_t slack = static_cast<int64_t>(kWindowBlocks) * m_Settings.m_nBlockLength;
    if (duration < m_Settings.m_nMinToneSamples || duration > m_Settings.m_nMaxToneSamples + slack) return;
    if (m_nSame < kMinWindows) return;
    if (static_cast<float>(m_nSame) < m_Settings.m_fValidRatio * static_cast<float>(m_nInside)) return;
    if (static_cast<float>(m_nOther) > m_Settings.m_fMajorityRatio * static_cast<float>(m_nSame + m_nOther)) return;
    if (IsGlide(kGlide)) return;
    // A tone well off its frequencies must be clean: harmonics of a voice
    // that pass for a key sit off it and share the band with the others.
    if (m_fLargestDeviation >= kOffTone && m_fShareSum < kOffToneShare * static_cast<double>(m_nSame)) return;
    const float lowDb = AmplitudeToDb(m_fLowSum / m_nSame), highDb = AmplitudeToDb(m_fHighSum / m_nSame);
    const float twistDb = highDb - lowDb;
    if (twistDb <= -kReverseTwistDb && !IsKeyLike(end)) return;
    if (twistDb <= -kStrongReverseTwistDb &&
        duration * 1000 < kTwistedMinToneMs * static_cast<int64_t>(m_Settings.m_nSampleRate))
        return;
    if (m_Sink == nullptr) return;
    sToneEvent event{m_nSymbol, m_nStart, end, lowDb, highDb, 0.0f, DTMF_CHANNEL_INPUT};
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
    if (!m_bDialTone && newest % kDialCheckBlocks != 0) return;
    const float* re[kWindowBlocks];
    const float* im[kWindowBlocks];
    for (int32_t m = 0; m < kWindowBlocks; ++m) {
        const int32_t slot = Slot(newest - (kWindowBlocks - 1) + m);
        re[m] = m_RingRe[slot];
        im[m] = m_RingIm[slot];
    }
    const int32_t slot = Slot(newest);
    float cleanRe[kCleanBins], cleanIm[kCleanBins];
    m_bDialTone = m_Window.RemoveDialTone(re, im, newest, cleanRe, cleanIm);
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
    return m_Window.Analyse(re, im, power);
}

bool cTelephoneReceiver::IsKeyLike(int64_t end) const
{
    const int64_t n = m_Settings.m_nBlockLength;
    if (m_nFirstNamedEnd - m_nSoundStart > kLeadBlocks * n) return false;
    if (m_nLastNamedEnd < end - kTailBlocks * n) return false;
    if (m_fHighRange[1] - m_fHighRange[0] > kSteadyRange) return false;
    if (IsGlide(kSteadyGlide)) return false;
    return m_fShareSum >= kReverseTwistShare * static_cast<double>(m_nSame);
}

bool cTelephoneReceiver::IsGlide(float least) const
{
    // Both frequencies moving the same way by about the same fraction:
    // two harmonics of one gliding pitch, as in voiced speech. A key's two
    // oscillators hold still, or drift far more slowly.
    const float low = m_fLastLow - m_fFirstLow;
    const float high = m_fLastHigh - m_fFirstHigh;
    if (low * high <= 0.0f) return false;
    const float smaller = std::min(std::fabs(low), std::fabs(high));
    const float larger = std::max(std::fabs(low), std::fabs(high));
    return smaller >= least && std::fabs(low - high) <= kGlideAgreement * larger;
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
        // A tone starts only in a block that holds both its tones at
        // kHighFraction of the window's level, which is at least the
        // weakest tone: without such a block there is nothing to classify.
        if (!judge || !NewestBlockMayStart()) return;
        const sWindowResult window = AnalyseNewestWindow();
        if (!window.startable) return;
        if (BlockFraction(newest, window.row, window.column, window.lowAmplitude, window.highAmplitude) < kHighFraction)
            return;
        // A key sounds at most kLeadBlocks before its first window names
        // it; sound from further back is something else's (a voice, noise
        // under the key), and the tone starts after the nearest weak block.
        int64_t nearest = 0;
        const int64_t sound = FindStart(window, &nearest);
        StartTone(window, blockEnd - sound <= kLeadBlocks * n ? sound : nearest, sound);
        PushHop(window, blockEnd);
    } else if (judge) {
        const sWindowResult window = AnalyseNewestWindow();
        if (window.startable && window.symbol != m_nSymbol) {
            if (++m_nOtherRun >= kSwitchWindows) {
                // The new key took over about the middle of its first window.
                const int64_t first = newest - (kSwitchWindows - 1) * kHopBlocks;
                const int64_t change = std::max(m_nStart, (first - kWindowBlocks / 2 + 1) * n);
                EndTone(change);
                StartTone(window, change, change);
            }
        } else {
            m_nOtherRun = 0;
        }
        PushHop(window, blockEnd);
    }

    const float f = BlockFraction(newest, m_nRow, m_nColumn, m_fRefLow, m_fRefHigh);
    if (f >= kHighFraction) {
        m_nLowRun = 0;
        m_nLastHighEnd = blockEnd;
        m_fLastHighFraction = std::min(f, 1.0f);
        Confirm(blockEnd);
        return;
    }
    if (m_nLowRun++ == 0) m_fGap = (1.0 - m_fLastHighFraction) * static_cast<double>(n);
    m_fGap += (1.0 - static_cast<double>(std::max(f, 0.0f))) * static_cast<double>(n);
    if (m_fGap >= m_Settings.m_fMinGapSamples)
        EndTone(m_nLastHighEnd - static_cast<int64_t>((1.0f - m_fLastHighFraction) * static_cast<float>(n)));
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
    if (window.symbol == m_nSymbol) {
        m_fRefLow = window.lowAmplitude;
        m_fRefHigh = window.highAmplitude;
    }
}

bool cTelephoneReceiver::Tracking(int32_t* symbol, int64_t* startFrame) const
{
    if (!m_bInTone) return false;
    *symbol = m_nSymbol;
    *startFrame = m_nStart;
    return true;
}

bool cTelephoneReceiver::ToneInProgress(sToneEvent* event) const
{
    // The counted windows so far stand for the tone: enough of them name its
    // key, and it has lasted the shortest tone.
    if (!m_bInTone) return false;
    const int64_t end = m_nBlocks * m_Settings.m_nBlockLength + m_nBuffered;
    if (end - m_nStart < m_Settings.m_nMinToneSamples || m_nSame < kMinWindows) return false;
    if (static_cast<float>(m_nSame) < m_Settings.m_fValidRatio * static_cast<float>(m_nInside)) return false;
    if (static_cast<float>(m_nOther) > m_Settings.m_fMajorityRatio * static_cast<float>(m_nSame + m_nOther))
        return false;
    *event = sToneEvent{m_nSymbol, m_nStart, end, AmplitudeToDb(m_fLowSum / m_nSame), AmplitudeToDb(m_fHighSum / m_nSame),
                        0.0f, DTMF_CHANNEL_INPUT};
    return true;
}

}  // namespace dtmf
