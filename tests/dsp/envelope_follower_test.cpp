// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// dsp/envelope_follower.cpp: attack, hold, release and follow, the decoder's settings, rejected Init.
#include "dsp/envelope_follower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using dtmf::cEnvelopeFollower;

// At 1000 Hz one sample is one millisecond; a time constant of 1/ln 2
// samples gives k = 0.5.
constexpr float kRate = 1000.0f;
// With the coefficient equal to 1 - exp(-1 / n) for a time constant of n samples, n = 1 / ln 2 =
// 1.4427 gives 1 - exp(-ln 2) = 0.5, so each release step halves the distance to the input and the
// expected values can be worked out by hand.
const float kHalfTimeConstantMs = static_cast<float>(1.0 / std::log(2.0));

// The checks are EXPECT and not ASSERT because a fatal assertion can only be used in a function
// that returns void.
cEnvelopeFollower HoldThreeReleaseFour()
{
    cEnvelopeFollower f;
    EXPECT_EQ(f.Init(kRate, 3.0f, kHalfTimeConstantMs, 4.0f), 1);
    EXPECT_EQ(f.HoldSamples(), 3);
    EXPECT_EQ(f.ReleaseSamples(), 4);
    EXPECT_NEAR(f.Coefficient(), 0.5f, 1e-7);
    return f;
}

// The follower is taken by reference and keeps its state, so a test can feed it in several steps
// and read the counters afterwards.
std::vector<float> Feed(cEnvelopeFollower& f, const std::vector<float>& input)
{
    std::vector<float> values;
    for (float x : input) {
        f.Update(x);
        values.push_back(f.Value());
    }
    return values;
}

void ExpectEnvelope(const std::vector<float>& got, const std::vector<float>& expected)
{
    // The size check must be fatal, since the loop indexes both vectors by the size of the first.
    // It leaves this helper only; the calling test goes on.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-6) << "sample " << i;
}

