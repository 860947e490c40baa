// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "decoder/telephone/telephone_decoder.h"

#include <algorithm>

#include "common/allocation.h"
#include "trace/trace.h"

namespace dtmf {

namespace {
const char kInitHeader[] = "cTelephoneDecoder::Init Error";
const char kProcessingHeader[] = "cTelephoneDecoder::Processing Error";

// The merged key: the span both heard, the louder channel's levels, the
// surer channel's confidence.
sToneEvent Both(const sToneEvent& a, const sToneEvent& b)
{
    // Adding the two dB levels ranks the channels by the product of both tones' strengths: -10 and
    // -12 (sum -22) beat -11 and -13 (sum -24). On a tie a wins, which Release passes as the key
    // decided first.
    const bool aLouder = a.lowLevelDb + a.highLevelDb >= b.lowLevelDb + b.highLevelDb;
    sToneEvent both = aLouder ? a : b;
    both.startFrame = std::min(a.startFrame, b.startFrame);
    both.endFrame = std::max(a.endFrame, b.endFrame);
    both.confidenceDb = std::max(a.confidenceDb, b.confidenceDb);
    both.channel = DTMF_CHANNEL_BOTH;
    return both;
}
}  // namespace

cTelephoneDecoder::~cTelephoneDecoder()
{
    Free();
}

// The result is false on every call, so Init can return it directly or chain it behind || to trace
// a failed step and keep the failure.
bool cTelephoneDecoder::InitFailed(const char* detail)
{
    TraceMessage(kInitHeader, kTraceDefaultMode);
    TraceMessage(detail, kTraceDefaultMode);
    return false;
}

int32_t cTelephoneDecoder::Init(int32_t capacity, int32_t options, const ::cDTMFparameters* record)
{
    // Starting from the freed state lets Init be called again, and the early returns below leave
    // m_nReceivers at 0, which Processing rejects.
    Free();
    if (capacity < 1) return InitFailed(" NSymbolsMaxReceiveBuf < 1");
    if ((options & kOptionTelephone) == 0) return InitFailed(" not the telephone receiver's option");
    m_bPerChannel = (options & kOptionPerChannel) != 0;
    const bool mono = (options & kOptionMono) != 0;
    if (m_bPerChannel && mono) return InitFailed(" per-channel decoding of mono input");
    eTelephoneInput inputs[2] = {mono ? eTelephoneInput::kMono : eTelephoneInput::kDifference,
                                 eTelephoneInput::kChannel1};
    if (m_bPerChannel) inputs[0] = eTelephoneInput::kChannel0;
    m_nReceivers = m_bPerChannel ? 2 : 1;
    bool built = true;
    for (int32_t c = 0; c < m_nReceivers && built; ++c) {
        // The receiver is handed this entry's address as its callback context, and the entry
        // points back to the decoder, so neither may move while the receivers live.
        m_Channels[c] = {this, c};
        m_Receivers[c].reset(AllocateObject<cTelephoneReceiver>());
        built = m_Receivers[c] ? m_Receivers[c]->Init(record, options, inputs[c], &Receive, &m_Channels[c]) != 0 ||
                                     InitFailed(" !m_pTelephone->Init")
                               : InitFailed(" !m_pTelephone");
    }
    built = built && (m_Buffer.Init(capacity) || InitFailed(" m_ReceiveBuf = NULL"));
    // m_nReceivers was set before the receivers were built, so a partial build must be freed or
    // Processing would run on it.
    if (!built) {
        Free();
        return 0;
    }
    ::cDTMFparameters own;
    DTMF_TelephoneParameters(&own);
    const ::cDTMFparameters& p = record != nullptr ? *record : own;
    m_nFrameBytes = p.m_nBytePerINSample * WordsPerFrame(inputs[0]);
    // Widened to 64 bits before multiplying; at 8000 Hz each millisecond of tolerance becomes 8
    // frames.
    m_nBothFrames = static_cast<int64_t>(kBothChannelsStartMs) * p.m_nSampleRate / 1000;
    return 1;
}

void cTelephoneDecoder::Free()
{
    for (auto& receiver : m_Receivers) receiver.reset();
    m_nReceivers = 0;
    m_Buffer.Free();
    for (sWaiting& waiting : m_Waiting) waiting.count = 0;
}

void cTelephoneDecoder::Receive(void* context, const sToneEvent& event)
{
    const sChannel& channel = *static_cast<const sChannel*>(context);
    cTelephoneDecoder& decoder = *channel.decoder;
    if (!decoder.m_bPerChannel) {
        decoder.m_Buffer.Push(event);
        return;
    }
    sToneEvent labelled = event;
    labelled.channel = channel.index == 0 ? DTMF_CHANNEL_LEFT : DTMF_CHANNEL_RIGHT;
    sWaiting& waiting = decoder.m_Waiting[channel.index];
    // Making room before the store keeps count from passing kWaitingKeys.
    if (waiting.count == kWaitingKeys) {
        // Nothing is lost for want of room: the oldest goes out as heard
        // in its channel alone.
        decoder.m_Buffer.Push(waiting.events[0]);
        decoder.RemoveWaiting(channel.index, 0);
    }
    // The stamp records how far this receiver had analysed when it decided the key. Receiver 0
    // finishes a slice before receiver 1 begins it, so the order of arrival here says nothing
    // about which channel decided first; Release compares the stamps instead.
    waiting.decided[waiting.count] = decoder.m_Receivers[channel.index]->AnalysedFrames();
    waiting.events[waiting.count++] = labelled;
}

int32_t cTelephoneDecoder::Processing(const void* samples, int32_t frames)
{
    if (m_nReceivers == 0 || samples == nullptr || frames < 1) {
        TraceMessage(kProcessingHeader, kTraceDefaultMode);
        TraceMessage(" Object not initialized or error in input parameters", kTraceDefaultMode);
        return -1;
    }
    if (!m_bPerChannel) {
        m_Receivers[0]->Process(samples, frames);
        return m_Buffer.Count();
    }
    const auto* words = static_cast<const uint8_t*>(samples);
    for (int32_t done = 0; done < frames;) {
        const int32_t n = std::min(kSliceFrames, frames - done);
        const uint8_t* slice = words + static_cast<std::ptrdiff_t>(done) * m_nFrameBytes;
        m_Receivers[0]->Process(slice, n);
        m_Receivers[1]->Process(slice, n);
        // Only here have both receivers taken the same frames, which Release relies on to order
        // the keys.
        Release();
        done += n;
    }
    return m_Buffer.Count();
}

bool cTelephoneDecoder::NearStart(const sToneEvent& event, int64_t start) const
{
    // Both ends count: with m_nBothFrames at 160, a key starting at 1000 accepts starts from 840
    // to 1160.
    return start >= event.startFrame - m_nBothFrames && start <= event.startFrame + m_nBothFrames;
}

int32_t cTelephoneDecoder::MatchIn(int32_t c, const sToneEvent& event) const
{
    const sWaiting& waiting = m_Waiting[c];
    for (int32_t k = 0; k < waiting.count; ++k)
        if (waiting.events[k].symbol == event.symbol && NearStart(event, waiting.events[k].startFrame)) return k;
    return -1;
}

// True while the other receiver is still following the same symbol from a nearby start, so that
// its key may yet arrive and be merged.
bool cTelephoneDecoder::MayStillMatch(int32_t c, const sToneEvent& event) const
{
    int32_t symbol = -1;
    int64_t start = 0;
    return m_Receivers[c]->Tracking(&symbol, &start) && symbol == event.symbol && NearStart(event, start);
}

void cTelephoneDecoder::RemoveWaiting(int32_t c, int32_t index)
{
    sWaiting& waiting = m_Waiting[c];
    // Events and stamps shift down together, so the queue stays oldest first and index 0 remains
    // the next to go.
    for (int32_t k = index + 1; k < waiting.count; ++k) {
        waiting.events[k - 1] = waiting.events[k];
        waiting.decided[k - 1] = waiting.decided[k];
    }
    --waiting.count;
}

void cTelephoneDecoder::Release()
{
    // Both receivers have taken the same frames, so neither can still decide
    // a key before the other's first waiting one.
    for (;;) {
        int32_t next = -1;
        // Picks the earlier decided of the two queue heads; the strict comparison gives equal
        // stamps to channel 0.
        for (int32_t c = 0; c < 2; ++c)
            if (m_Waiting[c].count > 0 && (next < 0 || m_Waiting[c].decided[0] < m_Waiting[next].decided[0])) next = c;
        if (next < 0) return;
        const int32_t other = 1 - next;
        // A copy, since RemoveWaiting overwrites the slot before the last use. Each pass either
        // removes a key or returns, so the loop ends.
        const sToneEvent first = m_Waiting[next].events[0];
        const int32_t match = MatchIn(other, first);
        if (match >= 0) {
            const sToneEvent both = Both(first, m_Waiting[other].events[match]);
            RemoveWaiting(other, match);
            RemoveWaiting(next, 0);
            m_Buffer.Push(both);
            continue;
        }
        // Later keys wait behind it, so that the order stays the decisions'.
        if (MayStillMatch(other, first)) return;
        m_Buffer.Push(first);
        RemoveWaiting(next, 0);
    }
}

bool cTelephoneDecoder::PeekToneInProgress(sToneEvent* event) const
{
    // Channel 0 is asked first, so when both channels have a tone in progress only the left one is
    // reported, unmerged.
    for (int32_t c = 0; c < m_nReceivers; ++c) {
        if (!m_Receivers[c]->ToneInProgress(event)) continue;
        if (m_bPerChannel) event->channel = c == 0 ? DTMF_CHANNEL_LEFT : DTMF_CHANNEL_RIGHT;
        return true;
    }
    return false;
}

}  // namespace dtmf
