// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// progress_bar.h - a one-line bar on standard error while a long file is
// decoded; it draws nothing unless standard error is a terminal.
#ifndef DTMF_TOOL_PROGRESS_BAR_H
#define DTMF_TOOL_PROGRESS_BAR_H

#include <cstdint>
#include <string>

namespace dtmf {
namespace tool {

class cProgressBar {
public:
    // Files with more audio than this get a bar.
    static constexpr double kMinSeconds = 10.0;

    // Shows a bar for label when total frames at rate last long enough and
    // standard error is a terminal; total < 0 (unknown length) shows none.
    void Start(const std::string& label, int64_t total, int rate);
    void Update(int64_t done);
    // Clears the bar's line.
    void Finish();

private:
    bool m_bShown = false;
    std::string m_Label;
    int64_t m_nTotal = 0;
    int m_nPercent = -1;
};

}  // namespace tool
}  // namespace dtmf

#endif
