// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// dtmfreceiver: a GStreamer audio filter that decodes the DTMF keys of the
// audio passing through it with the library's receivers, posts one element
// message per key, and optionally replaces the keys with silence.
#include "dtmf_receiver.h"

#include <gst/audio/audio.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "dtmf.h"
#include "params/host_constants.h"
#include "params/host_settings.h"

GST_DEBUG_CATEGORY_STATIC(dtmf_receiver_debug);
#define GST_CAT_DEFAULT dtmf_receiver_debug

namespace {

// The rates the telephone receiver decodes at their own rate, and the two
// of the standard receiver.
constexpr int kTelephoneRates[] = {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000, 88200, 96000};
constexpr int kStandardRates[] = {44100, 48000};

// The decoder is fed this much at a time, so that a key's start and end are
// seen within this of the frame that decides them.
constexpr int kChunkMs = 5;
// Muting reaches this far beyond the start and end the receiver gives, which
// it resolves within a few milliseconds.
constexpr int kMuteGuardMs = 10;
// A jump of the timestamps beyond this is a gap, heard as silence; smaller
// ones are the jitter of live sources and only move the times.
constexpr int kGapMs = 20;
// The receive buffer is emptied after every chunk.
constexpr int32_t kReceiveCapacity = 64;
// Discontinuities of the timestamps kept to map the receiver's frames to
// times; a key older than all of them gets the oldest one's times.
constexpr std::size_t kMaxTimeSpans = 256;
// The message fields of the element GStreamer's DTMF detector posts, which
// applications listen for: type 1 (a key) and method 2 (heard in audio).
constexpr int kEventType = 1;
constexpr int kEventMethod = 2;

// Key numbers of the events, as RFC 4733 counts them: 0..9, * 10, # 11,
// A..D 12..15; indexed by the library's symbol code.
constexpr int kEventNumber[dtmf::kSymbolCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 10, 11};
static_assert(DTMF_SYMBOL_STAR == 14 && DTMF_SYMBOL_HASH == 15 && DTMF_SYMBOL_A == 10,
              "the table follows the header's codes");

enum Receiver { kTelephone = 0, kStandard = 1 };
enum ChannelPolicy { kAuto = 0, kPerChannel, kDifference, kLeft, kRight };

// The record's settings with the names and bounds of the tool's options.
using Setting = dtmf::sHostSetting;
const auto& kSettings = dtmf::kHostSettings;
constexpr int kSettingCount = static_cast<int>(dtmf::kHostSettingCount);

enum {
    PROP_0,
    PROP_RECEIVER,
    PROP_CHANNEL,
    PROP_MUTE,
    PROP_MIN_CONFIDENCE,
    PROP_KEY_START,
    PROP_DITHER,
    PROP_FIRST_SETTING
};

// What the properties say; read under the object lock.
struct Properties {
    int receiver = kTelephone;
    int channel = kAuto;
    bool mute = false;
    double minConfidence = 0.0;
    bool keyStart = false;
    bool dither = false;
    double values[kSettingCount] = {};
    bool given[kSettingCount] = {};  // set by the application, else the receiver's default
};

void Write(const Setting& s, double value, cDTMFparameters* p)
{
    if (s.integer != nullptr) {
        p->*s.integer = static_cast<int16_t>(std::lround(value));
    } else {
        p->*s.real = static_cast<float>(value);
    }
}

// A stretch of frames fed to the decoder whose times follow from one
// timestamp.
struct TimeSpan {
    int64_t frame;
    int64_t frames;
    GstClockTime pts;
};

// A stretch to be silenced, in decoder frames, guard included.
enum MuteState {
    kSounding,  // the key in progress: up to the frames fed so far
    kUnsure,    // no longer in progress, its event not yet there: up to where it was last seen
    kFinal      // from its event
};
struct MuteSpan {
    int64_t start;
    int64_t end;
    int32_t channel;  // DTMF_CHANNEL_*
    MuteState state;
};

// A buffer held back while the receiver decides, with its first frame.
struct HeldBuffer {
    GstBuffer* buffer;
    int64_t frame;
    int64_t frames;
};

// Everything of one stream, touched by the streaming thread under the lock.
struct Stream {
    std::mutex lock;
    int32_t handle = 0;
    Properties props;  // as they were when the stream started
    cDTMFparameters params{};
    int rate = 0;
    int channels = 0;
    GstAudioFormat format = GST_AUDIO_FORMAT_UNKNOWN;
    int policy = kAuto;                     // resolved: kPerChannel, kDifference, kLeft, kRight, or kAuto for mono
    int fedWords = 0;                       // words per frame the decoder gets
    int64_t fed = 0;                        // frames fed to the decoder, silence of gaps included
    int64_t realEnd = 0;                    // frame after the last one that came from a buffer
    int64_t chunk = 0;                      // frames per call of the decoder
    int64_t holdFrames = 0;                 // mute: how long buffers are held
    std::atomic<GstClockTime> holdTime{0};  // the same, for the latency query from any thread
    int64_t guardFrames = 0;
    int64_t flushFrames = 0;  // silence that completes a key at a gap or the end
    bool warnedNonFinite = false;
    std::vector<int16_t> words16;
    std::vector<int32_t> words32;
    std::deque<TimeSpan> spans;
    std::deque<MuteSpan> mutes;
    std::deque<HeldBuffer> held;
    // The last key in progress reported in each DTMF_CHANNEL_*, by its
    // first frame, so that it is reported once.
    int64_t reportedStart[4] = {-1, -1, -1, -1};
};

}  // namespace

struct _GstDtmfReceiver {
    GstAudioFilter parent;
    Properties props;  // under the object lock
    Stream* stream;
};

G_DEFINE_TYPE(GstDtmfReceiver, gst_dtmf_receiver, GST_TYPE_AUDIO_FILTER)

