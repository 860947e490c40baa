// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// dsp/fir_complementary.cpp: the band split and its delay, responses, streaming, bad arguments, Free.
#include "dsp/fir_complementary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/allocation.h"
#include "dsp/coefficients.h"
#include "dsp/dsp_test_util.h"

namespace {

using dtmf::cFirComplementary;
using dtmf_test::SameBits;

// A symmetric 9-tap low-pass-like table (delay 4).
const float kTaps9[9] = {-0.02f, 0.03f, 0.11f, 0.21f, 0.30f, 0.21f, 0.11f, 0.03f, -0.02f};

// Both bands are as long as the input, and entry i of each is the output for input sample i.
struct Bands {
    std::vector<float> low, high;
};

// Runs the input through the splitter in consecutive calls. The splitter's history carries on from
// whatever it was fed before, so a comparison with a fresh stream needs a fresh splitter. The
// pieces must not add up to more than the input length, and each must fit in an int16_t.
Bands Split(cFirComplementary& s, const std::vector<float>& in, const std::vector<int>& pieces)
{
    Bands b{std::vector<float>(in.size()), std::vector<float>(in.size())};
    std::size_t at = 0;
    for (int piece : pieces) {
        EXPECT_EQ(s.Processing(b.low.data() + at, b.high.data() + at, in.data() + at,
                               static_cast<int16_t>(piece)),
                  1);
        at += static_cast<std::size_t>(piece);
    }
    return b;
}

class FirComplementaryTest : public ::testing::Test {
protected:
    // The allocation hook outlives a single test, so it is cleared even when a fatal assertion
    // leaves a test early; otherwise an armed failure could hit the next one.
    void TearDown() override { dtmf::allocation_testing::Reset(); }
};

TEST_F(FirComplementaryTest, ReadPositionTrailsByTheSymmetricDelay)
{
    struct Case {
        int16_t taps;
        int16_t delayedPos;
    };
    // The position is (taps - (taps - 1) / 2) modulo taps, with the division rounded down. For 9
    // taps it is 9 - 4 = 5, four slots behind write position 0 in a ring of nine. For 2 and 1 taps
    // the delay is 0, so it wraps round to the write slot.
    const Case cases[] = {{181, 91}, {65, 33}, {9, 5}, {2, 0}, {1, 0}};
    std::vector<float> table(181, 0.0f);
    for (const Case& c : cases) {
        cFirComplementary s;
        ASSERT_EQ(s.Init(c.taps, table.data(), 36), 1);
        EXPECT_EQ(s.DelayedPos(), c.delayedPos) << c.taps;
        EXPECT_EQ(s.WritePos(), 0);
    }
}

TEST_F(FirComplementaryTest, ImpulseGivesTheTableAndItsComplement)
{
    std::vector<float> impulse(20, 0.0f);
    impulse[0] = 1.0f;
    cFirComplementary s;
    // The block length of 1 does not limit a call: the 20 samples below go through in one.
    ASSERT_EQ(s.Init(9, kTaps9, 1), 1);
    const Bands b = Split(s, impulse, {20});
    for (int i = 0; i < 20; ++i) {
        const float c = i < 9 ? kTaps9[i] : 0.0f;
        EXPECT_EQ(b.low[i], c) << i;
        // At the delay of 4 the high band holds the delayed impulse minus the tap, 1 - 0.30 =
        // 0.70; elsewhere it is the negated tap. Past the table -c is -0, which EXPECT_EQ takes as
        // equal to 0.
        EXPECT_EQ(b.high[i], i == 4 ? static_cast<float>(1.0 - static_cast<double>(c)) : -c) << i;
    }
}

TEST_F(FirComplementaryTest, MatchesTheStraightforwardSumsBitForBit)
{
    // An even length too: its delay is (N - 1) / 2 rounded down.
    const std::vector<float> table = dtmf_test::Noise(10, 11);
    for (int16_t taps : {int16_t{9}, int16_t{10}}) {
        const float* c = taps == 9 ? kTaps9 : table.data();
        const std::vector<float> in = dtmf_test::Noise(300, 12);
        cFirComplementary s;
        ASSERT_EQ(s.Init(taps, c, 36), 1);
        const Bands b = Split(s, in, {300});
        // For 10 taps this is 9 / 2 = 4, the same delay as for 9.
        const std::size_t delay = static_cast<std::size_t>((taps - 1) / 2);
        std::vector<float> low(300), high(300);
        for (std::size_t n = 0; n < 300; ++n) {
            const double y = dtmf_test::ReferenceFir(c, taps, in, n);
            const double delayed = n >= delay ? static_cast<double>(in[n - delay]) : 0.0;
            low[n] = static_cast<float>(y);
            // The subtraction uses the unrounded double sum and rounds once. Taking it from
            // low[n], which is already a float, could change the last bits and break the exact
            // comparison.
            high[n] = static_cast<float>(delayed - y);
        }
        EXPECT_TRUE(SameBits(b.low, low)) << taps;
        EXPECT_TRUE(SameBits(b.high, high)) << taps;
    }
}

TEST_F(FirComplementaryTest, StreamingInPiecesEqualsOneCall)
{
    const std::vector<float> in = dtmf_test::Noise(2000, 13);
    cFirComplementary one;
    ASSERT_EQ(one.Init(9, kTaps9, 36), 1);
    const Bands whole = Split(one, in, {2000});
    // The pieces run from 1 to 300 samples, so some calls can be shorter than the nine-slot delay
    // line and others wrap it many times; neither may show in the output.
    for (unsigned seed = 0; seed < 5; ++seed) {
        cFirComplementary s;
        ASSERT_EQ(s.Init(9, kTaps9, 36), 1);
        const Bands b = Split(s, in, dtmf_test::RandomPieces(2000, 300, seed));
        EXPECT_TRUE(SameBits(b.low, whole.low)) << seed;
        EXPECT_TRUE(SameBits(b.high, whole.high)) << seed;
    }
}

// The decoder's splitter: 181 taps, delay 90.
class DecoderSplitterTest : public FirComplementaryTest {
protected:
    // A fatal failure here makes gtest skip the test body, so the tests below can rely on m_split
    // being set up.
    void SetUp() override { ASSERT_EQ(m_split.Init(dtmf::kComplementaryTaps, m_c, 36), 1); }
    const float* m_c = dtmf::ComplementaryCoefficients;
    cFirComplementary m_split;
};

TEST_F(DecoderSplitterTest, ImpulseGivesTheTableAndItsComplement)
{
    // 181 taps give a delay of 90, and 181 - 90 = 91.
    EXPECT_EQ(m_split.DelayedPos(), 91);
    std::vector<float> impulse(200, 0.0f);
    impulse[0] = 1.0f;
    const Bands b = Split(m_split, impulse, {200});
    for (int i = 0; i < 200; ++i) {
        const float c = i < 181 ? m_c[i] : 0.0f;
        EXPECT_EQ(b.low[i], c) << i;
        EXPECT_EQ(b.high[i], i == 90 ? static_cast<float>(1.0 - static_cast<double>(c)) : -c) << i;
    }
}

TEST_F(DecoderSplitterTest, ConstantInputScalesByTheTapSum)
{
    const std::vector<float> in(400, 0.5f);
    const Bands b = Split(m_split, in, {400});
    // From here on all 181 taps see the constant input, so the start-up is over. The low band
    // settles at 0.5 * 0.998807082 = 0.4994035 and the high band keeps the remaining 0.0005965.
    for (int i = 181; i < 400; ++i) {
        EXPECT_NEAR(b.low[i], 0.5 * 0.998807082, 1e-7) << i;
        EXPECT_NEAR(b.high[i], 0.5 * (1.0 - 0.998807082), 1e-7) << i;
    }
}

TEST_F(DecoderSplitterTest, BandsAddUpToTheInputDelayedBy90)
{
    const std::vector<float> in = dtmf_test::Noise(3000, 14);
    const Bands b = Split(m_split, in, {3000});
    for (std::size_t n = 0; n < in.size(); ++n) {
        // The filter sum enters one band with a plus and the other with a minus, so it cancels and
        // leaves the delayed input. The first 90 sums must therefore be close to zero.
        const float delayed = n >= 90 ? in[n - 90] : 0.0f;
        // Each band is rounded once when stored.
        EXPECT_NEAR(b.low[n] + b.high[n], delayed, 2.5e-7) << n;
    }
}

TEST_F(DecoderSplitterTest, StreamingInPiecesEqualsOneCall)
{
    const std::vector<float> in = dtmf_test::Noise(5000, 15);
    const Bands whole = Split(m_split, in, {5000});
    // A second splitter is needed because m_split still holds the end of the first run as history.
    cFirComplementary s;
    ASSERT_EQ(s.Init(dtmf::kComplementaryTaps, m_c, 36), 1);
    const Bands b = Split(s, in, dtmf_test::RandomPieces(5000, 1500, 16));
    EXPECT_TRUE(SameBits(b.low, whole.low));
    EXPECT_TRUE(SameBits(b.high, whole.high));
}

TEST_F(FirComplementaryTest, BadArgumentsAreRefused)
{
    cFirComplementary s;
    // The value 42 marks the buffers, so any write by a refused call is seen.
    float low[4] = {42, 42, 42, 42}, high[4] = {42, 42, 42, 42};
    const float in[4] = {1, 2, 3, 4};
    EXPECT_EQ(s.Processing(low, high, in, 4), 0);  // before Init
    EXPECT_EQ(s.Init(0, kTaps9, 36), 0);
    EXPECT_EQ(s.Init(-1, kTaps9, 36), 0);
    EXPECT_EQ(s.Init(9, nullptr, 36), 0);
    EXPECT_FALSE(s.HasDelayLine());

    ASSERT_EQ(s.Init(9, kTaps9, 36), 1);
    EXPECT_EQ(s.Processing(nullptr, high, in, 4), 0);
    EXPECT_EQ(s.Processing(low, nullptr, in, 4), 0);
    EXPECT_EQ(s.Processing(low, high, nullptr, 4), 0);
    EXPECT_EQ(s.Processing(low, high, in, 0), 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(low[i], 42.0f);
        EXPECT_EQ(high[i], 42.0f);
    }
    EXPECT_EQ(s.WritePos(), 0);
    // This is the start position for 9 taps, 9 - 4, so the refused calls moved neither ring index.
    EXPECT_EQ(s.DelayedPos(), 5);
    // A rejected Init keeps the set-up.
    EXPECT_EQ(s.Init(0, kTaps9, 12), 0);
    EXPECT_EQ(s.Taps(), 9);
    // Still 36 and not the 12 of the rejected call: the arguments are checked before anything is
    // stored.
    EXPECT_EQ(s.BlockLength(), 36);
}

TEST_F(FirComplementaryTest, BlockLengthBelowOneIsStoredAsOne)
{
    for (int16_t length : {int16_t{0}, int16_t{-5}, int16_t{1}}) {
        cFirComplementary s;
        ASSERT_EQ(s.Init(9, kTaps9, length), 1);
        EXPECT_EQ(s.BlockLength(), 1) << length;
    }
}

TEST_F(FirComplementaryTest, FreeAndAllocationFailureLeaveAnEmptySplitter)
{
    cFirComplementary s;
    ASSERT_EQ(s.Init(9, kTaps9, 36), 1);
    // Makes the next allocation fail. Unlike a rejected argument, which keeps the old set-up, a
    // failed allocation leaves the splitter empty even though it was working before.
    dtmf::allocation_testing::FailAllocationNumber(1);
    EXPECT_EQ(s.Init(9, kTaps9, 36), 0);
    dtmf::allocation_testing::Reset();
    EXPECT_FALSE(s.HasDelayLine());
    EXPECT_EQ(s.Taps(), 0);
    EXPECT_EQ(s.BlockLength(), 0);
    EXPECT_EQ(s.DelayedPos(), 0);
    float low = 0, high = 0;
    const float in = 1.0f;
    EXPECT_EQ(s.Processing(&low, &high, &in, 1), 0);

    // The same object can be set up again after the failure, which also gives Free something to
    // release.
    ASSERT_EQ(s.Init(9, kTaps9, 36), 1);
    s.Free();
    EXPECT_FALSE(s.HasDelayLine());
    EXPECT_EQ(s.Taps(), 0);
    EXPECT_EQ(s.Processing(&low, &high, &in, 1), 0);
}

}  // namespace
