// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// dsp/fir_decimator.cpp: decimated convolution, phase, silent calls, limits, allocation failure.
#include "dsp/fir_decimator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/allocation.h"
#include "dsp/coefficients.h"
#include "dsp/dsp_test_util.h"

namespace {

using dtmf::cFirDecimator;
using dtmf_test::SameBits;

// 16 distinct taps: every decimated output of an impulse is identifiable.
const float kTaps[16] = {0.01f, 0.02f, 0.03f, 0.04f, 0.05f, 0.06f, 0.07f, 0.08f,
                         0.09f, 0.10f, 0.11f, 0.12f, 0.13f, 0.14f, 0.15f, 0.16f};

class FirDecimatorTest : public ::testing::Test {
protected:
    void TearDown() override { dtmf::allocation_testing::Reset(); }
};

// Feeds the stream in calls of the given lengths and collects all outputs.
std::vector<float> Decimate(cFirDecimator& d, const std::vector<float>& in, const std::vector<int>& pieces)
{
    std::vector<float> out;
    std::size_t at = 0;
    for (int piece : pieces) {
        const int16_t n = d.Processing(in.data() + at, static_cast<int16_t>(piece));
        EXPECT_GT(n, 0);
        out.insert(out.end(), d.Output(), d.Output() + n);
        at += static_cast<std::size_t>(piece);
    }
    return out;
}

TEST_F(FirDecimatorTest, ImpulseYieldsEveryFourthTap)
{
    cFirDecimator d;
    ASSERT_EQ(d.Init(16, kTaps, 4, 20), 1);
    std::vector<float> impulse(20, 0.0f);
    impulse[0] = 1.0f;
    ASSERT_EQ(d.Processing(impulse.data(), 20), 5);
    EXPECT_EQ(d.Output()[0], kTaps[0]);
    EXPECT_EQ(d.Output()[1], kTaps[4]);
    EXPECT_EQ(d.Output()[2], kTaps[8]);
    EXPECT_EQ(d.Output()[3], kTaps[12]);
    EXPECT_EQ(d.Output()[4], 0.0f);
}

TEST_F(FirDecimatorTest, FrontEndSetImpulseAndFrames)
{
    // The decoder's decimator: 64 taps, factor 4, frames of 144.
    const float* c = dtmf::DecimatorCoefficients;
    cFirDecimator d;
    ASSERT_EQ(d.Init(dtmf::kDecimatorTaps, c, 4, 144), 1);
    std::vector<float> impulse(144, 0.0f);
    impulse[0] = 1.0f;
    ASSERT_EQ(d.Processing(impulse.data(), 144), 36);
    for (int k = 0; k < 36; ++k) EXPECT_EQ(d.Output()[k], 4 * k < 64 ? c[4 * k] : 0.0f) << k;
    EXPECT_FLOAT_EQ(d.Output()[0], 2.20671463e-05f);

    // 4 + 140 inputs give the frame's 36 outputs split 1 + 35.
    const std::vector<float> in = dtmf_test::Noise(288, 9);
    cFirDecimator one, two;
    ASSERT_EQ(one.Init(dtmf::kDecimatorTaps, c, 4, 144), 1);
    ASSERT_EQ(two.Init(dtmf::kDecimatorTaps, c, 4, 144), 1);
    const std::vector<float> whole = Decimate(one, in, {144, 144});
    EXPECT_TRUE(SameBits(Decimate(two, in, {4, 140, 4, 140}), whole));
}

TEST_F(FirDecimatorTest, OutputsAreTheConvolutionAtEveryFactorthInput)
{
    const std::vector<float> in = dtmf_test::Noise(144, 1);
    cFirDecimator d;
    ASSERT_EQ(d.Init(16, kTaps, 4, 144), 1);
    ASSERT_EQ(d.Processing(in.data(), 144), 36);
    std::vector<float> got(d.Output(), d.Output() + 36), expected;
    for (std::size_t n = 0; n < 144; n += 4)
        expected.push_back(static_cast<float>(dtmf_test::ReferenceFir(kTaps, 16, in, n)));
    EXPECT_TRUE(SameBits(got, expected));
}

TEST_F(FirDecimatorTest, StreamingInPiecesEqualsOneCall)
{
    const std::vector<float> in = dtmf_test::Noise(432, 2);
    cFirDecimator one;
    ASSERT_EQ(one.Init(16, kTaps, 4, 432), 1);
    const std::vector<float> whole = Decimate(one, in, {432});
    ASSERT_EQ(whole.size(), 108u);

    // 4 + 140 splits the 36 outputs of a frame 1 + 35.
    {
        cFirDecimator d;
        ASSERT_EQ(d.Init(16, kTaps, 4, 144), 1);
        ASSERT_EQ(d.Processing(in.data(), 4), 1);
        ASSERT_EQ(d.Processing(in.data() + 4, 140), 35);
    }
    for (unsigned seed = 0; seed < 6; ++seed) {
        cFirDecimator d;
        ASSERT_EQ(d.Init(16, kTaps, 4, 432), 1);
        std::vector<int> pieces = dtmf_test::RandomPieces(432, 30, seed);
        std::vector<float> out;
        std::size_t at = 0;
        for (int piece : pieces) {
            const int16_t n = d.Processing(in.data() + at, static_cast<int16_t>(piece));
            out.insert(out.end(), d.Output(), d.Output() + n);
            at += static_cast<std::size_t>(piece);
        }
        EXPECT_TRUE(SameBits(out, whole)) << "seed " << seed;
    }
}

TEST_F(FirDecimatorTest, SilentCallsGiveTheConvolutionBitForBit)
{
    // Calls of zeros over a zero history skip the sums; histories just too
    // short for that, at every phase, must still give every output of the
    // convolution (and +0 where it is zero).
    const int taps = dtmf::kDecimatorTaps;
    const dtmf_test::CallStream s = dtmf_test::SilentEdgeCalls(taps, 4, 4);
    std::vector<float> expected;
    for (std::size_t n = 0; n < s.samples.size(); n += 4)
        expected.push_back(
            static_cast<float>(dtmf_test::ReferenceFir(dtmf::DecimatorCoefficients, taps, s.samples, n)));
    // A caller that knows its zero calls may offer them to SkipSilence,
    // which must refuse while the history is live.
    for (const bool offer : {false, true}) {
        cFirDecimator d;
        ASSERT_EQ(d.Init(static_cast<int16_t>(taps), dtmf::DecimatorCoefficients, 4, 144), 1);
        std::vector<float> got;
        std::size_t at = 0;
        int skipped = 0;
        for (int call : s.calls) {
            const float* in = s.samples.data() + at;
            int16_t n = 0;
            const bool zeros = std::all_of(in, in + call, [](float x) { return x == 0.0f; });
            if (offer && zeros && d.SkipSilence(static_cast<int16_t>(call), &n)) {
                ++skipped;
            } else {
                n = d.Processing(in, static_cast<int16_t>(call));
            }
            got.insert(got.end(), d.Output(), d.Output() + n);
            at += static_cast<std::size_t>(call);
        }
        EXPECT_TRUE(SameBits(got, expected)) << (offer ? "offered" : "scanned");
        if (offer) {
            EXPECT_GT(skipped, 0);
        }
    }
}

TEST_F(FirDecimatorTest, PhaseCarriesOverBetweenCalls)
{
    std::vector<float> in(8, 0.0f);
    in[5] = 1.0f;  // the second call's second input
    cFirDecimator d;
    ASSERT_EQ(d.Init(16, kTaps, 4, 8), 1);
    EXPECT_EQ(d.Processing(in.data(), 5), 2);  // inputs 0 and 4
    EXPECT_EQ(d.Phase(), 1);
    // Inputs 5, 6, 7 fall on phases 1, 2, 3: no output yet.
    EXPECT_EQ(d.Processing(in.data() + 5, 3), 0);
    EXPECT_EQ(d.Phase(), 0);
    // The next call's first input (stream input 8) is three after the impulse.
    const float zeros[4] = {0, 0, 0, 0};
    ASSERT_EQ(d.Processing(zeros, 4), 1);
    EXPECT_EQ(d.Output()[0], kTaps[3]);
}

TEST_F(FirDecimatorTest, CallsAtAnOddPhaseYieldFewerOutputs)
{
    std::vector<float> in(16, 0.0f);
    in[0] = 1.0f;
    cFirDecimator d;
    ASSERT_EQ(d.Init(16, kTaps, 4, 5), 1);
    ASSERT_EQ(d.Processing(in.data(), 5), 2);
    EXPECT_EQ(d.Output()[0], kTaps[0]);
    EXPECT_EQ(d.Output()[1], kTaps[4]);
    // Phases 1, 2, 3 then 0: the fourth input (stream input 8) gives the output.
    ASSERT_EQ(d.Processing(in.data() + 5, 5), 1);
    EXPECT_EQ(d.Output()[0], kTaps[8]);
}

TEST_F(FirDecimatorTest, TooLongACallIsRefusedWithoutATrace)
{
    const std::vector<float> in = dtmf_test::Noise(288, 3);
    cFirDecimator reference;
    ASSERT_EQ(reference.Init(16, kTaps, 4, 144), 1);
    const std::vector<float> whole = Decimate(reference, in, {144, 144});

    cFirDecimator d;
    ASSERT_EQ(d.Init(16, kTaps, 4, 144), 1);
    std::vector<float> out = Decimate(d, in, {144});
    const std::vector<float> before(d.Output(), d.Output() + 36);
    const std::vector<float> longer = dtmf_test::Noise(145, 4);
    EXPECT_EQ(d.Processing(longer.data(), 145), 0);
    EXPECT_EQ(d.Phase(), 0);
    EXPECT_EQ(d.WritePos(), 0);  // 144 inputs through 16 slots
    EXPECT_TRUE(SameBits(std::vector<float>(d.Output(), d.Output() + 36), before));
    const std::vector<float> rest = Decimate(d, std::vector<float>(in.begin() + 144, in.end()), {144});
    out.insert(out.end(), rest.begin(), rest.end());
    EXPECT_TRUE(SameBits(out, whole));
}

TEST_F(FirDecimatorTest, BadArgumentsAreRefused)
{
    cFirDecimator d;
    const float in[4] = {1, 2, 3, 4};
    EXPECT_EQ(d.Processing(in, 4), 0);  // before Init
    EXPECT_EQ(d.Output(), nullptr);

    EXPECT_EQ(d.Init(1, kTaps, 4, 144), 0);
    EXPECT_EQ(d.Init(16, nullptr, 4, 144), 0);
    EXPECT_EQ(d.Init(16, kTaps, 0, 144), 0);
    EXPECT_EQ(d.Init(16, kTaps, -4, 144), 0);
    EXPECT_EQ(d.Init(16, kTaps, 4, 0), 0);
    EXPECT_FALSE(d.HasDelayLine());

    ASSERT_EQ(d.Init(16, kTaps, 4, 144), 1);
    EXPECT_EQ(d.Processing(nullptr, 4), 0);
    EXPECT_EQ(d.Processing(in, 0), 0);
    EXPECT_EQ(d.Processing(in, -1), 0);
    EXPECT_EQ(d.WritePos(), 0);
    EXPECT_EQ(d.Phase(), 0);
    // A rejected Init keeps the working decimator.
    EXPECT_EQ(d.Init(16, kTaps, 0, 144), 0);
    EXPECT_EQ(d.Factor(), 4);
    EXPECT_EQ(d.MaxInput(), 144);
    EXPECT_EQ(d.Processing(in, 4), 1);
}

TEST_F(FirDecimatorTest, OutputBufferHoldsTheLongestCallAtAnyPhase)
{
    // ceil(7 / 3) = 3 outputs; run under the address sanitizer this catches
    // a buffer one short.
    cFirDecimator d;
    ASSERT_EQ(d.Init(16, kTaps, 3, 7), 1);
    const std::vector<float> in = dtmf_test::Noise(7, 5);
    EXPECT_EQ(d.Processing(in.data(), 7), 3);
    EXPECT_EQ(d.Processing(in.data(), 7), 2);  // starts at phase 1
    EXPECT_EQ(d.Processing(in.data(), 7), 2);  // starts at phase 2
    EXPECT_EQ(d.Processing(in.data(), 7), 3);
}

TEST_F(FirDecimatorTest, AllocationFailureLeavesAnEmptyDecimator)
{
    for (long failing : {1L, 2L}) {  // the delay line, then the output buffer
        cFirDecimator d;
        ASSERT_EQ(d.Init(16, kTaps, 4, 144), 1);
        dtmf::allocation_testing::FailAllocationNumber(failing);
        EXPECT_EQ(d.Init(16, kTaps, 4, 144), 0) << failing;
        dtmf::allocation_testing::Reset();
        EXPECT_FALSE(d.HasDelayLine());
        EXPECT_EQ(d.Output(), nullptr);
        EXPECT_EQ(d.Taps(), 0);
        EXPECT_EQ(d.Factor(), 0);
        EXPECT_EQ(d.MaxInput(), 0);
        EXPECT_EQ(d.Phase(), 0);
        EXPECT_EQ(d.WritePos(), 0);
        const float in[4] = {1, 2, 3, 4};
        EXPECT_EQ(d.Processing(in, 4), 0);
    }
}

}  // namespace
