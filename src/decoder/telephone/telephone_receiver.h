// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The telephone receiver: a DTMF receiver for recordings and lines. The
// input (mono, the difference of two channels, or one channel) runs through
// a bank of Goertzel resonators in blocks of about 2.5 ms; a dial tone's
// leakage is taken out of each block (dial_tone.h); every other block, the
// latest 30 ms are classified as a key or not (cToneWindow), and a tracker
// cuts the stream into tones by the level of the key's two frequencies
// block by block: it bridges short breaks and separates tones at longer
// gaps or at a change of key. What it gathers about each tone
// (sToneSummary) is judged when the tone ends (tone_judge.h), and for the
// tone in progress on request. Its numbers are in tuning.h.
#ifndef DTMF_DECODER_TELEPHONE_TELEPHONE_RECEIVER_H
#define DTMF_DECODER_TELEPHONE_TELEPHONE_RECEIVER_H

#include <cstdint>
#include <memory>

#include "decoder/telephone/dial_tone.h"
#include "decoder/telephone/telephone_input.h"
#include "decoder/telephone/telephone_settings.h"
#include "decoder/telephone/tone_judge.h"
#include "decoder/tone_event.h"
#include "decoder/telephone/tone_window.h"
#include "decoder/telephone/tuning.h"
#include "dsp/goertzel_bank.h"

namespace dtmf {

class cTelephoneReceiver {
public:
    using Sink = void (*)(void* context, const sToneEvent& event);

    // options: the decoder's option bits (dither); input: what of the
    // host's frames this receiver hears. 1 on success.
    int Init(const ::cDTMFparameters* record, int32_t options, eTelephoneInput input, Sink sink, void* context);
    void Free();

    // Feeds count frames of words; returns 1, or 0 for a bad argument.
    int Process(const void* samples, int32_t count);

    // The tone being tracked, judged or not: its key and its first frame;
    // false when none is.
    bool Tracking(int32_t* symbol, int64_t* startFrame) const;
    // The tracked tone's event as it would be if the tone ended with the
    // last frame fed, when it would be accepted then; false otherwise.
    bool ToneInProgress(sToneEvent* event) const;
    // Frames of whole blocks analysed so far: where an event sent now was
    // decided, whatever the chunks.
    int64_t AnalysedFrames() const { return m_nBlocks * m_Settings.m_nBlockLength; }

    // For tests: every window analysed, in silence too, with all its checks:
    // none of the shortcuts, which must change no result.
    void AnalyseEveryCheck(bool every) { m_bEveryCheck = every; }
    // For tests and benches: every tone judged at its end, accepted or not,
    // with its criteria and verdict.
    using JudgedSink = void (*)(void* context, const sToneEvent& event, const sToneCriteria& criteria,
                                eToneVerdict verdict);
    void OnJudged(JudgedSink sink, void* context)
    {
        m_Judged = sink;
        m_pJudgedContext = context;
    }

private:
    // Blocks the analysis looks back over: a window, or a tone's start up to
    // tuning::kStartLeadBlocks before its first window, and a little more.
    static constexpr int32_t kRing = 16;
    static_assert(kRing >= tuning::kStartLeadBlocks + 2 && kRing >= tuning::kWindowBlocks, "ring holds a window and a start");
    // Blocks the input is converted for at a time, at most: enough for
    // kConvertedSamples, as at low rates a block is 20 samples, too short a
    // run for the conversion's loop.
    static constexpr int32_t kConvertedBlocks = 16;
    static constexpr int32_t kConvertedSamples = 320;
    // Slots of the ring, a power of two: the blocks kept and those of a
    // converted run, which the bank fills before any of them is analysed.
    static constexpr int32_t kRingSlots = 32;
    static_assert(kRingSlots >= kRing + kConvertedBlocks && (kRingSlots & (kRingSlots - 1)) == 0, "ring slots");
    static int32_t Slot(int64_t block) { return static_cast<int32_t>(block & (kRingSlots - 1)); }
    // Windows waiting to be counted: those judged during the longest break a
    // tone bridges (100 ms, 20 windows) and the window in progress.
    static constexpr int32_t kPending = 32;

    struct sHop {
        int64_t windowStart;
        int64_t windowEnd;
        int32_t symbol;
        float low;
        float high;
        float lowDeviation;
        float highDeviation;
        float share;
    };

    void Convert(const uint8_t* words, int32_t n, float* x);
    void OnBlock();
    sWindowResult AnalyseNewestWindow() const;
    void RemoveDialTone();
    void PushHop(const sWindowResult& window, int64_t blockEnd);
    float BlockFraction(int64_t block, int row, int column, float low, float high) const;
    void StartTone(const sWindowResult& window, int64_t start);
    void EndTone(int64_t end);
    void Confirm(int64_t until);
    // Where the sound of the key the window names began; *nearest: after
    // the nearest weak block.
    int64_t FindStart(const sWindowResult& window, int64_t* nearest) const;
    bool NewestBlockMayStart() const;
    // Follows the tracked tone's phase at a full-strength newest block.
    void TrackPhase(int64_t block);
    // Whether both tones came back at block where their phase advance
    // before the break puts them.
    bool ResumesInPhase(int64_t block) const;
    // A block of zeros: every bin exactly 0.
    bool IsDigitalSilence(int64_t block) const;
    // Follows, at the newest block outside tones, whether the stream has a
    // noise floor.
    void FollowNoiseFloor();
    // Where the tracked tone ended: at its latest strong block, less the
    // part of that block it was weak in.
    int64_t BreakStart() const;
    // The verdict on the tracked tone if it ended at end, its event in *event.
    eToneVerdict Judge(int64_t end, sToneEvent* event) const;

    cTelephoneSettings m_Settings;
    cGoertzelBank m_Bank;
    cToneWindow m_Window;
    cDialToneCanceller m_DialTone;
    Sink m_Sink = nullptr;
    void* m_pContext = nullptr;
    eTelephoneInput m_Input = eTelephoneInput::kMono;
    float m_fNoiseAmplitude = 0.0f;
    double m_fMsPerFrame = 0.0;
    bool m_bEveryCheck = false;
    JudgedSink m_Judged = nullptr;
    void* m_pJudgedContext = nullptr;
    int64_t m_nBlocks = 0;  // blocks completed
    std::unique_ptr<float[]> m_BlockBuffer;  // converted samples, the last block's not yet whole
    int32_t m_nBuffered = 0;
    int32_t m_nConvertedBlocks = 0;  // blocks the buffer holds
    // Each block's bins, and its power in the band bins.
    float m_RingRe[kRingSlots][kGoertzelBins] = {};
    float m_RingIm[kRingSlots][kGoertzelBins] = {};
    float m_RingPower[kRingSlots] = {};
    bool m_bDialTone = false;  // a dial tone was found in the latest window

    // The latest tone reported (symbol -1 before one), its end moved to that
    // of the last tail taken for its echo: the press a tail would follow.
    sToneEvent m_Previous;
    // Whether the stream has a noise floor, and the run of blocks outside
    // tones that are (negative: are not) digital silence.
    bool m_bNoiseFloor = false;
    int32_t m_nSilenceRun = 0;
    bool IsEcho(const sToneEvent& event) const;

    bool m_bInTone = false;
    sToneSummary m_Tone;  // the tone being tracked
    // Windows judged but not yet counted for the tone: a window counts once
    // the tone is known to last to its end.
    sHop m_Pending[kPending] = {};
    int32_t m_nPendingHead = 0, m_nPendingCount = 0;
};

}  // namespace dtmf

#endif