namespace {

GType ReceiverType()
{
    static gsize type = 0;
    static const GEnumValue values[] = {
        {kTelephone, "The telephone receiver: recordings, calls, live lines, any of ten rates", "telephone"},
        {kStandard, "The standard receiver: the library's coder timing, 44100 or 48000 Hz", "standard"},
        {0, nullptr, nullptr}};
    if (g_once_init_enter(&type)) g_once_init_leave(&type, g_enum_register_static("GstDtmfReceiverKind", values));
    return static_cast<GType>(type);
}

GType ChannelType()
{
    static gsize type = 0;
    static const GEnumValue values[] = {
        {kAuto, "Per channel with the telephone receiver, difference with the standard one", "auto"},
        {kPerChannel, "Each channel its own receiver (telephone receiver only)", "per-channel"},
        {kDifference, "Channel 0 minus channel 1", "difference"},
        {kLeft, "Channel 0 alone", "left"},
        {kRight, "Channel 1 alone", "right"},
        {0, nullptr, nullptr}};
    if (g_once_init_enter(&type)) g_once_init_leave(&type, g_enum_register_static("GstDtmfReceiverChannel", values));
    return static_cast<GType>(type);
}

GstCaps* RateCaps(const int* rates, std::size_t count)
{
    GValue list = G_VALUE_INIT;
    g_value_init(&list, GST_TYPE_LIST);
    for (std::size_t i = 0; i < count; ++i) {
        GValue rate = G_VALUE_INIT;
        g_value_init(&rate, G_TYPE_INT);
        g_value_set_int(&rate, rates[i]);
        gst_value_list_append_value(&list, &rate);
        g_value_unset(&rate);
    }
    GstCaps* caps = gst_caps_from_string(
        "audio/x-raw, format=(string){ S16LE, S24_32LE, S32LE, F32LE }, channels=(int)[ 1, 2 ], "
        "layout=(string)interleaved");
    gst_caps_set_value(caps, "rate", &list);
    g_value_unset(&list);
    return caps;
}

const char* ChannelName(int32_t channel, const Stream& s)
{
    switch (channel) {
    case DTMF_CHANNEL_LEFT: return "left";
    case DTMF_CHANNEL_RIGHT: return "right";
    case DTMF_CHANNEL_BOTH: return "both";
    default: break;
    }
    if (s.policy == kLeft) return "left";
    if (s.policy == kRight) return "right";
    return s.channels == 1 ? "mono" : "difference";
}

// Channels of the output a key is silenced in: bit 0 channel 0, bit 1
// channel 1.
unsigned MuteMask(int32_t channel, const Stream& s)
{
    if (s.channels == 1) return 1u;
    if (channel == DTMF_CHANNEL_LEFT || (channel == DTMF_CHANNEL_INPUT && s.policy == kLeft)) return 1u;
    if (channel == DTMF_CHANNEL_RIGHT || (channel == DTMF_CHANNEL_INPUT && s.policy == kRight)) return 2u;
    return 3u;
}

GstClockTime FrameTime(const Stream& s, int64_t frame)
{
    if (s.spans.empty())
        return gst_util_uint64_scale_int(static_cast<guint64>(std::max<int64_t>(frame, 0)), GST_SECOND, s.rate);
    const TimeSpan* span = &s.spans.front();
    for (auto it = s.spans.rbegin(); it != s.spans.rend(); ++it) {
        if (it->frame <= frame) {
            span = &*it;
            break;
        }
    }
    const int64_t offset = std::clamp<int64_t>(frame - span->frame, 0, span->frames);
    return span->pts + gst_util_uint64_scale_int(static_cast<guint64>(offset), GST_SECOND, s.rate);
}

std::string StandardRateError(int rate)
{
    return "receiver=standard takes " + std::to_string(kStandardRates[0]) + " or " + std::to_string(kStandardRates[1]) +
           " Hz only, not " + std::to_string(rate) +
           " Hz: put audioresample before dtmfreceiver, or use "
           "receiver=telephone";
}

// A property's description from the tool's help text.
std::string Capitalised(const char* help)
{
    std::string text(help);
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

std::string Bounds(double lo, double hi)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g..%g", lo, hi);
    return text;
}

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Why the library refused a record, naming the first setting out of the
// chosen receiver's bounds.
std::string SettingError(const cDTMFparameters& p, int receiver)
{
    auto bad = [&](const char* name, double value, const std::string& bounds) {
        return std::string(name) + "=" + Number(value) + " is outside what the " +
               (receiver == kTelephone ? "telephone" : "standard") + " receiver takes (" + bounds + ")";
    };
    const std::string longest = Number(dtmf::kMaxDurationMs);
    if (p.m_nMaxToneDuration != 0 && p.m_nMaxToneDuration < p.m_nMinToneDuration)
        return bad("max-tone", p.m_nMaxToneDuration, "0 for no limit, or min-tone.." + longest);
    if (p.m_nMaxPauseDuration < p.m_nMinPauseDuration)
        return bad("max-pause", p.m_nMaxPauseDuration, "min-pause.." + longest);
    if (receiver == kStandard) {
        if (p.m_nMaxToneDuration == 0)
            return bad("max-tone", 0, "min-tone.." + longest + "; no limit is the telephone receiver's");
        return "the standard receiver refused these settings";
    }
    if (p.m_nMinToneDuration > dtmf::kTelephoneMaxMinToneMs)
        return bad("min-tone", p.m_nMinToneDuration, Bounds(dtmf::kMinToneMs, dtmf::kTelephoneMaxMinToneMs));
    if (p.m_nMinPauseDuration < dtmf::kTelephoneMinPauseMs || p.m_nMinPauseDuration > dtmf::kTelephoneMaxMinPauseMs)
        return bad("min-pause", p.m_nMinPauseDuration,
                   Bounds(dtmf::kTelephoneMinPauseMs, dtmf::kTelephoneMaxMinPauseMs));
    if (p.m_fMinToneLevel < dtmf::kTelephoneLowestLevelDb)
        return bad("min-tone-level", p.m_fMinToneLevel, Bounds(dtmf::kTelephoneLowestLevelDb, 0));
    if (p.m_fMinBurstLevel < dtmf::kTelephoneLowestLevelDb)
        return bad("min-burst-level", p.m_fMinBurstLevel, Bounds(dtmf::kTelephoneLowestLevelDb, 0));
    if (p.m_fSilenceLevel > p.m_fMinToneLevel)
        return bad("silence-level", p.m_fSilenceLevel,
                   Bounds(dtmf::kTelephoneLowestSilenceDb, 0) + ", at most min-tone-level");
    if (p.m_fMaxTwist < dtmf::kTelephoneWidestTwistDb)
        return bad("max-twist", p.m_fMaxTwist, Bounds(dtmf::kTelephoneWidestTwistDb, 0));
    if (p.m_fMaxFreqDeviation > dtmf::kTelephoneWidestDeviationPercent)
        return bad("max-freq-deviation", p.m_fMaxFreqDeviation,
                   "good-freq-deviation.." + Number(dtmf::kTelephoneWidestDeviationPercent) + " percent");
    if (p.m_fGoodFreqDeviation < dtmf::kTelephoneNarrowestDeviationPercent ||
        p.m_fGoodFreqDeviation > p.m_fMaxFreqDeviation)
        return bad("good-freq-deviation", p.m_fGoodFreqDeviation,
                   Number(dtmf::kTelephoneNarrowestDeviationPercent) + "..max-freq-deviation percent");
    return "the telephone receiver refused these settings";
}

void ResetStream(Stream* s)
{
    if (s->handle != 0) DTMF_DeleteObject(s->handle);
    s->handle = 0;
    for (HeldBuffer& h : s->held) gst_buffer_unref(h.buffer);
    s->held.clear();
    s->spans.clear();
    s->mutes.clear();
    s->fed = 0;
    s->realEnd = 0;
    std::fill(std::begin(s->reportedStart), std::end(s->reportedStart), -1);
    s->warnedNonFinite = false;
}

// The record the properties ask for: the chosen receiver's, with the
// settings given.
cDTMFparameters ParamsOf(const Properties& props)
{
    cDTMFparameters p;
    if (props.receiver == kTelephone) {
        DTMF_TelephoneParameters(&p);
    } else {
        DTMF_DefaultParameters(&p);
    }
    for (int i = 0; i < kSettingCount; ++i)
        if (props.given[i]) Write(kSettings[i], props.values[i], &p);
    return p;
}

// Creates the stream's decoder for these caps; false with the reason.
bool OpenStream(Stream* s, const Properties& props, const GstAudioInfo* info, std::string* error)
{
    ResetStream(s);
    s->props = props;
    s->rate = GST_AUDIO_INFO_RATE(info);
    s->channels = GST_AUDIO_INFO_CHANNELS(info);
    s->format = GST_AUDIO_INFO_FORMAT(info);
    const bool telephone = props.receiver == kTelephone;
    if (!telephone && s->rate != kStandardRates[0] && s->rate != kStandardRates[1]) {
        *error = StandardRateError(s->rate);
        return false;
    }
    for (int i = 0; i < kSettingCount; ++i) {
        const Setting& setting = kSettings[i];
        const double v = props.values[i];
        // The longest tone's 0, no limit, is looked at below.
        const bool noLimit = setting.integer == &cDTMFparameters::m_nMaxToneDuration && v < setting.min;
        if (props.given[i] && !noLimit && !(v >= setting.min && v <= setting.max)) {
            *error = std::string(setting.name) + "=" + Number(v) + " is outside " + Bounds(setting.min, setting.max);
            return false;
        }
    }
    s->params = ParamsOf(props);
    if (s->params.m_nMaxToneDuration != 0 && s->params.m_nMaxToneDuration < dtmf::kMinToneMs) {
        *error = "max-tone=" + Number(s->params.m_nMaxToneDuration) + " is neither 0 (no limit) nor within " +
                 Bounds(dtmf::kMinToneMs, dtmf::kMaxDurationMs) + " ms";
        return false;
    }
    s->params.m_nSampleRate = s->rate;
    s->params.m_nBytePerINSample = s->format == GST_AUDIO_FORMAT_S16LE ? 2 : 4;

    int32_t options = (telephone ? DTMF_OPTION_TELEPHONE : 0) | (props.dither ? DTMF_OPTION_DITHER : 0);
    s->policy = kAuto;
    if (s->channels == 1) {
        options |= DTMF_OPTION_MONO;
    } else {
        s->policy = props.channel == kAuto ? (telephone ? kPerChannel : kDifference) : props.channel;
        if (s->policy == kPerChannel && !telephone) {
            *error =
                "channel=per-channel needs receiver=telephone; the standard receiver takes difference, left "
                "or right";
            return false;
        }
        if (s->policy == kPerChannel) options |= DTMF_OPTION_PER_CHANNEL;
        if (s->policy == kLeft || s->policy == kRight) options |= DTMF_OPTION_MONO;
    }
    s->fedWords = (options & DTMF_OPTION_MONO) != 0 ? 1 : 2;
    s->handle = DTMF_CreateDecoder(kReceiveCapacity, options, &s->params);
    if (s->handle == 0) {
        *error = SettingError(s->params, props.receiver);
        if ((options & DTMF_OPTION_PER_CHANNEL) != 0) {
            // Without the per-channel receiver in this build of the library,
            // say so instead of blaming the settings.
            const int32_t plain = DTMF_CreateDecoder(kReceiveCapacity, options & ~DTMF_OPTION_PER_CHANNEL, &s->params);
            if (plain != 0) {
                DTMF_DeleteObject(plain);
                *error =
                    "this build of the library has no per-channel receiver: use channel=difference, left or "
                    "right";
            }
        }
        return false;
    }
    s->chunk = std::max<int64_t>(1, static_cast<int64_t>(s->rate) * kChunkMs / 1000);
    s->guardFrames = static_cast<int64_t>(s->rate) * kMuteGuardMs / 1000;
    s->flushFrames =
        static_cast<int64_t>(s->rate) * (s->params.m_nMinPauseDuration + dtmf::kEndOfStreamSilenceMs) / 1000;
    s->words16.assign(static_cast<std::size_t>(s->chunk * 2), 0);
    s->words32.assign(static_cast<std::size_t>(s->chunk * 2), 0);
    return true;
}

// How long muting holds the audio back, in ms: the telephone receiver
// reports a key in progress at the latest the decision delay after it has
// lasted the shortest tone, and its final event at the latest the decision
// delay after the shortest pause that ends it; the guard covers the few
// milliseconds by which the receiver's start and end may be off. The
// standard receiver reports keys only once they end: the longest tone, the
// pause and the silence its filters need.
int HoldMs(const cDTMFparameters& p, int receiver)
{
    if (receiver == kTelephone)
        return std::max(p.m_nMinToneDuration, p.m_nMinPauseDuration) + DTMF_DECISION_DELAY_MS + 2 * kMuteGuardMs;
    return p.m_nMaxToneDuration + p.m_nMinPauseDuration + dtmf::kEndOfStreamSilenceMs + kMuteGuardMs;
}

// The span of a key, in any state, that starts where start does.
MuteSpan* FindMute(Stream* s, int32_t channel, int64_t start)
{
    for (auto it = s->mutes.rbegin(); it != s->mutes.rend(); ++it)
        if (it->channel == channel && std::llabs(it->start - start) <= s->guardFrames) return &*it;
    return nullptr;
}

// Keys in progress but that one end where they were last seen; their
// events, when they come, say where they really ended.
void EndSounding(Stream* s, const MuteSpan* except)
{
    for (MuteSpan& m : s->mutes) {
        if (m.state == kSounding && &m != except) {
            m.state = kUnsure;
            m.end = s->fed + s->guardFrames;
        }
    }
}

// A key that ended: the span it had while in progress, or its own.
void MuteKey(Stream* s, const DTMF_SymbolEvent& e)
{
    const int64_t start = e.m_nStartFrame - s->guardFrames, end = e.m_nEndFrame + s->guardFrames;
    MuteSpan* m = FindMute(s, e.m_nChannel, start);
    if (m != nullptr && m->state != kFinal) {
        m->start = std::min(m->start, start);
        m->end = end;
        m->state = kFinal;
    } else {
        s->mutes.push_back(MuteSpan{start, end, e.m_nChannel, kFinal});
    }
}

// The key in progress: muted up to the frames fed so far.
void MuteSounding(Stream* s, const DTMF_SymbolEvent& p)
{
    const int64_t start = p.m_nStartFrame - s->guardFrames;
    MuteSpan* m = FindMute(s, p.m_nChannel, start);
    if (m == nullptr) {
        s->mutes.push_back(MuteSpan{start, 0, p.m_nChannel, kSounding});
        m = &s->mutes.back();
    } else if (m->state != kFinal) {
        m->state = kSounding;  // heard again after a moment: it sounds on
    }
    EndSounding(s, m);
}

void PostKey(GstDtmfReceiver* self, Stream* s, const char* name, int32_t code, const DTMF_SymbolEvent& e, bool final)
{
    GstBaseTransform* trans = GST_BASE_TRANSFORM(self);
    const GstClockTime start = FrameTime(*s, e.m_nStartFrame);
    const GstClockTime end = FrameTime(*s, std::min(e.m_nEndFrame, s->realEnd));
    const char symbol[2] = {dtmf::kSymbolChars[code], '\0'};
    GstStructure* st = gst_structure_new(name, "type", G_TYPE_INT, kEventType, "number", G_TYPE_INT, kEventNumber[code],
                                         "method", G_TYPE_INT, kEventMethod, "symbol", G_TYPE_STRING, symbol,
                                         "timestamp", G_TYPE_UINT64, start, nullptr);
    const GstSegment* segment = &trans->segment;
    const guint64 streamStart = gst_segment_to_stream_time(segment, GST_FORMAT_TIME, start);
    const guint64 runningStart = gst_segment_to_running_time(segment, GST_FORMAT_TIME, start);
    gst_structure_set(st, "start", G_TYPE_UINT64, streamStart, "running_time", G_TYPE_UINT64, runningStart, nullptr);
    if (final) {
        gst_structure_set(st, "end", G_TYPE_UINT64, gst_segment_to_stream_time(segment, GST_FORMAT_TIME, end),
                          "duration", G_TYPE_UINT64, end > start ? end - start : 0, nullptr);
    }
    gst_structure_set(st, "channel", G_TYPE_STRING, ChannelName(e.m_nChannel, *s), "low_level_db", G_TYPE_DOUBLE,
                      static_cast<double>(e.m_fLowLevel), "high_level_db", G_TYPE_DOUBLE,
                      static_cast<double>(e.m_fHighLevel), "confidence_db", G_TYPE_DOUBLE,
                      static_cast<double>(e.m_fConfidence), nullptr);
    GST_DEBUG_OBJECT(self, "%" GST_PTR_FORMAT, st);
    gst_element_post_message(GST_ELEMENT(self), gst_message_new_element(GST_OBJECT(self), st));
}

// After each call of the decoder: the keys that ended, and the key in
// progress.
void Collect(GstDtmfReceiver* self, Stream* s)
{
    const double minConfidence = s->props.minConfidence;
    DTMF_SymbolEvent e{};
    e.m_nSize = sizeof e;
    for (int32_t code; (code = DTMF_PopSymbolEvent(s->handle, &e)) >= 0;) {
        if (static_cast<double>(e.m_fConfidence) < minConfidence) continue;
        if (s->props.mute) MuteKey(s, e);
        PostKey(self, s, "dtmf-event", code, e, true);
    }
    if (!s->props.mute && !s->props.keyStart) return;
    DTMF_SymbolEvent p{};
    p.m_nSize = sizeof p;
    const int32_t code = DTMF_PeekToneInProgress(s->handle, &p);
    if (code < 0 || static_cast<double>(p.m_fConfidence) < minConfidence || p.m_nChannel < 0 || p.m_nChannel > 3) {
        if (s->props.mute) EndSounding(s, nullptr);
        return;
    }
    if (s->props.mute) MuteSounding(s, p);
    int64_t& reported = s->reportedStart[p.m_nChannel];
    if (reported < 0 || std::llabs(reported - p.m_nStartFrame) > s->guardFrames) {
        reported = p.m_nStartFrame;
        if (s->props.keyStart) PostKey(self, s, "dtmf-key-start", code, p, false);
    }
}

void FeedChunk(GstDtmfReceiver* self, Stream* s, const void* words, int64_t frames)
{
    if (DTMF_Decoder(s->handle, words, static_cast<int32_t>(frames)) < 0) {
        GST_WARNING_OBJECT(self, "the decoder dropped %" G_GINT64_FORMAT " frames", frames);
    }
    s->fed += frames;
    Collect(self, s);
}

void FeedSilence(GstDtmfReceiver* self, Stream* s, int64_t frames)
{
    std::fill(s->words16.begin(), s->words16.end(), 0);
    std::fill(s->words32.begin(), s->words32.end(), 0);
    const void* zeros = s->params.m_nBytePerINSample == 2 ? static_cast<const void*>(s->words16.data())
                                                          : static_cast<const void*>(s->words32.data());
    for (int64_t done = 0; done < frames;) {
        const int64_t n = std::min(s->chunk, frames - done);
        FeedChunk(self, s, zeros, n);
        done += n;
    }
}

int32_t ToWord24(float x)
{
    const float scaled = std::nearbyint(x * 8388608.0f);
    return static_cast<int32_t>(std::clamp(scaled, -8388608.0f, 8388607.0f));
}

// Feeds the frames of one mapped buffer; words in the buffer are fed as
// they are when the decoder reads them so.
void FeedFrames(GstDtmfReceiver* self, Stream* s, const guint8* data, int64_t frames)
{
    const int ch = s->channels;
    const int pick = s->policy == kRight ? 1 : 0;
    const bool direct =
        s->fedWords == ch && (s->format == GST_AUDIO_FORMAT_S16LE || s->format == GST_AUDIO_FORMAT_S24_32LE);
    const int bytes = s->format == GST_AUDIO_FORMAT_S16LE ? 2 : 4;
    for (int64_t done = 0; done < frames;) {
        const int64_t n = std::min(s->chunk, frames - done);
        const guint8* frame = data + done * ch * bytes;
        if (direct) {
            FeedChunk(self, s, frame, n);
            done += n;
            continue;
        }
        for (int64_t f = 0; f < n; ++f) {
            for (int w = 0; w < s->fedWords; ++w) {
                const int c = s->fedWords == ch ? w : pick;
                const guint8* p = frame + (f * ch + c) * bytes;
                const std::size_t at = static_cast<std::size_t>(f * s->fedWords + w);
                switch (s->format) {
                case GST_AUDIO_FORMAT_S16LE: {
                    int16_t v;
                    std::memcpy(&v, p, 2);
                    s->words16[at] = v;
                    break;
                }
                case GST_AUDIO_FORMAT_S24_32LE: {
                    int32_t v;
                    std::memcpy(&v, p, 4);
                    s->words32[at] = v;
                    break;
                }
                case GST_AUDIO_FORMAT_S32LE: {
                    int32_t v;
                    std::memcpy(&v, p, 4);
                    s->words32[at] = v >> 8;  // the top 24 bits, right-aligned
                    break;
                }
                default: {
                    float v;
                    std::memcpy(&v, p, 4);
                    if (!std::isfinite(v)) {
                        if (!s->warnedNonFinite) {
                            s->warnedNonFinite = true;
                            GST_ELEMENT_WARNING(self, STREAM, FORMAT, ("Non-finite samples decoded as silence"),
                                                ("the stream holds NaN or infinite float samples"));
                        }
                        v = 0.0f;
                    }
                    s->words32[at] = ToWord24(v);
                    break;
                }
                }
            }
        }
        FeedChunk(
            self, s,
            bytes == 2 ? static_cast<const void*>(s->words16.data()) : static_cast<const void*>(s->words32.data()), n);
        done += n;
    }
}

// Feeds one buffer, keeping the map from frames to times; a gap in the
// timestamps is heard as silence long enough to end a key.
void Decode(GstDtmfReceiver* self, Stream* s, GstBuffer* buffer, int64_t* firstFrame, int64_t* frameCount)
{
    GstMapInfo map;
    *firstFrame = s->fed;
    *frameCount = 0;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return;
    const int bpf = s->channels * (s->format == GST_AUDIO_FORMAT_S16LE ? 2 : 4);
    const int64_t frames = static_cast<int64_t>(map.size / static_cast<gsize>(bpf));
    GstClockTime pts = GST_BUFFER_PTS(buffer);
    if (!s->spans.empty()) {
        const TimeSpan& last = s->spans.back();
        const GstClockTime expected =
            last.pts + gst_util_uint64_scale_int(static_cast<guint64>(last.frames), GST_SECOND, s->rate);
        if (!GST_CLOCK_TIME_IS_VALID(pts)) pts = expected;
        const GstClockTime tolerance = GST_SECOND / 1000;
        if (pts > expected + kGapMs * GST_MSECOND) {
            const int64_t gap = static_cast<int64_t>(gst_util_uint64_scale_int(pts - expected, s->rate, GST_SECOND));
            FeedSilence(self, s, std::min(gap, s->flushFrames));
        }
        if (s->spans.back().frame + s->spans.back().frames == s->fed &&
            (pts + tolerance >= expected && pts <= expected + tolerance)) {
            s->spans.back().frames += frames;
        } else {
            s->spans.push_back(TimeSpan{s->fed, frames, pts});
        }
    } else {
        s->spans.push_back(TimeSpan{s->fed, frames, GST_CLOCK_TIME_IS_VALID(pts) ? pts : 0});
    }
    while (s->spans.size() > kMaxTimeSpans) s->spans.pop_front();
    *firstFrame = s->fed;
    *frameCount = frames;
    s->realEnd = s->fed + frames;
    FeedFrames(self, s, map.data, frames);
    gst_buffer_unmap(buffer, &map);
}

void ApplyMutes(Stream* s, HeldBuffer* h)
{
    const int64_t first = h->frame, last = h->frame + h->frames;
    GstMapInfo map;
    bool mapped = false;
    const int ch = s->channels;
    const int bytes = s->format == GST_AUDIO_FORMAT_S16LE ? 2 : 4;
    for (const MuteSpan& m : s->mutes) {
        const int64_t end = m.state == kSounding ? s->fed + s->guardFrames : m.end;
        const int64_t from = std::max(first, m.start), to = std::min(last, end);
        if (from >= to) continue;
        if (!mapped) {
            h->buffer = gst_buffer_make_writable(h->buffer);
            if (!gst_buffer_map(h->buffer, &map, GST_MAP_READWRITE)) return;
            mapped = true;
        }
        const unsigned mask = MuteMask(m.channel, *s);
        for (int64_t f = from; f < to; ++f)
            for (int c = 0; c < ch; ++c)
                if ((mask >> c) & 1u)
                    std::memset(map.data + ((f - first) * ch + c) * bytes, 0, static_cast<std::size_t>(bytes));
    }
    if (mapped) gst_buffer_unmap(h->buffer, &map);
}

// The oldest held buffer when the receiver can no longer report a key in
// it (or when draining), muted; null otherwise.
GstBuffer* Release(Stream* s, bool drain)
{
    if (s->held.empty()) return nullptr;
    HeldBuffer h = s->held.front();
    if (!drain && h.frame + h.frames + s->holdFrames > s->fed) return nullptr;
    s->held.pop_front();
    ApplyMutes(s, &h);
    const int64_t oldest = s->held.empty() ? s->fed : s->held.front().frame;
    while (s->mutes.size() > 1 && s->mutes.front().state != kSounding && s->mutes.front().end <= oldest)
        s->mutes.pop_front();
    return h.buffer;
}

// End of stream or of this format: the silence that completes a key at the
// very end, then every held buffer.
std::vector<GstBuffer*> Drain(GstDtmfReceiver* self, Stream* s)
{
    std::vector<GstBuffer*> out;
    if (s->handle == 0) return out;
    FeedSilence(self, s, s->flushFrames);
    for (GstBuffer* b; (b = Release(s, true)) != nullptr;) out.push_back(b);
    return out;
}

void PushAll(GstDtmfReceiver* self, const std::vector<GstBuffer*>& buffers)
{
    GstPad* src = GST_BASE_TRANSFORM_SRC_PAD(self);
    GstFlowReturn ret = GST_FLOW_OK;
    for (GstBuffer* b : buffers) {
        if (ret == GST_FLOW_OK) {
            ret = gst_pad_push(src, b);
        } else {
            gst_buffer_unref(b);
        }
    }
}

Properties Snapshot(GstDtmfReceiver* self)
{
    GST_OBJECT_LOCK(self);
    const Properties props = self->props;
    GST_OBJECT_UNLOCK(self);
    return props;
}

// ---- GObject and GstBaseTransform methods ----

void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec* pspec)
{
    GstDtmfReceiver* self = GST_DTMF_RECEIVER(object);
    GST_OBJECT_LOCK(self);
    Properties& p = self->props;
    switch (id) {
    case PROP_RECEIVER: p.receiver = g_value_get_enum(value); break;
    case PROP_CHANNEL: p.channel = g_value_get_enum(value); break;
    case PROP_MUTE: p.mute = g_value_get_boolean(value) != FALSE; break;
    case PROP_MIN_CONFIDENCE: p.minConfidence = g_value_get_double(value); break;
    case PROP_KEY_START: p.keyStart = g_value_get_boolean(value) != FALSE; break;
    case PROP_DITHER: p.dither = g_value_get_boolean(value) != FALSE; break;
    default:
        if (id >= PROP_FIRST_SETTING && id < PROP_FIRST_SETTING + kSettingCount) {
            const int i = static_cast<int>(id - PROP_FIRST_SETTING);
            p.values[i] = kSettings[i].integer != nullptr ? g_value_get_int(value) : g_value_get_double(value);
            p.given[i] = true;
        } else {
            G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
        }
        break;
    }
    GST_OBJECT_UNLOCK(self);
}

