// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The quality report's runs: every point of every family through every
// decoder, each scored against what its scene sent.
#ifndef DTMF_BENCH_QUALITY_RUNS_H
#define DTMF_BENCH_QUALITY_RUNS_H

#include <string>
#include <vector>

#include "configs.h"
#include "espeak_speech.h"
#include "scoring.h"

namespace dtmf {
namespace quality {

struct Row {
    std::string family;
    std::string config;
    double x = 0.0;
    Score score;
    double seconds = 0.0;  // length of the stream
};

// The rows of the families whose name starts with only_family (all when it
// is empty); verbose prints what each run sent and received.
std::vector<Row> RunAll(const std::vector<Config>& configs, const std::vector<SpeechSegment>& speech,
                        const std::string& only_family, bool verbose);

}  // namespace quality
}  // namespace dtmf

#endif
