// Scoring of a decoded symbol string against the one that was sent.
#ifndef DTMF_BENCH_QUALITY_SCORING_H
#define DTMF_BENCH_QUALITY_SCORING_H

#include <string>

namespace dtmf {
namespace quality {

struct Score {
    int sent = 0;
    int correct = 0;
    int missed = 0;
    int substituted = 0;
    int extra = 0;

    Score& operator+=(const Score& other);
    int Detected() const { return correct + substituted + extra; }
};

// Aligns the two strings with the fewest edits (a substitution costs one,
// a missed or an extra symbol one each) and counts the kinds of edit.
Score ScoreSymbols(const std::string& sent, const std::string& received);

}  // namespace quality
}  // namespace dtmf

#endif