void GetProperty(GObject* object, guint id, GValue* value, GParamSpec* pspec)
{
    GstDtmfReceiver* self = GST_DTMF_RECEIVER(object);
    GST_OBJECT_LOCK(self);
    const Properties& p = self->props;
    switch (id) {
    case PROP_RECEIVER: g_value_set_enum(value, p.receiver); break;
    case PROP_CHANNEL: g_value_set_enum(value, p.channel); break;
    case PROP_MUTE: g_value_set_boolean(value, p.mute); break;
    case PROP_MIN_CONFIDENCE: g_value_set_double(value, p.minConfidence); break;
    case PROP_KEY_START: g_value_set_boolean(value, p.keyStart); break;
    case PROP_DITHER: g_value_set_boolean(value, p.dither); break;
    default:
        if (id >= PROP_FIRST_SETTING && id < PROP_FIRST_SETTING + kSettingCount) {
            const int i = static_cast<int>(id - PROP_FIRST_SETTING);
            // An unset setting reads as the chosen receiver's default.
            const double v = p.given[i] ? p.values[i] : dtmf::HostSettingValue(kSettings[i], ParamsOf(p));
            if (kSettings[i].integer != nullptr) {
                g_value_set_int(value, static_cast<int>(v));
            } else {
                g_value_set_double(value, v);
            }
        } else {
            G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
        }
        break;
    }
    GST_OBJECT_UNLOCK(self);
}

