// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// Scoring of a decoded symbol string against the one that was sent.
#ifndef DTMF_BENCH_QUALITY_SCORING_H
#define DTMF_BENCH_QUALITY_SCORING_H

#include <string>
#include <vector>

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

enum class Edit { kCorrect, kSubstituted, kMissed, kExtra };

// One step of an alignment: the sent symbol (0 for an extra) against the
// received one (0 for a miss) and the index of the received symbol (-1 for
// a miss).
struct AlignedSymbol {
    Edit edit = Edit::kCorrect;
    char sent = 0;
    char received = 0;
    int received_index = -1;
};

// Aligns the two strings with the fewest edits (a substitution costs one,
// a missed or an extra symbol one each), in the order of the strings.
std::vector<AlignedSymbol> AlignSymbols(const std::string& sent, const std::string& received);

// Counts the kinds of edit of that alignment.
Score ScoreSymbols(const std::string& sent, const std::string& received);

}  // namespace quality
}  // namespace dtmf

#endif
