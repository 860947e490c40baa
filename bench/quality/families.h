// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The quality report's families of test signals: each a named sweep of one
// condition (level, twist, frequency offset, timing, noise, speech, ...)
// whose points are scenes to render at each decoder's rate.
#ifndef DTMF_BENCH_QUALITY_FAMILIES_H
#define DTMF_BENCH_QUALITY_FAMILIES_H

#include <functional>
#include <string>
#include <vector>

#include "espeak_speech.h"
#include "signal_synthesis.h"

namespace dtmf {
namespace quality {

constexpr double kNominalLevel = -20.0;  // dBFS per tone

struct Point {
    double x = 0.0;
    Scene scene;
};

struct Family {
    std::string name;
    bool stereo_only = false;  // the channel-difference cases
    std::function<std::vector<Point>(double tone_ms, double pause_ms)> points;
};

// Every family, the espeak-ng one with the speech given (none: left out).
std::vector<Family> Families(const std::vector<SpeechSegment>& speech);

}  // namespace quality
}  // namespace dtmf

#endif