void Finalize(GObject* object)
{
    GstDtmfReceiver* self = GST_DTMF_RECEIVER(object);
    ResetStream(self->stream);
    delete self->stream;
    self->stream = nullptr;
    G_OBJECT_CLASS(gst_dtmf_receiver_parent_class)->finalize(object);
}

gboolean Setup(GstAudioFilter* filter, const GstAudioInfo* info)
{
    GstDtmfReceiver* self = GST_DTMF_RECEIVER(filter);
    const Properties props = Snapshot(self);
    Stream* s = self->stream;
    std::vector<GstBuffer*> pending;
    std::string error;
    bool ok;
    {
        std::lock_guard<std::mutex> guard(s->lock);
        pending = Drain(self, s);
        ok = OpenStream(s, props, info, &error);
        if (ok) {
            const int hold = props.mute ? HoldMs(s->params, props.receiver) : 0;
            s->holdFrames = static_cast<int64_t>(s->rate) * hold / 1000;
            s->holdTime = static_cast<GstClockTime>(hold) * GST_MSECOND;
        }
    }
    PushAll(self, pending);
    if (!ok) {
        GST_ELEMENT_ERROR(self, CORE, NEGOTIATION, ("%s", error.c_str()),
                          ("caps: %d Hz, %d channels, %s", GST_AUDIO_INFO_RATE(info), GST_AUDIO_INFO_CHANNELS(info),
                           gst_audio_format_to_string(GST_AUDIO_INFO_FORMAT(info))));
        return FALSE;
    }
    GST_INFO_OBJECT(self, "decoding %d Hz, %d channels", GST_AUDIO_INFO_RATE(info), GST_AUDIO_INFO_CHANNELS(info));
    return TRUE;
}

