// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The library's facts that its hosts in this tree read instead of copying:
// the settings' bounds each receiver enforces, the symbols' characters and
// the silence that ends a stream. Header-only and without the library's
// symbols, so the tool (which links the shared library) and the Python
// package's tests (which compile it) can include it.
#ifndef DTMF_PARAMS_HOST_CONSTANTS_H
#define DTMF_PARAMS_HOST_CONSTANTS_H

#include "dtmf.h"

namespace dtmf {

// Codes 0..15 are tones; DTMF_SYMBOL_PAUSE and every other code is silence.
constexpr int kSymbolCount = DTMF_SYMBOL_PAUSE;

// The character of each tone code, and the pause's.
constexpr char kSymbolChars[] = "0123456789ABCD*#";
constexpr char kPauseChar = ',';
static_assert(sizeof(kSymbolChars) == kSymbolCount + 1, "one character per tone symbol");
static_assert(kSymbolChars[DTMF_SYMBOL_9] == '9' && kSymbolChars[DTMF_SYMBOL_A] == 'A' &&
                  kSymbolChars[DTMF_SYMBOL_D] == 'D' && kSymbolChars[DTMF_SYMBOL_STAR] == '*' &&
                  kSymbolChars[DTMF_SYMBOL_HASH] == '#',
              "the characters follow the header's codes");

// Bounds of the durations, in ms, for both receivers.
constexpr int kMinToneMs = 20;       // shortest tone either receiver can time
constexpr int kMaxDurationMs = 5000; // longest tone or pause

// The standard receiver (DTMF_OPTION_TELEPHONE clear) bounds the durations
// only; its levels, deviations and ratios are taken as given.
constexpr int kStandardMinPauseMs = 0;

// The telephone receiver bounds every field it reads.
constexpr int kTelephoneMaxMinToneMs = 1000;
constexpr int kTelephoneMinPauseMs = 5, kTelephoneMaxMinPauseMs = 100;
constexpr float kTelephoneLowestLevelDb = -90.0f;     // tone and burst levels
constexpr float kTelephoneLowestSilenceDb = -120.0f;  // up to the tone level
constexpr float kTelephoneWidestTwistDb = -20.0f;     // either twist, up to 0
constexpr float kTelephoneNarrowestDeviationPercent = 0.5f, kTelephoneWidestDeviationPercent = 5.0f;
constexpr float kMaxRatio = 1.0f;                     // block ratios, from 0

// Silence fed after the last input, beyond the shortest pause, so that a
// tone sounding at the very end completes. The standard receiver's filters
// and block votes need up to 64 ms of it with a shortest pause of 0 ms
// (44.1 and 48 kHz, 40-50 ms tones); the telephone receiver's 30 ms window
// needs a few. 100 ms covers both with a margin.
constexpr int kEndOfStreamSilenceMs = 100;

// Rates a host resamples to when a receiver refuses the input's own: the
// standard receiver's, and the telephone receiver's, lowest first (the first
// at or above the input's rate is taken, the last above them all).
constexpr int kStandardFallbackRate = 48000;
constexpr int kTelephoneFallbackRates[] = {8000, 16000, 48000};

// The rates the telephone receiver decodes as they are (the tool's
// generate renders at each of them); the coder's own two are among them.
constexpr int kTelephoneRates[] = {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000, 88200, 96000};

// The tone and pause, in ms, that hosts render symbols with by default:
// longer than the coder's own 40 ms, which receivers elsewhere do not all
// take; 70 ms of each is decoded by every one that bench/tool_peers/run.sh
// runs, 50 and 60 ms not always.
constexpr int kGenerateToneMs = 70;
constexpr int kGeneratePauseMs = 70;

}  // namespace dtmf

#endif
