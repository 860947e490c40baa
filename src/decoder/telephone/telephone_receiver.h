// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The telephone receiver: a DTMF receiver for recordings and lines. The
// input (mono, or the difference of two channels) runs through a bank of
// Goertzel resonators in blocks of about 2.5 ms; every block, the latest
// 30 ms are classified as a key or not (cToneWindow), and a tracker cuts the
// stream into tones by the level of the key's two frequencies block by
// block: it bridges short breaks, separates tones at longer gaps or at a
// change of key, and judges each finished tone by its duration and by how
// many of its windows named its key; a tone that looks like a voice's
// harmonics (gliding, or its high tone well below its low one) must also
// start, end and hold its frequencies as a key does.
#ifndef DTMF_DECODER_TELEPHONE_TELEPHONE_RECEIVER_H
#define DTMF_DECODER_TELEPHONE_TELEPHONE_RECEIVER_H

#include <cstdint>
#include <memory>

#include "decoder/telephone/telephone_input.h"
#include "decoder/telephone/telephone_settings.h"
#include "decoder/tone_event.h"
#include "decoder/telephone/tone_window.h"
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


private:
    static constexpr int32_t kRing = 32;    // blocks the analysis looks back over
    // Blocks the input is converted for at a time: at low rates a block is
    // 20 samples, too short a run for the conversion's loop.
    static constexpr int32_t kConvertedBlocks = 16;
    // Slots of the ring, a power of two: the blocks kept and those of a
    // converted run, which the bank fills before any of them is analysed.
    static constexpr int32_t kRingSlots = 64;
    static_assert(kRingSlots >= kRing + kConvertedBlocks && (kRingSlots & (kRingSlots - 1)) == 0, "ring slots");
    static int32_t Slot(int64_t block) { return static_cast<int32_t>(block & (kRingSlots - 1)); }
    static constexpr int32_t kPending = 64; // windows waiting to be counted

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
    void StartTone(const sWindowResult& window, int64_t start, int64_t soundStart);
    void EndTone(int64_t end);
    void Confirm(int64_t until);
    // Where the sound of the key the window names began; *nearest: after
    // the nearest weak block.
    int64_t FindStart(const sWindowResult& window, int64_t* nearest) const;
    bool NewestBlockMayStart() const;
    // Whether both frequencies moved the same way by least or more.
    bool IsGlide(float least) const;
    // Whether a tone ending at end shows a key's traits beyond its two
    // frequencies: named from its start to its end, steady and clean.
    bool IsKeyLike(int64_t end) const;

    cTelephoneSettings m_Settings;
    cGoertzelBank m_Bank;
    cToneWindow m_Window;
    Sink m_Sink = nullptr;
    void* m_pContext = nullptr;
    eTelephoneInput m_Input = eTelephoneInput::kMono;
    float m_fNoiseAmplitude = 0.0f;
    int64_t m_nBlocks = 0;      // blocks completed
    std::unique_ptr<float[]> m_BlockBuffer;  // converted samples, the last block's not yet whole
    int32_t m_nBuffered = 0;
    float m_RingRe[kRingSlots][kGoertzelBins] = {};
    float m_RingIm[kRingSlots][kGoertzelBins] = {};
    float m_RingPower[kRingSlots] = {};
    bool m_bDialTone = false;       // a dial tone was found in the latest window  // each block's power in the band bins

    // The tone being tracked.
    bool m_bInTone = false;
    int32_t m_nSymbol = -1;
    int32_t m_nRow = 0, m_nColumn = 0;
    int64_t m_nStart = 0;
    int64_t m_nSoundStart = 0;  // where FindStart put its sound's start
    float m_fRefLow = 0.0f, m_fRefHigh = 0.0f;
    int64_t m_nLastHighEnd = 0;
    float m_fLastHighFraction = 1.0f;
    int32_t m_nLowRun = 0;
    double m_fGap = 0.0;
    int32_t m_nOtherRun = 0;
    int32_t m_nSame = 0, m_nOther = 0, m_nInside = 0;
    double m_fLowSum = 0.0, m_fHighSum = 0.0;
    // The measured frequencies of the tone's first counted windows and of
    // the last of its first kGlideWindows, as fractions off nominal.
    int32_t m_nGlideWindows = 0;
    double m_fShareSum = 0.0;     // the counted windows' power shares
    float m_fLargestDeviation = 0.0f;
    float m_fFirstLow = 0.0f, m_fFirstHigh = 0.0f, m_fLastLow = 0.0f, m_fLastHigh = 0.0f;
    // Where the first window naming the tone ended (when it started) and
    // the last counted one; the counted windows' high frequency, least and
    // most, as a fraction off nominal.
    int64_t m_nFirstNamedEnd = 0, m_nLastNamedEnd = 0;
    float m_fHighRange[2] = {};
    sHop m_Pending[kPending] = {};
    int32_t m_nPendingHead = 0, m_nPendingCount = 0;
};

}  // namespace dtmf

#endif