GstCaps* TransformCaps(GstBaseTransform* trans, GstPadDirection, GstCaps* caps, GstCaps* filter)
{
    GstDtmfReceiver* self = GST_DTMF_RECEIVER(trans);
    GstCaps* result = gst_caps_ref(caps);
    if (Snapshot(self).receiver == kStandard) {
        GstCaps* allowed = RateCaps(kStandardRates, G_N_ELEMENTS(kStandardRates));
        GstCaps* narrowed = gst_caps_intersect(result, allowed);
        gst_caps_unref(allowed);
        gst_caps_unref(result);
        result = narrowed;
    }
    if (filter != nullptr) {
        GstCaps* narrowed = gst_caps_intersect_full(filter, result, GST_CAPS_INTERSECT_FIRST);
        gst_caps_unref(result);
        result = narrowed;
    }
    return result;
}

GstFlowReturn TransformIp(GstBaseTransform* trans, GstBuffer* buffer)
{
    GstDtmfReceiver* self = GST_DTMF_RECEIVER(trans);
    Stream* s = self->stream;
    std::lock_guard<std::mutex> guard(s->lock);
    if (s->handle == 0) return GST_FLOW_NOT_NEGOTIATED;
    int64_t first, frames;
    Decode(self, s, buffer, &first, &frames);
    return GST_FLOW_OK;
}

