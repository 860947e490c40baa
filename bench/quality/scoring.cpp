// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "scoring.h"

#include <algorithm>

namespace dtmf {
namespace quality {

// Compares symbol strings by edit distance and tallies the result. AlignSymbols fills a table of
// the cheapest edits between prefixes, then walks it back from the full strings to recover one
// cheapest path; ScoreSymbols counts that path's steps by kind. The addition operator sums tallies
// field by field, so the scores of several runs can be pooled.
Score& Score::operator+=(const Score& other)
{
    sent += other.sent;
    correct += other.correct;
    missed += other.missed;
    substituted += other.substituted;
    extra += other.extra;
    return *this;
}

std::vector<AlignedSymbol> AlignSymbols(const std::string& sent, const std::string& received)
{
    const std::size_t n = sent.size(), m = received.size();
    // cost[i][j]: edits to turn the first i sent symbols into the first j
    // received ones.
    std::vector<std::vector<int>> cost(n + 1, std::vector<int>(m + 1, 0));
    // Against an empty received string each sent symbol is a miss, so the first column counts up;
    // the first row does the same for extras.
    for (std::size_t i = 0; i <= n; ++i)
        cost[i][0] = static_cast<int>(i);
    for (std::size_t j = 0; j <= m; ++j)
        cost[0][j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= n; ++i) {
        for (std::size_t j = 1; j <= m; ++j) {
            const int diagonal = cost[i - 1][j - 1] + (sent[i - 1] == received[j - 1] ? 0 : 1);
            const int missed = cost[i - 1][j] + 1;
            const int extra = cost[i][j - 1] + 1;
            int best = diagonal;
            if (missed < best)
                best = missed;
            if (extra < best)
                best = extra;
            cost[i][j] = best;
        }
    }
    // Walked back from the end, preferring a match or substitution, then a
    // miss, then an extra.
    std::vector<AlignedSymbol> steps;
    std::size_t i = n, j = m;
    while (i > 0 || j > 0) {
        AlignedSymbol step;
        // Each test asks whether that neighbour could have produced this cost. For sent "12" and
        // received "2" the walk matches the 2, then has only the 1 left and records a miss.
        if (i > 0 && j > 0 && cost[i][j] == cost[i - 1][j - 1] + (sent[i - 1] == received[j - 1] ? 0 : 1)) {
            step.edit = sent[i - 1] == received[j - 1] ? Edit::kCorrect : Edit::kSubstituted;
            // The index drops here, so the edit kind above must be decided first.
            step.sent = sent[--i];
            step.received_index = static_cast<int>(--j);
            step.received = received[j];
        } else if (i > 0 && cost[i][j] == cost[i - 1][j] + 1) {
            step.edit = Edit::kMissed;
            step.sent = sent[--i];
        } else {
            // Here j is above zero: with j at zero the first column's costs always satisfy the
            // miss test.
            step.edit = Edit::kExtra;
            step.received_index = static_cast<int>(--j);
            step.received = received[j];
        }
        steps.push_back(step);
    }
    std::reverse(steps.begin(), steps.end());
    return steps;
}

Score ScoreSymbols(const std::string& sent, const std::string& received)
{
    Score score;
    // Correct, substituted and missed add up to sent, since each sent symbol is used by exactly
    // one step; extras come on top.
    score.sent = static_cast<int>(sent.size());
    for (const AlignedSymbol& step : AlignSymbols(sent, received)) {
        switch (step.edit) {
        case Edit::kCorrect: ++score.correct; break;
        case Edit::kSubstituted: ++score.substituted; break;
        case Edit::kMissed: ++score.missed; break;
        case Edit::kExtra: ++score.extra; break;
        }
    }
    return score;
}

}  // namespace quality
}  // namespace dtmf
