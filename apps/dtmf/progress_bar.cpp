// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "progress_bar.h"

#include <cstdio>
#include <unistd.h>

namespace dtmf {
namespace tool {

void cProgressBar::Start(const std::string& label, int64_t total, int rate)
{
    m_bShown = total >= 0 && rate > 0 && static_cast<double>(total) > kMinSeconds * rate &&
               isatty(STDERR_FILENO) == 1;
    m_Label = label;
    m_nTotal = total;
    // No real percentage equals -1, so the Update(0) below draws the empty bar at once.
    m_nPercent = -1;
    Update(0);
}

void cProgressBar::Update(int64_t done)
{
    if (!m_bShown) return;
    // Clamping done to the total keeps the result at 100 or less, and so the padding width below
    // from going negative.
    const int percent = static_cast<int>(100 * (done < m_nTotal ? done : m_nTotal) / m_nTotal);
    if (percent == m_nPercent) return;
    m_nPercent = percent;
    constexpr int kWidth = 40;
    // At 50 percent, 20 of the 40 places are filled; the precision cuts the string of hashes to
    // that length.
    const int filled = percent * kWidth / 100;
    std::fprintf(stderr, "\r%s [%.*s%*s] %3d%%", m_Label.c_str(), filled,
                 "########################################", kWidth - filled, "", percent);
    std::fflush(stderr);
}

void cProgressBar::Finish()
{
    if (!m_bShown) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    // A second Finish, or a late Update, then prints nothing.
    m_bShown = false;
}

}  // namespace tool
}  // namespace dtmf