GstFlowReturn SubmitInput(GstBaseTransform* trans, gboolean discont, GstBuffer* input)
{
    GstDtmfReceiver* self = GST_DTMF_RECEIVER(trans);
    Stream* s = self->stream;
    {
        std::lock_guard<std::mutex> guard(s->lock);
        if (s->handle != 0 && s->props.mute) {
            int64_t first, frames;
            Decode(self, s, input, &first, &frames);
            s->held.push_back(HeldBuffer{input, first, frames});
            return GST_FLOW_OK;
        }
    }
    return GST_BASE_TRANSFORM_CLASS(gst_dtmf_receiver_parent_class)->submit_input_buffer(trans, discont, input);
}

GstFlowReturn GenerateOutput(GstBaseTransform* trans, GstBuffer** out)
{
    GstDtmfReceiver* self = GST_DTMF_RECEIVER(trans);
    Stream* s = self->stream;
    {
        std::lock_guard<std::mutex> guard(s->lock);
        if (s->handle != 0 && s->props.mute) {
            *out = Release(s, false);
            return GST_FLOW_OK;
        }
    }
    return GST_BASE_TRANSFORM_CLASS(gst_dtmf_receiver_parent_class)->generate_output(trans, out);
}

gboolean SinkEvent(GstBaseTransform* trans, GstEvent* event)
{
    GstDtmfReceiver* self = GST_DTMF_RECEIVER(trans);
    Stream* s = self->stream;
    switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_EOS: {
        std::vector<GstBuffer*> pending;
        {
            std::lock_guard<std::mutex> guard(s->lock);
            pending = Drain(self, s);
        }
        PushAll(self, pending);
        break;
    }
    case GST_EVENT_FLUSH_STOP: {
        // A seek or flush: the receiver starts afresh with the same settings.
        std::lock_guard<std::mutex> guard(s->lock);
        if (s->handle != 0) {
            std::string error;
            OpenStream(s, s->props, &GST_AUDIO_FILTER(self)->info, &error);  // as it opened before
        }
        break;
    }
    default: break;
    }
    return GST_BASE_TRANSFORM_CLASS(gst_dtmf_receiver_parent_class)->sink_event(trans, event);
}

