// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// Real voices for the talk-off family: speech from the espeak-ng program
// (Debian's espeak-ng), rendered each run from fixed texts and voices, so
// the same run always hears the same speech and nothing is stored.
#ifndef DTMF_BENCH_QUALITY_ESPEAK_SPEECH_H
#define DTMF_BENCH_QUALITY_ESPEAK_SPEECH_H

#include <memory>
#include <string>
#include <vector>

#include "signal_synthesis.h"

namespace dtmf {
namespace quality {

struct SpeechSegment {
    std::string voice;  // espeak-ng voice and variant, speed and pitch
    std::shared_ptr<const Clip> clip;
};

// Segments of seconds each (texts repeated to fill them) from several voices
// and languages; empty, with the reason in *why_not, when espeak-ng is not
// installed or the report was built without libsoxr.
std::vector<SpeechSegment> EspeakSegments(double seconds, std::string* why_not);

}  // namespace quality
}  // namespace dtmf

#endif
