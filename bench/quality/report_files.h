// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The quality report's files: results.csv (one line per test point and
// decoder), configs.csv (the decoders in the table's order), summary.csv and
// summary.md (the table).
#ifndef DTMF_BENCH_QUALITY_REPORT_FILES_H
#define DTMF_BENCH_QUALITY_REPORT_FILES_H

#include <string>
#include <vector>

#include "configs.h"
#include "runs.h"
#include "summary.h"

namespace dtmf {
namespace quality {

// Each false when the file cannot be written.
bool WriteResults(const std::string& path, const std::vector<Row>& rows);
bool WriteConfigs(const std::string& path, const std::vector<Config>& configs);
bool WriteSummary(const std::string& dir, const std::vector<Figure>& figures, const std::vector<Config>& configs);

}  // namespace quality
}  // namespace dtmf

#endif