gboolean AcceptCaps(GstBaseTransform* trans, GstPadDirection direction, GstCaps* caps)
{
    GstDtmfReceiver* self = GST_DTMF_RECEIVER(trans);
    if (GST_BASE_TRANSFORM_CLASS(gst_dtmf_receiver_parent_class)->accept_caps(trans, direction, caps)) return TRUE;
    // Caps the chosen receiver refuses get the reason, not only a failed
    // negotiation.
    int rate = 0;
    if (direction == GST_PAD_SINK && Snapshot(self).receiver == kStandard && gst_caps_is_fixed(caps) &&
        gst_structure_get_int(gst_caps_get_structure(caps, 0), "rate", &rate) && rate != kStandardRates[0] &&
        rate != kStandardRates[1]) {
        GST_ELEMENT_ERROR(self, CORE, NEGOTIATION, ("%s", StandardRateError(rate).c_str()),
                          ("caps %" GST_PTR_FORMAT, caps));
    }
    return FALSE;
}

gboolean Query(GstBaseTransform* trans, GstPadDirection direction, GstQuery* query)
{
    GstDtmfReceiver* self = GST_DTMF_RECEIVER(trans);
    if (!GST_BASE_TRANSFORM_CLASS(gst_dtmf_receiver_parent_class)->query(trans, direction, query)) return FALSE;
    if (direction == GST_PAD_SRC && GST_QUERY_TYPE(query) == GST_QUERY_LATENCY) {
        // The stream's hold once it runs, else what the properties ask for.
        const Properties props = Snapshot(self);
        GstClockTime hold = self->stream->holdTime;
        if (hold == 0 && props.mute)
            hold = static_cast<GstClockTime>(HoldMs(ParamsOf(props), props.receiver)) * GST_MSECOND;
        if (hold > 0) {
            gboolean live;
            GstClockTime min, max;
            gst_query_parse_latency(query, &live, &min, &max);
            min += hold;
            if (GST_CLOCK_TIME_IS_VALID(max)) max += hold;
            gst_query_set_latency(query, live, min, max);
        }
    }
    return TRUE;
}

