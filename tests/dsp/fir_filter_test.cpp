// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// dsp/fir_filter.cpp: convolution, streaming, silent calls, in place, rejected calls, allocation failure.
#include "dsp/fir_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/allocation.h"
#include "dsp/coefficients.h"
#include "dsp/dsp_test_util.h"

namespace {

using dtmf::cFirFilter;
using dtmf_test::SameBits;

// Irregular taps, so that a wrong order or offset cannot pass unnoticed.
const float kTaps[7] = {0.5f, -0.25f, 0.125f, 1.0f, -0.75f, 0.0625f, 0.3f};

class FirFilterTest : public ::testing::Test {
protected:
    // Clears the allocation hook after each test, even one left early by a fatal assertion, so
    // that an armed failure cannot reach the next test.
    void TearDown() override { dtmf::allocation_testing::Reset(); }

    // Filters the whole input in a single call on a fresh filter, the baseline for the streaming,
    // in-place and restart tests. The input length must fit in an int16_t.
    static std::vector<float> FilterInOne(const float* taps, int16_t n, const std::vector<float>& in)
    {
        cFirFilter f;
        EXPECT_EQ(f.Init(n, taps), 1);
        std::vector<float> out(in.size());
        EXPECT_EQ(f.Processing(out.data(), in.data(), static_cast<int16_t>(in.size())), 1);
        return out;
    }
};

TEST_F(FirFilterTest, ImpulseReproducesTheTableThenZeros)
{
    // The input is longer than the 7 taps, so the last five outputs show that the impulse leaves
    // the history completely.
    std::vector<float> impulse(12, 0.0f);
    impulse[0] = 1.0f;
    const std::vector<float> out = FilterInOne(kTaps, 7, impulse);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(out[i], kTaps[i]) << i;
    for (int i = 7; i < 12; ++i) EXPECT_EQ(out[i], 0.0f) << i;
}

TEST_F(FirFilterTest, MatchesTheDirectConvolutionBitForBit)
{
    // Long enough for the circular delay line to wrap many times.
    const std::vector<float> in = dtmf_test::Noise(500, 1);
    const std::vector<float> out = FilterInOne(kTaps, 7, in);
    std::vector<float> expected(in.size());
    for (std::size_t n = 0; n < in.size(); ++n)
        expected[n] = static_cast<float>(dtmf_test::ReferenceFir(kTaps, 7, in, n));
    // Equality to the bit needs the block to add its products in the same order and precision as
    // ReferenceFir and to round to float once at the end.
    EXPECT_TRUE(SameBits(out, expected));
}

TEST_F(FirFilterTest, StreamingInPiecesEqualsOneCall)
{
    const std::vector<float> in = dtmf_test::Noise(144, 2);
    const std::vector<float> whole = FilterInOne(kTaps, 7, in);

    // The fixed cut adds up to 144 and starts with a single sample, so the second call finds a
    // history that is mostly still the initial zeros.
    std::vector<std::vector<int>> cuts = {{1, 50, 93}};
    for (unsigned seed = 0; seed < 5; ++seed) cuts.push_back(dtmf_test::RandomPieces(144, 20, seed));
    for (const std::vector<int>& pieces : cuts) {
        cFirFilter f;
        ASSERT_EQ(f.Init(7, kTaps), 1);
        std::vector<float> out(in.size());
        std::size_t at = 0;
        for (int piece : pieces) {
            ASSERT_EQ(f.Processing(out.data() + at, in.data() + at, static_cast<int16_t>(piece)), 1);
            at += static_cast<std::size_t>(piece);
        }
        EXPECT_TRUE(SameBits(out, whole)) << pieces.size() << " pieces";
    }
}

TEST_F(FirFilterTest, SilentCallsGiveTheConvolutionBitForBit)
{
    // Calls of zeros over a zero history skip the sums; histories just too
    // short for that must still give the convolution (and +0 where it is
    // zero), in place and not.
    const float* c = dtmf::BandpassCoefficients;
    const int taps = dtmf::kBandpassTaps;
    // With a factor of 1 this gives four rounds of three calls: 97 samples of noise, taps - 3 to
    // taps zeros, then 3 zeros. An output reads the taps - 1 samples before its own, so after taps
    // - 3 zeros the last call still reaches two samples of noise, while taps - 1 zeros are just
    // enough for silence.
    const dtmf_test::CallStream s = dtmf_test::SilentEdgeCalls(taps, 1, 6);
    std::vector<float> expected(s.samples.size());
    for (std::size_t n = 0; n < s.samples.size(); ++n)
        expected[n] = static_cast<float>(dtmf_test::ReferenceFir(c, taps, s.samples, n));
    // In place, separate, and offering the zero calls to SkipSilence, which
    // must refuse while the history is live.
    for (const int way : {0, 1, 2}) {
        // Way 0 uses separate buffers, way 1 works in place, and way 2 uses separate buffers and
        // offers the zero calls.
        const bool inPlace = way == 1;
        cFirFilter f;
        ASSERT_EQ(f.Init(static_cast<int16_t>(taps), c), 1);
        std::vector<float> out = inPlace ? s.samples : std::vector<float>(s.samples.size());
        std::size_t at = 0;
        for (int call : s.calls) {
            // In place, the input is read from the output buffer. Each call overwrites its own
            // range only, so the samples of later calls are still the original ones.
            const float* in = (inPlace ? out.data() : s.samples.data()) + at;
            // The comparison also holds for -0, so calls made of negative zeros are offered too.
            // Their outputs must still be +0, which SameBits tells apart from -0.
            const bool zeros = std::all_of(in, in + call, [](float x) { return x == 0.0f; });
            // An accepted offer stands for the whole call, so only the position moves on. After a
            // refusal the same samples go through Processing, which gives the right result only if
            // the refusal left the filter's state alone.
            if (way == 2 && zeros && f.SkipSilence(out.data() + at, static_cast<int16_t>(call))) {
                at += static_cast<std::size_t>(call);
                continue;
            }
            ASSERT_EQ(f.Processing(out.data() + at, in, static_cast<int16_t>(call)), 1);
            at += static_cast<std::size_t>(call);
        }
        EXPECT_TRUE(SameBits(out, expected)) << "way " << way;
    }
}

TEST_F(FirFilterTest, InPlaceEqualsSeparateBuffers)
{
    const std::vector<float> in = dtmf_test::Noise(100, 3);
    const std::vector<float> separate = FilterInOne(kTaps, 7, in);
    cFirFilter f;
    ASSERT_EQ(f.Init(7, kTaps), 1);
    std::vector<float> buffer = in;
    // This works only if each input sample is taken into the delay line before its output
    // overwrites it.
    ASSERT_EQ(f.Processing(buffer.data(), buffer.data(), 100), 1);
    EXPECT_TRUE(SameBits(buffer, separate));
}

TEST_F(FirFilterTest, RejectedInitChangesNothing)
{
    cFirFilter empty;
    EXPECT_EQ(empty.Init(1, kTaps), 0);
    EXPECT_EQ(empty.Init(0, kTaps), 0);
    EXPECT_EQ(empty.Init(-3, kTaps), 0);
    EXPECT_EQ(empty.Init(7, nullptr), 0);
    EXPECT_FALSE(empty.HasDelayLine());
    EXPECT_EQ(empty.Taps(), 0);

    // On a running filter a rejected Init keeps its history.
    const std::vector<float> in = dtmf_test::Noise(40, 4);
    const std::vector<float> whole = FilterInOne(kTaps, 7, in);
    cFirFilter f;
    ASSERT_EQ(f.Init(7, kTaps), 1);
    std::vector<float> out(40);
    // The rejected calls come between sample 10 and sample 11. The next outputs still need the six
    // samples before them, so a lost history or write position would show in the comparison with
    // the single call.
    ASSERT_EQ(f.Processing(out.data(), in.data(), 10), 1);
    EXPECT_EQ(f.Init(1, kTaps), 0);
    EXPECT_EQ(f.Init(7, nullptr), 0);
    EXPECT_EQ(f.Taps(), 7);
    // This compares addresses, not values: the filter hands back the caller's own table pointer.
    EXPECT_EQ(f.Coefficients(), kTaps);
    ASSERT_EQ(f.Processing(out.data() + 10, in.data() + 10, 30), 1);
    EXPECT_TRUE(SameBits(out, whole));
}

TEST_F(FirFilterTest, RejectedProcessingWritesNothingAndKeepsTheStream)
{
    const std::vector<float> in = dtmf_test::Noise(30, 5);
    const std::vector<float> whole = FilterInOne(kTaps, 7, in);

    cFirFilter f;
    ASSERT_EQ(f.Init(7, kTaps), 1);
    std::vector<float> out(30, 0.0f);
    ASSERT_EQ(f.Processing(out.data(), in.data(), 10), 1);
    std::vector<float> sentinel(30, 42.0f);
    EXPECT_EQ(f.Processing(sentinel.data(), in.data(), 0), 0);
    EXPECT_EQ(f.Processing(sentinel.data(), in.data(), -1), 0);
    EXPECT_EQ(f.Processing(nullptr, in.data(), 5), 0);
    EXPECT_EQ(f.Processing(sentinel.data(), nullptr, 5), 0);
    EXPECT_TRUE(SameBits(sentinel, std::vector<float>(30, 42.0f)));
    // Ten accepted samples in a ring of seven slots leave the write position at 10 - 7 = 3; the
    // four refused calls did not move it.
    EXPECT_EQ(f.WritePos(), 3);
    ASSERT_EQ(f.Processing(out.data() + 10, in.data() + 10, 20), 1);
    EXPECT_TRUE(SameBits(out, whole));
}

TEST_F(FirFilterTest, ProcessingBeforeInitOrAfterFreeFails)
{
    cFirFilter f;
    std::vector<float> buffer(8, 42.0f);
    const float in[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(f.Processing(buffer.data(), in, 8), 0);
    ASSERT_EQ(f.Init(7, kTaps), 1);
    // Free must bring the filter back to the state before Init, in which Processing refuses the
    // call and leaves the buffer alone.
    f.Free();
    EXPECT_EQ(f.Taps(), 0);
    EXPECT_EQ(f.WritePos(), 0);
    EXPECT_EQ(f.Coefficients(), nullptr);
    EXPECT_FALSE(f.HasDelayLine());
    EXPECT_EQ(f.Processing(buffer.data(), in, 8), 0);
    EXPECT_TRUE(SameBits(buffer, std::vector<float>(8, 42.0f)));
}

TEST_F(FirFilterTest, InitAgainClearsTheHistory)
{
    const std::vector<float> in = dtmf_test::Noise(20, 6);
    const std::vector<float> fresh = FilterInOne(kTaps, 7, in);
    cFirFilter f;
    // The first set-up has another length on purpose: 20 samples through 3 slots leave the write
    // position at 2, so the 0 expected after the second Init is a real reset. Old samples left in
    // the history would change the first six outputs of the second run.
    ASSERT_EQ(f.Init(3, kTaps), 1);
    std::vector<float> out(20);
    ASSERT_EQ(f.Processing(out.data(), in.data(), 20), 1);
    ASSERT_EQ(f.Init(7, kTaps), 1);
    EXPECT_EQ(f.WritePos(), 0);
    ASSERT_EQ(f.Processing(out.data(), in.data(), 20), 1);
    EXPECT_TRUE(SameBits(out, fresh));
}

TEST_F(FirFilterTest, AllocationFailureLeavesAnEmptyFilter)
{
    cFirFilter f;
    ASSERT_EQ(f.Init(7, kTaps), 1);
    // Fails the next allocation, the one for the delay line. The earlier set-up is not kept in
    // this case, in contrast to an Init rejected for its arguments, and the filter ends up as if
    // it had never been set up.
    dtmf::allocation_testing::FailAllocationNumber(1);
    EXPECT_EQ(f.Init(7, kTaps), 0);
    EXPECT_FALSE(f.HasDelayLine());
    EXPECT_EQ(f.Taps(), 0);
    EXPECT_EQ(f.Coefficients(), nullptr);
    EXPECT_EQ(f.WritePos(), 0);
    float x = 1.0f, y = 42.0f;
    // Processing must notice the missing delay line and return before it writes, so y keeps its
    // marker value.
    EXPECT_EQ(f.Processing(&y, &x, 1), 0);
    EXPECT_EQ(y, 42.0f);
}

}  // namespace
