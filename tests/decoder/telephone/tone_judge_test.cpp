// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// decoder/telephone/tone_judge.cpp: each criterion at its edge, the verdict's reason and the confidence.
// Every criterion of the judge with a tone just inside its limit (accepted,
// with a margin of its own below that of the clean tone) and just outside
// it (refused for that reason, with a negative margin); then the criteria
// that a tone's summary gives.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "decoder/telephone/tone_judge.h"
#include "decoder/telephone/tuning.h"
#include "dtmf.h"

namespace {

using dtmf::eToneVerdict;
using dtmf::sToneCriteria;

dtmf::cTelephoneSettings Settings(int16_t maxToneMs = 0)
{
    ::cDTMFparameters p;
    DTMF_TelephoneParameters(&p);
    p.m_nMaxToneDuration = maxToneMs;
    dtmf::cTelephoneSettings s;
    EXPECT_EQ(s.FromRecord(&p), 1);
    return s;
}

// A clean 100 ms key at -20 dBFS: every criterion far from its limit.
sToneCriteria CleanKey()
{
    sToneCriteria c;
    c.durationMs = 100.0;
    c.namedWindows = 18;
    c.namedFraction = 1.0f;
    c.otherKeyFraction = 0.0f;
    c.lowLevelDb = c.highLevelDb = -20.0f;
    c.twistDb = 0.0f;
    c.commonGlidePercent = 0.0f;
    c.weakerOverRestDb = 15.0f;
    return c;
}

struct Edge {
    const char* name;
    eToneVerdict reason;
    std::function<void(sToneCriteria&)> inside, outside;
    int16_t maxToneMs;
};

// The defaults: shortest tone 28 ms, weakest tone -48 dB, twist -10 .. +12
// dB, start deviation 2 %, valid ratio 0.5, majority ratio 0.25.
const Edge kEdges[] = {
    {"shortest tone", eToneVerdict::kTooShort, [](sToneCriteria& c) { c.durationMs = 28.5; },
     [](sToneCriteria& c) { c.durationMs = 27.5; }, 0},
    {"longest tone and its window", eToneVerdict::kTooLong, [](sToneCriteria& c) { c.durationMs = 129.0; },
     [](sToneCriteria& c) { c.durationMs = 131.0; }, 100},
    {"named windows", eToneVerdict::kTooFewWindows, [](sToneCriteria& c) { c.namedWindows = 2; },
     [](sToneCriteria& c) { c.namedWindows = 1; }, 0},
    {"valid ratio", eToneVerdict::kRarelyNamed, [](sToneCriteria& c) { c.namedFraction = 0.51f; },
     [](sToneCriteria& c) { c.namedFraction = 0.49f; }, 0},
    {"majority ratio", eToneVerdict::kOtherKey, [](sToneCriteria& c) { c.otherKeyFraction = 0.24f; },
     [](sToneCriteria& c) { c.otherKeyFraction = 0.26f; }, 0},
    {"weakest tone", eToneVerdict::kWeak, [](sToneCriteria& c) { c.lowLevelDb = c.highLevelDb = -47.5f; },
     [](sToneCriteria& c) { c.lowLevelDb = c.highLevelDb = -48.5f; }, 0},
    {"high tone weaker", eToneVerdict::kTwisted, [](sToneCriteria& c) { c.twistDb = -9.5f; },
     [](sToneCriteria& c) { c.twistDb = -10.5f; }, 0},
    {"low tone weaker", eToneVerdict::kTwisted, [](sToneCriteria& c) { c.twistDb = 11.5f; },
     [](sToneCriteria& c) { c.twistDb = 12.5f; }, 0},
    {"mean frequency", eToneVerdict::kOffFrequency, [](sToneCriteria& c) { c.highOffsetPercent = -2.1f; },
     [](sToneCriteria& c) { c.highOffsetPercent = -2.2f; }, 0},
    {"common glide", eToneVerdict::kCommonGlide,
     [](sToneCriteria& c) { c.commonGlidePercent = static_cast<float>(dtmf::tuning::kMaxCommonGlidePercent) - 0.01f; },
     [](sToneCriteria& c) { c.commonGlidePercent = static_cast<float>(dtmf::tuning::kMaxCommonGlidePercent) + 0.01f; }, 0},
    {"weaker tone over the rest", eToneVerdict::kImpure,
     [](sToneCriteria& c) { c.weakerOverRestDb = dtmf::tuning::kMinWeakerOverRestDb + 0.1f; },
     [](sToneCriteria& c) { c.weakerOverRestDb = dtmf::tuning::kMinWeakerOverRestDb - 0.1f; }, 0},
    // The ratio 1 % off a key's (one tone 0.5 % up, the other 0.5 % down).
    {"weaker tone over the rest, off a key's ratio", eToneVerdict::kImpure,
     [](sToneCriteria& c) {
         c.ratioOffsetPercent = 1.0f;
         c.weakerOverRestDb = dtmf::tuning::kMinWeakerOverRestDb + dtmf::tuning::kImpurityDbPerRatioPercent + 0.1f;
     },
     [](sToneCriteria& c) {
         c.ratioOffsetPercent = 1.0f;
         c.weakerOverRestDb = dtmf::tuning::kMinWeakerOverRestDb + dtmf::tuning::kImpurityDbPerRatioPercent - 0.1f;
     },
     0},
};

TEST(ToneJudge, EachCriterionAcceptsJustInsideItsLimitAndRefusesJustOutsideForItsReason)
{
    for (const Edge& edge : kEdges) {
        SCOPED_TRACE(edge.name);
        const dtmf::cTelephoneSettings s = Settings(edge.maxToneMs);
        float clean = 0.0f, inside = 0.0f, outside = 0.0f;
        ASSERT_EQ(dtmf::JudgeTone(CleanKey(), s, &clean), eToneVerdict::kAccepted);
        sToneCriteria c = CleanKey();
        edge.inside(c);
        EXPECT_EQ(dtmf::JudgeTone(c, s, &inside), eToneVerdict::kAccepted);
        EXPECT_GE(inside, 0.0f);
        EXPECT_LT(inside, clean);  // this criterion is now the weakest
        c = CleanKey();
        edge.outside(c);
        const eToneVerdict verdict = dtmf::JudgeTone(c, s, &outside);
        EXPECT_EQ(verdict, edge.reason) << dtmf::ToneVerdictName(verdict);
        EXPECT_LT(outside, 0.0f);
    }
}

TEST(ToneJudge, ConfidenceIsTheWeakestMarginInDbAndEveryVerdictHasAName)
{
    const dtmf::cTelephoneSettings s = Settings();
    sToneCriteria c = CleanKey();
    c.lowLevelDb = c.highLevelDb = -45.0f;  // 3 dB above the weakest tone, the weakest margin
    float margin = 0.0f;
    ASSERT_EQ(dtmf::JudgeTone(c, s, &margin), eToneVerdict::kAccepted);
    EXPECT_NEAR(margin, 3.0f, 0.01f);
    for (int v = 0; v <= static_cast<int>(eToneVerdict::kEcho); ++v)
        EXPECT_NE(std::string(dtmf::ToneVerdictName(static_cast<eToneVerdict>(v))), "unknown");
}

TEST(ToneJudge, CriteriaFromASummary)
{
    const dtmf::cTelephoneSettings s = Settings();
    dtmf::sToneSummary tone;
    tone.startFrame = 8000;
    tone.insideWindows = 10;
    tone.namedWindows = 8;
    tone.otherKeyWindows = 2;
    tone.lowAmplitudeSum = 8 * 0.1;
    tone.highAmplitudeSum = 8 * 0.05;
    tone.shareSum = 8 * 0.9;
    // Both tones gliding up by 1 % over the 35 ms between the first and the
    // last named window (at 0, 5, ..., 35 ms): common glide 1 %.
    tone.firstNamedEndFrame = 8000;
    tone.lastNamedEndFrame = 8000 + 280;
    for (int k = 0; k < 8; ++k) {
        const double ms = 5.0 * k, d = 0.01 * ms / 35.0;
        tone.lowDeviationSum += d;
        tone.highDeviationSum += 2.0 * d;
        tone.timeSum += ms;
        tone.timeSquares += ms * ms;
        tone.lowDeviationTimes += d * ms;
        tone.highDeviationTimes += 2.0 * d * ms;
    }
    const sToneCriteria c = dtmf::ToneCriteria(tone, 8000 + 400, s);
    EXPECT_DOUBLE_EQ(c.durationMs, 50.0);
    EXPECT_FLOAT_EQ(c.namedFraction, 0.8f);
    EXPECT_FLOAT_EQ(c.otherKeyFraction, 0.2f);
    EXPECT_NEAR(c.twistDb, -6.02f, 0.01f);
    EXPECT_NEAR(c.lowOffsetPercent, 0.5f, 1e-4f);
    EXPECT_NEAR(c.ratioOffsetPercent, 0.5f, 1e-4f);  // the high tone's mean 1 % off
    EXPECT_NEAR(c.commonGlidePercent, 1.0f, 1e-4f);  // the smaller of 1 % and 2 %
    // The weaker tone has a fifth of the pair's 0.9: 0.18 against 0.1.
    EXPECT_NEAR(c.weakerOverRestDb, 10.0f * std::log10(0.9f / (1.0f + std::pow(10.0f, 0.602f)) / 0.1f), 0.01f);
    // Trends apart are no common glide.
    tone.highDeviationSum = -tone.highDeviationSum;
    tone.highDeviationTimes = -tone.highDeviationTimes;
    EXPECT_EQ(dtmf::ToneCriteria(tone, 8000 + 400, s).commonGlidePercent, 0.0f);
}

// Both tones gliding up by 0.5 % over 8 windows, 5 ms apart: a voice's
// glide. The same trend drawn from windows scattered by 0.2 % about it (by
// a pattern that leaves the trend as it is), as noise scatters a short
// key's windows, is what the scatter could make of a steady tone.
TEST(ToneJudge, AGlideCountsLessWhatTheWindowsScatterCouldMake)
{
    const dtmf::cTelephoneSettings s = Settings();
    const auto gliding = [](double scatter) {
        dtmf::sToneSummary tone;
        tone.insideWindows = tone.namedWindows = 8;
        tone.lowAmplitudeSum = tone.highAmplitudeSum = 8 * 0.1;
        tone.shareSum = 8 * 0.95;
        tone.firstNamedEndFrame = 8000;
        tone.lastNamedEndFrame = 8000 + 280;
        const int pattern[8] = {1, -1, -1, 1, 1, -1, -1, 1};
        for (int k = 0; k < 8; ++k) {
            const double ms = 5.0 * k, d = 0.005 * ms / 35.0 + scatter * pattern[k];
            tone.lowDeviationSum += d;
            tone.highDeviationSum += d;
            tone.lowDeviationSquares += d * d;
            tone.highDeviationSquares += d * d;
            tone.timeSum += ms;
            tone.timeSquares += ms * ms;
            tone.lowDeviationTimes += d * ms;
            tone.highDeviationTimes += d * ms;
        }
        return tone;
    };
    const sToneCriteria smooth = dtmf::ToneCriteria(gliding(0.0), 8000 + 400, s);
    EXPECT_NEAR(smooth.commonGlidePercent, 0.5f, 1e-3f);
    EXPECT_EQ(dtmf::JudgeTone(smooth, s, nullptr), eToneVerdict::kCommonGlide);
    // The trend's standard error: 35 ms x sqrt(8 x 0.2 %^2 / 6 / 1050 ms^2) = 0.25 %.
    const sToneCriteria scattered = dtmf::ToneCriteria(gliding(0.002), 8000 + 400, s);
    EXPECT_NEAR(scattered.commonGlidePercent, 0.5f - 0.249f * dtmf::tuning::kGlideScatterStandardErrors, 2e-3f);
    EXPECT_EQ(dtmf::JudgeTone(scattered, s, nullptr), eToneVerdict::kAccepted);
}

}  // namespace
