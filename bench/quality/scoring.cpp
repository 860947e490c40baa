#include "scoring.h"

#include <vector>

namespace dtmf {
namespace quality {

Score& Score::operator+=(const Score& other)
{
    sent += other.sent;
    correct += other.correct;
    missed += other.missed;
    substituted += other.substituted;
    extra += other.extra;
    return *this;
}

Score ScoreSymbols(const std::string& sent, const std::string& received)
{
    const std::size_t n = sent.size(), m = received.size();
    // cost[i][j]: edits to turn the first i sent symbols into the first j
    // received ones.
    std::vector<std::vector<int>> cost(n + 1, std::vector<int>(m + 1, 0));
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
    Score score;
    score.sent = static_cast<int>(n);
    std::size_t i = n, j = m;
    while (i > 0 || j > 0) {
        if (i > 0 && j > 0 && cost[i][j] == cost[i - 1][j - 1] + (sent[i - 1] == received[j - 1] ? 0 : 1)) {
            if (sent[i - 1] == received[j - 1])
                ++score.correct;
            else
                ++score.substituted;
            --i;
            --j;
        } else if (i > 0 && cost[i][j] == cost[i - 1][j] + 1) {
            ++score.missed;
            --i;
        } else {
            ++score.extra;
            --j;
        }
    }
    return score;
}

}  // namespace quality
}  // namespace dtmf
