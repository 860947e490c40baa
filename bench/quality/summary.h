// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The quality report's table: for each decoder the figures the usual
// receiver tests quote (dynamic range, twist, frequency tolerance, timing,
// talk-off, noise), read off the rows.
#ifndef DTMF_BENCH_QUALITY_SUMMARY_H
#define DTMF_BENCH_QUALITY_SUMMARY_H

#include <string>
#include <vector>

#include "configs.h"
#include "runs.h"

namespace dtmf {
namespace quality {

struct Figure {
    std::string metric;
    std::vector<std::string> cells;  // one per configuration
    std::string standard;
};

std::vector<Figure> Summarise(const std::vector<Row>& rows, const std::vector<Config>& configs);

}  // namespace quality
}  // namespace dtmf

#endif
