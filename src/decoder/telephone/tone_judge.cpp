// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "decoder/telephone/tone_judge.h"

#include <algorithm>
#include <cmath>

#include "common/units.h"
#include "decoder/telephone/tuning.h"

namespace dtmf {

namespace {

// Margins of positive quantities as amplitude ratios in dB, within the cap:
// a value at its limit has 0 dB, one past it less.
float Capped(double db) { return static_cast<float>(std::min<double>(db, tuning::kConfidenceCapDb)); }

// Durations, counts and fractions all go through the same 20 log10, so that their margins can be
// compared: 40 against a limit of 20 gives +6 dB, 10 gives -6 dB.
float AtLeast(double value, double limit)
{
    // A limit of 0 asks for nothing. It is tested before the value, so 0 against 0 passes, and the
    // division below never sees a zero limit.
    if (limit <= 0.0) return Capped(tuning::kConfidenceCapDb);
    if (value <= 0.0) return -static_cast<float>(tuning::kConfidenceCapDb);
    return Capped(20.0 * std::log10(value / limit));
}

float AtMost(double value, double limit)
{
    // Here the value is tested first: 0 meets even a limit of 0, as when no window named another
    // key and the majority ratio is 0.
    if (value <= 0.0) return Capped(tuning::kConfidenceCapDb);
    if (limit <= 0.0) return -static_cast<float>(tuning::kConfidenceCapDb);
    return Capped(20.0 * std::log10(limit / value));
}

}  // namespace

const char* ToneVerdictName(eToneVerdict verdict)
{
    switch (verdict) {
    case eToneVerdict::kAccepted: return "accepted";
    case eToneVerdict::kTooShort: return "too short";
    case eToneVerdict::kTooLong: return "too long";
    case eToneVerdict::kTooFewWindows: return "too few windows";
    case eToneVerdict::kRarelyNamed: return "rarely named";
    case eToneVerdict::kOtherKey: return "other key";
    case eToneVerdict::kWeak: return "weak";
    case eToneVerdict::kTwisted: return "twisted";
    case eToneVerdict::kOffFrequency: return "off frequency";
    case eToneVerdict::kCommonGlide: return "common glide";
    case eToneVerdict::kImpure: return "impure";
    case eToneVerdict::kEcho: return "echo";
    }
    // Reached only by a value outside the enumeration, since each enumerator has its case above.
    return "unknown";
}

// Works from the running sums alone, so the tracker need not keep the windows and a tone in
// progress can be judged as often as asked without changing its summary.
sToneCriteria ToneCriteria(const sToneSummary& tone, int64_t end, const cTelephoneSettings& s)
{
    sToneCriteria c;
    const double perMs = static_cast<double>(s.m_nSampleRate) / 1000.0;
    c.durationMs = static_cast<double>(end - tone.startFrame) / perMs;
    c.namedWindows = tone.namedWindows;
    c.namedFraction = tone.insideWindows > 0 ? static_cast<float>(tone.namedWindows) / static_cast<float>(tone.insideWindows) : 0.0f;
    // Windows that named no key are left out here: 8 for the key and 2 for another give 0.2,
    // however many named none.
    const int32_t named = tone.namedWindows + tone.otherKeyWindows;
    c.otherKeyFraction = named > 0 ? static_cast<float>(tone.otherKeyWindows) / static_cast<float>(named) : 0.0f;
    // What follows divides by the number of named windows; without one, the remaining criteria
    // keep their initial zeros.
    if (tone.namedWindows == 0) return c;
    const double n = static_cast<double>(tone.namedWindows);
    // The mean is taken over amplitudes and then turned into dB, so one very faint window pulls
    // the level down less than a mean of dB values would.
    c.lowLevelDb = AmplitudeToDb(tone.lowAmplitudeSum / n);
    c.highLevelDb = AmplitudeToDb(tone.highAmplitudeSum / n);
    c.twistDb = c.highLevelDb - c.lowLevelDb;
    const double low = tone.lowDeviationSum / n, high = tone.highDeviationSum / n;
    c.lowOffsetPercent = static_cast<float>(100.0 * low);
    c.highOffsetPercent = static_cast<float>(100.0 * high);
    // A recording played at the wrong speed shifts both tones alike and gives 0 here; offsets of
    // +0.5 and -0.3 percent give 0.8.
    c.ratioOffsetPercent = static_cast<float>(100.0 * std::fabs(low - high));
    // Least-squares trends of both deviations over the named windows.
    const double meanTime = tone.timeSum / n;
    // The sum of squared distances from the mean time: ends at 0, 5 and 10 ms give 125 - 3 * 25 =
    // 50. A single named window gives 0, and no trend can be drawn.
    const double spread = tone.timeSquares - n * meanTime * meanTime;
    if (spread > 0.0) {
        const double spanMs = static_cast<double>(tone.lastNamedEndFrame - tone.firstNamedEndFrame) / perMs;
        // Each trend's change over the tone, less what the windows' scatter
        // about the trend could make of a steady tone: noise moves each
        // window's measurement, and a few windows draw a trend from it.
        // One deviation's sum, sum of squares and sum of products with time.
        struct sMoments {
            double sum, squares, times;
        };
        const auto glide = [&](const sMoments& m) {
            const double mean = m.sum / n;
            // Deviations of 0, 0.001 and 0.002 at 0, 5 and 10 ms give (0.025 - 0.015) / 50 =
            // 0.0002 per ms, a change of 0.002 over the span.
            const double slope = (m.times - n * meanTime * mean) / spread;
            const double change = spanMs * slope;
            double scatter = 0.0;
            // A line through two points leaves no residual and n - 2 would be 0, so with two
            // windows the scatter stays 0 and the whole change counts.
            if (n > 2.0) {
                // The squares left over about the fitted line. Rounding can take the difference
                // slightly below 0, which the square root below must not get.
                const double residual = std::max(0.0, m.squares - n * mean * mean - slope * slope * spread);
                scatter = spanMs * std::sqrt(residual / (n - 2.0) / spread);
            }
            const double sure = std::max(0.0, std::fabs(change) - tuning::kGlideScatterStandardErrors * scatter);
            // The direction is put back because the two tones' glides are compared by sign next.
            return change < 0.0 ? -sure : sure;
        };
        const double lowGlide = glide({tone.lowDeviationSum, tone.lowDeviationSquares, tone.lowDeviationTimes});
        const double highGlide = glide({tone.highDeviationSum, tone.highDeviationSquares, tone.highDeviationTimes});
        // The product is positive only when both glides are certain and go the same way; +0.4 and
        // +1.0 percent then count as 0.4.
        if (lowGlide * highGlide > 0.0)
            c.commonGlidePercent = static_cast<float>(100.0 * std::min(std::fabs(lowGlide), std::fabs(highGlide)));
    }
    const double share = tone.shareSum / n;
    // The share is an estimate and can reach or pass 1; the floor keeps the logarithm below
    // finite.
    const double rest = std::max(1.0 - share, 1e-6);
    // The weaker tone's part of the pair's share: 1 / (1 + 10^(|twist| / 10)).
    const double weaker = share / (1.0 + std::pow(10.0, std::fabs(static_cast<double>(c.twistDb)) / 10.0));
    // A share of 0.9 with equal tones leaves 0.45 for the weaker one against a rest of 0.1: 6.5
    // dB.
    c.weakerOverRestDb = static_cast<float>(10.0 * std::log10(std::max(weaker, 1e-6) / rest));

    return c;
}

eToneVerdict JudgeTone(const sToneCriteria& c, const cTelephoneSettings& s, float* marginDb)
{
    // Taken back from whole frames, so the limit is the one cut down in the settings: 23 ms at
    // 11025 Hz is 253 frames, or 22.95 ms.
    const double minToneMs = static_cast<double>(s.m_nMinToneSamples) * 1000.0 / static_cast<double>(s.m_nSampleRate);
    // The length of one analysis window, allowed on top of the longest tone.
    const double slackMs = 1000.0 * tuning::kWindowBlocks / static_cast<double>(tuning::kBlocksPerSecond);
    const double maxToneMs = static_cast<double>(s.m_nMaxToneSamples) * 1000.0 / static_cast<double>(s.m_nSampleRate) + slackMs;
    const float weakestDb = AmplitudeToDb(s.m_fMinToneAmplitude);
    const float lowestTwistDb = AmplitudeToDb(s.m_fMinHighOverLow), highestTwistDb = AmplitudeToDb(s.m_fMaxHighOverLow);
    const double startPercent = 100.0 * static_cast<double>(s.m_fStartDeviation) + tuning::kOffsetTolerancePercent;
    // The order is that of eToneVerdict after kAccepted, as the loop turns an index into a
    // verdict; a new criterion needs the same place in both. Too many windows of another key count
    // as -1 dB, whatever the excess.
    const float margins[] = {
        AtLeast(c.durationMs, minToneMs),
        AtMost(c.durationMs, maxToneMs),
        AtLeast(c.namedWindows, tuning::kMinNamedWindows),
        AtLeast(c.namedFraction, s.m_fValidRatio),
        c.otherKeyFraction > s.m_fMajorityRatio ? -1.0f : AtMost(c.otherKeyFraction, s.m_fMajorityRatio),
        std::min(c.lowLevelDb, c.highLevelDb) - weakestDb,
        std::min(c.twistDb - lowestTwistDb, highestTwistDb - c.twistDb),
        AtMost(std::max(std::fabs(c.lowOffsetPercent), std::fabs(c.highOffsetPercent)), startPercent),
        AtMost(c.commonGlidePercent, tuning::kMaxCommonGlidePercent),
        c.weakerOverRestDb - (tuning::kMinWeakerOverRestDb + tuning::kImpurityDbPerRatioPercent * c.ratioOffsetPercent),
    };
    // This catches a missing margin but not two in the wrong order. kEcho comes after kImpure and
    // has no margin here.
    static_assert(sizeof margins / sizeof margins[0] == static_cast<int>(eToneVerdict::kImpure), "a margin per criterion");
    eToneVerdict verdict = eToneVerdict::kAccepted;
    // Starting at the cap also limits the level, twist and purity margins, which are plain
    // differences and do not pass through Capped.
    float weakest = static_cast<float>(tuning::kConfidenceCapDb);
    for (std::size_t k = 0; k < sizeof margins / sizeof margins[0]; ++k) {
        // A margin of exactly 0 passes. The first failure fixes both results: 3, -2, -5 gives
        // kTooLong with -2, and the later -5 changes nothing.
        if (margins[k] < 0.0f && verdict == eToneVerdict::kAccepted) {
            verdict = static_cast<eToneVerdict>(k + 1);
            weakest = margins[k];
        }
        if (verdict == eToneVerdict::kAccepted) weakest = std::min(weakest, margins[k]);
    }
    if (marginDb != nullptr) *marginDb = weakest;
    return verdict;
}

}  // namespace dtmf
