// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The telephone receiver's judgement of a tone. The tracker gathers what
// the tone's windows measured (sToneSummary, one per tone, reset with = {});
// the judge turns that into a few criteria, each computed once
// (sToneCriteria), and gives the verdict: accepted, or the first criterion
// the tone fails. A tone accepted has a confidence: the margin, in dB, of
// its weakest criterion (0 = just accepted). docs/receiver.md tells why each
// criterion is there.
#ifndef DTMF_DECODER_TELEPHONE_TONE_JUDGE_H
#define DTMF_DECODER_TELEPHONE_TONE_JUDGE_H

#include <cstdint>

#include "decoder/telephone/telephone_settings.h"

namespace dtmf {

// One tone as the tracker follows it, from the first window naming its key
// to its end. Frames count from the stream's first sample; deviations are
// fractions of the nominal frequency.
struct sToneSummary {
    int32_t symbol = -1;
    int32_t row = 0, column = 0;
    int64_t startFrame = 0;
    // Tracking: the latest window's tone amplitudes, against which each
    // block's level is measured, and the break being measured.
    float referenceLow = 0.0f, referenceHigh = 0.0f;
    int64_t lastStrongEndFrame = 0;   // end of the latest block above the break level
    float lastStrongFraction = 1.0f;  // its level against the reference, at most 1
    int32_t weakBlocks = 0;           // blocks below the break level in a row
    double gapSamples = 0.0;          // the break so far, weighted by how weak
    int32_t soundingWeakBlocks = 0;   // blocks of the break not digital silence
    // The key bins of the latest full-strength block (its index, -1 before
    // one): where the tones' phases were.
    int64_t phaseBlock = -1;
    float lowRe = 0.0f, lowIm = 0.0f, highRe = 0.0f, highIm = 0.0f;
    int32_t otherKeyRun = 0;          // windows in a row naming another key
    // The counted windows: inside the tone, naming its key, naming another.
    int32_t insideWindows = 0, namedWindows = 0, otherKeyWindows = 0;
    // Over the named windows: the sums of the tones' amplitudes, of the
    // pair's share of the band and of the deviations and their squares,
    // and for the deviations' trends over time (t: the window's end in ms
    // from the first named window's) the sums of t, t^2 and deviation x t.
    double lowAmplitudeSum = 0.0, highAmplitudeSum = 0.0;
    double shareSum = 0.0;
    double lowDeviationSum = 0.0, highDeviationSum = 0.0;
    double lowDeviationSquares = 0.0, highDeviationSquares = 0.0;
    double timeSum = 0.0, timeSquares = 0.0, lowDeviationTimes = 0.0, highDeviationTimes = 0.0;
    int64_t firstNamedEndFrame = 0, lastNamedEndFrame = 0;
};

// The criteria of a tone, in the units of their names.
struct sToneCriteria {
    double durationMs = 0.0;
    int32_t namedWindows = 0;
    float namedFraction = 0.0f;     // of the windows inside the tone
    float otherKeyFraction = 0.0f;  // of the windows naming any key
    float lowLevelDb = 0.0f, highLevelDb = 0.0f;
    float twistDb = 0.0f;           // high tone's level less the low one's
    float lowOffsetPercent = 0.0f, highOffsetPercent = 0.0f;  // mean, off nominal
    // How far both frequencies glided the same way over the tone (the
    // smaller of the two trends' changes from the first named window to the
    // last, each less tuning::kGlideScatterStandardErrors of its standard
    // error; 0 when they moved apart or not at all).
    float commonGlidePercent = 0.0f;
    // The ratio of the two mean frequencies off a key's: the difference of
    // the two offsets.
    float ratioOffsetPercent = 0.0f;
    float weakerOverRestDb = 0.0f;  // the weaker tone's power against the rest of the band
};

enum class eToneVerdict {
    kAccepted,
    kTooShort,         // durationMs below the record's shortest tone
    kTooLong,          // above the record's longest tone (when it sets one)
    kTooFewWindows,    // fewer than tuning::kMinNamedWindows windows named the key
    kRarelyNamed,      // namedFraction below the record's valid ratio
    kOtherKey,         // otherKeyFraction above the record's majority ratio
    kWeak,             // the weaker tone's level below the record's weakest tone
    kTwisted,          // twistDb beyond the record's limits
    kOffFrequency,     // a mean offset beyond the record's start deviation
    kCommonGlide,      // commonGlidePercent above tuning::kMaxCommonGlidePercent
    kImpure,           // weakerOverRestDb below tuning::kMinWeakerOverRestDb, raised by
                       // tuning::kImpurityDbPerRatioPercent for each percent of ratioOffsetPercent
    // Given by the receiver, not by JudgeTone: a tone that would be accepted
    // but is the reverberation of the tone before it (the same key, starting
    // at most tuning::kEchoMaxGapMs after it ended, both tones at least
    // tuning::kEchoMinDropDb weaker).
    kEcho,
};

// A short name for traces and benches ("accepted", "too short", ...).
const char* ToneVerdictName(eToneVerdict verdict);

// The criteria of a tone ending at endFrame; the tone must have at least
// one named window for the levels and frequencies to mean anything.
sToneCriteria ToneCriteria(const sToneSummary& tone, int64_t endFrame, const cTelephoneSettings& settings);

// The verdict on the criteria; *marginDb (may be NULL) receives the margin
// of the weakest criterion in dB: >= 0 when accepted, the shortfall of the
// failed one (< 0) otherwise.
eToneVerdict JudgeTone(const sToneCriteria& criteria, const cTelephoneSettings& settings, float* marginDb);

}  // namespace dtmf

#endif
