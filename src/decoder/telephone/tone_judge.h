// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The telephone receiver's judgement of a tone: what the tracker gathered
// about it (sToneSummary, one per tone, reset with = {}) and the verdict on
// it, accepted or the first reason it is not a key.
#ifndef DTMF_DECODER_TELEPHONE_TONE_JUDGE_H
#define DTMF_DECODER_TELEPHONE_TONE_JUDGE_H

#include <cstdint>

#include "decoder/telephone/telephone_settings.h"

namespace dtmf {

// One tone as the tracker follows it, from the first window naming its key
// to its end. Frames count from the stream's first sample.
struct sToneSummary {
    int32_t symbol = -1;
    int32_t row = 0, column = 0;
    int64_t startFrame = 0;
    int64_t soundStartFrame = 0;  // where its key's frequencies began to sound
    // Tracking: the latest window's tone amplitudes, the block's levels
    // against which breaks are measured, and the break being measured.
    float referenceLow = 0.0f, referenceHigh = 0.0f;
    int64_t lastStrongEndFrame = 0;  // end of the latest block above the break level
    float lastStrongFraction = 1.0f; // its level against the reference, at most 1
    int32_t weakBlocks = 0;          // blocks below the break level in a row
    double gapSamples = 0.0;         // the break so far, weighted by how weak
    int32_t otherKeyRun = 0;         // windows in a row naming another key
    // The counted windows: inside the tone, naming its key, naming another.
    int32_t insideWindows = 0, namedWindows = 0, otherKeyWindows = 0;
    double lowAmplitudeSum = 0.0, highAmplitudeSum = 0.0;
    double shareSum = 0.0;           // the pair's share of the band
    float largestDeviation = 0.0f;   // fraction of nominal, either tone
    float highDeviationRange[2] = {1.0f, -1.0f};  // least, most
    // The first and the kGlideWindows-th named window's deviations.
    int32_t glideWindows = 0;
    float firstLowDeviation = 0.0f, firstHighDeviation = 0.0f;
    float lastLowDeviation = 0.0f, lastHighDeviation = 0.0f;
    int64_t firstNamedEndFrame = 0, lastNamedEndFrame = 0;
};

enum class eToneVerdict {
    kAccepted,
    kTooShort,
    kTooLong,
    kTooFewWindows,
    kRarelyNamed,
    kOtherKey,
    kGlide,
    kOffFrequency,
    kReverseTwistNotKeyLike,
    kStrongReverseTwistShort,
};

const char* ToneVerdictName(eToneVerdict verdict);

// The verdict on a tone ending at endFrame.
eToneVerdict JudgeTone(const sToneSummary& tone, int64_t endFrame, const cTelephoneSettings& settings);

}  // namespace dtmf

#endif