TEST(EnvelopeFollowerTest, HoldThenReleaseThenFollow)
{
    cEnvelopeFollower f = HoldThreeReleaseFour();
    EXPECT_EQ(f.Value(), 0.0f);
    EXPECT_EQ(f.HoldCounter(), 3);
    EXPECT_EQ(f.ReleaseCounter(), 4);
    // Sample 0 is the attack, samples 1 to 3 use up the hold, and samples 4 to 6 halve the
    // envelope to 0.5, 0.25 and 0.125. A fourth halving would give 0.0625, but the last release
    // step takes the input itself, hence 0.
    const std::vector<float> got = Feed(f, {1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    ExpectEnvelope(got, {1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.25f, 0.125f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(got[7], 0.0f);  // the last release step lands exactly on the input
    EXPECT_EQ(f.ReleaseCounter(), 0);
}

TEST(EnvelopeFollowerTest, AfterTheReleaseItFollowsTheMagnitude)
{
    cEnvelopeFollower f = HoldThreeReleaseFour();
    // Peak, three hold samples, four release samples ending on the input.
    Feed(f, {0.9f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f});
    // The release runs 0.9, 0.5, 0.3, 0.2, and a plain fourth step would give 0.15. Reading 0.1
    // shows that the last step landed on the input.
    EXPECT_NEAR(f.Value(), 0.1f, 1e-7);
    // A falling input is now followed sample by sample, sign dropped.
    ExpectEnvelope(Feed(f, {0.05f, 0.02f, -0.01f}), {0.05f, 0.02f, 0.01f});
}

TEST(EnvelopeFollowerTest, PeakDuringReleaseRestartsTheHold)
{
    cEnvelopeFollower f = HoldThreeReleaseFour();
    // The second peak comes after two of the four release steps, so it must reload both counters.
    // If the release counter kept its remaining 2, the envelope would reach the input at sample 11
    // instead of reading 0.25 there.
    const std::vector<float> got = Feed(f, {1.0f, 0, 0, 0, 0, 0, 1.0f, 0, 0, 0, 0, 0, 0, 0});
    ExpectEnvelope(got, {1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.25f,  // into the release
                         1.0f, 1.0f, 1.0f, 1.0f,               // new peak, full hold
                         0.5f, 0.25f, 0.125f, 0.0f});          // a full release again
}

TEST(EnvelopeFollowerTest, NegativeInputCountsByItsMagnitude)
{
    cEnvelopeFollower f = HoldThreeReleaseFour();
    f.Update(-0.8f);
    EXPECT_EQ(f.Value(), 0.8f);
}

TEST(EnvelopeFollowerTest, InputEqualToTheEnvelopeIsAnAttack)
{
    cEnvelopeFollower f = HoldThreeReleaseFour();
    Feed(f, {0.6f, 0.0f, 0.0f});
    // The peak loaded the counter with 3 and the two zeros took it down to 1. An equal input has
    // to reload it; a strict comparison would count it as one more held sample.
    EXPECT_EQ(f.HoldCounter(), 1);
    f.Update(0.6f);
    EXPECT_EQ(f.Value(), 0.6f);
    EXPECT_EQ(f.HoldCounter(), 3);
}

TEST(EnvelopeFollowerTest, ZeroTimeConstantOrReleaseDropsStraightToTheInput)
{
    // Both variants must give the same output by different routes. With a coefficient of 1 each
    // release step covers the whole distance to the input; with no release samples the follower
    // goes straight from hold to follow.
    for (int variant = 0; variant < 2; ++variant) {
        cEnvelopeFollower f;
        if (variant == 0) {
            ASSERT_EQ(f.Init(kRate, 2.0f, 0.0f, 4.0f), 1);
            EXPECT_EQ(f.Coefficient(), 1.0f);
        } else {
            ASSERT_EQ(f.Init(kRate, 2.0f, kHalfTimeConstantMs, 0.0f), 1);
            EXPECT_EQ(f.ReleaseSamples(), 0);
        }
        ExpectEnvelope(Feed(f, {1.0f, 0.3f, 0.3f, 0.3f, 0.2f}), {1.0f, 1.0f, 1.0f, 0.3f, 0.2f});
    }
}

TEST(EnvelopeFollowerTest, DecoderSettings)
{
    struct Case {
        float rate, holdMs, releaseMs;
        int32_t hold, release;
        float k;
    };
    // At 11025 Hz this is 31.636 samples, and 1 - exp(-1 / 31.636) = 0.0311156, the coefficient
    // expected below.
    const float timeConstantMs = 2.8694406f;
    const float diffMs = 5.7388811f;
    // The lengths are cut down to whole samples, not rounded: 11025 * 0.070 = 771.75 gives 771,
    // and 12000 * 0.0057388811 = 68.87 gives 68.
    const Case cases[] = {
        {11025.0f, 70.0f, 1000.0f, 771, 11025, 0.0311156f},
        {12000.0f, 70.0f, 1000.0f, 840, 12000, 0.0286240f},
        {11025.0f, diffMs, diffMs, 63, 63, 0.0311156f},
        {12000.0f, diffMs, diffMs, 68, 68, 0.0286240f},
    };
    for (const Case& c : cases) {
        cEnvelopeFollower f;
        ASSERT_EQ(f.Init(c.rate, c.holdMs, timeConstantMs, c.releaseMs), 1);
        EXPECT_EQ(f.HoldSamples(), c.hold) << c.rate << " " << c.holdMs;
        EXPECT_EQ(f.ReleaseSamples(), c.release) << c.rate << " " << c.releaseMs;
        EXPECT_NEAR(f.Coefficient(), c.k, 1e-7) << c.rate;
        EXPECT_EQ(f.HoldCounter(), c.hold);
        EXPECT_EQ(f.ReleaseCounter(), c.release);
        EXPECT_EQ(f.Value(), 0.0f);
    }
}

TEST(EnvelopeFollowerTest, RejectedInitChangesNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Args {
        float rate, hold, timeConstant, release;
    };
    // Negative arguments; not-a-number; and lengths that do not fit a
    // 32-bit counter, which would otherwise be converted out of range.
    const Args bad[] = {{-1.0f, 3, 1, 4},  {kRate, -3, 1, 4}, {kRate, 3, -1, 4},  {kRate, 3, 1, -4},
                        {nan, 3, 1, 4},    {kRate, nan, 1, 4}, {kRate, 3, nan, 4}, {kRate, 3, 1, nan},
                        {kRate, inf, 1, 4}, {inf, 3, 1, 4},    {kRate, 3e9f, 1, 4}, {kRate, 3, 1, 3e9f}};
    cEnvelopeFollower f = HoldThreeReleaseFour();
    // This leaves the follower in mid-hold, with value 1 and hold counter 2. Both differ from what
    // a fresh Init sets, so a rejected Init that reset anything would show.
    Feed(f, {1.0f, 0.0f});
    for (const Args& a : bad) {
        EXPECT_EQ(f.Init(a.rate, a.hold, a.timeConstant, a.release), 0)
            << a.rate << " " << a.hold << " " << a.timeConstant << " " << a.release;
        EXPECT_EQ(f.Value(), 1.0f);
        EXPECT_EQ(f.HoldSamples(), 3);
        EXPECT_EQ(f.ReleaseSamples(), 4);
        EXPECT_EQ(f.HoldCounter(), 2);
        EXPECT_EQ(f.ReleaseCounter(), 4);
        EXPECT_NEAR(f.Coefficient(), 0.5f, 1e-7);
    }
    // Zero is accepted everywhere.
    EXPECT_EQ(f.Init(0.0f, 0.0f, 0.0f, 0.0f), 1);
    // The envelope was still 1 before this call, so an accepted Init also clears the running
    // value.
    EXPECT_EQ(f.Value(), 0.0f);
}

}  // namespace