gboolean Stop(GstBaseTransform* trans)
{
    GstDtmfReceiver* self = GST_DTMF_RECEIVER(trans);
    std::lock_guard<std::mutex> guard(self->stream->lock);
    ResetStream(self->stream);
    self->stream->holdFrames = 0;
    self->stream->holdTime = 0;
    return TRUE;
}

}  // namespace

static void gst_dtmf_receiver_class_init(GstDtmfReceiverClass* klass)
{
    GObjectClass* object = G_OBJECT_CLASS(klass);
    GstElementClass* element = GST_ELEMENT_CLASS(klass);
    GstBaseTransformClass* trans = GST_BASE_TRANSFORM_CLASS(klass);
    GstAudioFilterClass* filter = GST_AUDIO_FILTER_CLASS(klass);
    GST_DEBUG_CATEGORY_INIT(dtmf_receiver_debug, "dtmfreceiver", 0, "DTMF receiver");

    object->set_property = SetProperty;
    object->get_property = GetProperty;
    object->finalize = Finalize;
    const GParamFlags flags =
        static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | GST_PARAM_MUTABLE_READY);
    g_object_class_install_property(
        object, PROP_RECEIVER,
        g_param_spec_enum("receiver", "Receiver", "Which of the library's receivers decodes the stream", ReceiverType(),
                          kTelephone, flags));
    g_object_class_install_property(
        object, PROP_CHANNEL,
        g_param_spec_enum("channel", "Channel policy", "What the receiver hears of stereo input", ChannelType(), kAuto,
                          flags));
    g_object_class_install_property(
        object, PROP_MUTE,
        g_param_spec_boolean("mute", "Mute keys",
                             "Replace each key with silence in the output; holds the audio back by the receiver's "
                             "decision delay, reported as latency",
                             FALSE, flags));
    g_object_class_install_property(
        object, PROP_MIN_CONFIDENCE,
        g_param_spec_double("min-confidence", "Minimum confidence",
                            "Keys whose confidence is below this many dB are dropped (0: all the receiver accepts)",
                            -1000.0, 1000.0, 0.0, flags));
    g_object_class_install_property(
        object, PROP_KEY_START,
        g_param_spec_boolean("key-start", "Key start messages",
                             "Also post a dtmf-key-start message once a key is certain, before it ends "
                             "(telephone receiver)",
                             FALSE, flags));
    g_object_class_install_property(
        object, PROP_DITHER,
        g_param_spec_boolean("dither", "Dither", "Add dither noise of noise-level to the input", FALSE, flags));
    cDTMFparameters telephone;
    DTMF_TelephoneParameters(&telephone);
    for (int i = 0; i < kSettingCount; ++i) {
        const Setting& s = kSettings[i];
        const double def = dtmf::HostSettingValue(s, telephone);
        // The defaults shown are the telephone receiver's; an unset setting
        // takes the chosen receiver's own.
        // The property takes any number, so that a value out of bounds is refused
        // with an error on the bus when the stream starts, not dropped with a
        // warning on the console; the bounds are in the description.
        const std::string blurb =
            Capitalised(s.help) + ", " + Bounds(s.min, s.max) + " (unset: the receiver's default)";
        GParamSpec* property =
            s.integer != nullptr
                ? g_param_spec_int(s.name, s.name, g_intern_string(blurb.c_str()), G_MININT, G_MAXINT,
                                   static_cast<int>(def), flags)
                : g_param_spec_double(s.name, s.name, g_intern_string(blurb.c_str()), -G_MAXDOUBLE, G_MAXDOUBLE, def,
                                      flags);
        g_object_class_install_property(object, PROP_FIRST_SETTING + static_cast<guint>(i), property);
    }

    gst_element_class_set_static_metadata(
        element, "DTMF receiver", "Filter/Analyzer/Audio",
        "Detects DTMF keys in audio and posts a dtmf-event message for each; optionally mutes them",
        "The dtmf developers");
    GstCaps* caps = RateCaps(kTelephoneRates, G_N_ELEMENTS(kTelephoneRates));
    gst_audio_filter_class_add_pad_templates(filter, caps);
    gst_caps_unref(caps);

    trans->transform_ip_on_passthrough = TRUE;
    trans->passthrough_on_same_caps = FALSE;
    trans->transform_caps = TransformCaps;
    trans->transform_ip = TransformIp;
    trans->submit_input_buffer = SubmitInput;
    trans->generate_output = GenerateOutput;
    trans->sink_event = SinkEvent;
    trans->query = Query;
    trans->accept_caps = AcceptCaps;
    trans->stop = Stop;
    filter->setup = Setup;
}

static void gst_dtmf_receiver_init(GstDtmfReceiver* self)
{
    self->stream = new Stream();
    new (&self->props) Properties();
    // The audio is only read unless keys are muted, which happens on the
    // buffers the element holds.
    gst_base_transform_set_in_place(GST_BASE_TRANSFORM(self), TRUE);
    gst_base_transform_set_passthrough(GST_BASE_TRANSFORM(self), TRUE);
}

static gboolean PluginInit(GstPlugin* plugin)
{
    return gst_element_register(plugin, "dtmfreceiver", GST_RANK_NONE, GST_TYPE_DTMF_RECEIVER);
}

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, dtmfreceiver, "DTMF receiver on the dtmf library", PluginInit,
                  DTMF_PLUGIN_VERSION, "MIT", "dtmf", "dtmf")
