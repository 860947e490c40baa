// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// decoder/dtmf_decoder.cpp: Init's derived values, failures and trace lines, the channel buffers, Free.
#include "decoder/dtmf_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/allocation.h"
#include "support/decoder_init_failures.h"
#include "support/trace_capture.h"
#include "support/decoder_test_access.h"

namespace {

using Access = dtmf::cDTMFdecoderTestAccess;
using dtmf::cDTMFdecoder;

::cDTMFparameters Defaults(int32_t rate = 44100)
{
    ::cDTMFparameters p;
    DTMF_DefaultParameters(&p);
    // The rate is set after the defaults call, which writes a rate of its own; the other fields
    // keep their defaults.
    p.m_nSampleRate = rate;
    return p;
}

// One row per input rate. decimatedRate is a quarter of rate, and minGap, maxTone and minPause
// count samples at that lower rate, not input samples.
struct DerivedValues {
    int32_t rate;
    int16_t decimatedRate;
    int32_t minToneBlocks, maxToneBlocks, burstBufferSize, minGap, maxTone, minPause;
    int16_t primaryMax;
};

TEST(DecoderInitTest, DerivedValuesForTheDefaultRecord)
{
    // Fractions are cut off, not rounded: at 11025 Hz a pause of 15 ms is 165.375 samples and
    // gives 165, and a longest tone of 62 ms is 683.55 and gives 683. At 12000 Hz the same times
    // come out whole, 180 and 744.
    const DerivedValues cases[] = {
        {44100, 11025, 9, 15, 2480, 82, 683, 165, 69},
        {48000, 12000, 10, 16, 2700, 90, 744, 180, 75},
    };
    for (const DerivedValues& c : cases) {
        SCOPED_TRACE(c.rate);
        cDTMFdecoder decoder;
        const ::cDTMFparameters p = Defaults(c.rate);
        ASSERT_EQ(decoder.Init(8, 0, &p), 1);
        EXPECT_EQ(Access::Params(decoder).m_nDecimatedSampleRate, c.decimatedRate);
        EXPECT_EQ(Access::BlockSize(decoder), 36);
        EXPECT_EQ(Access::DecimatedFrameSize(decoder), 36);
        // The levels are amplitude ratios, 10^(dB / 20): 0.01 is -40 dB, 0.0316228 is -30 dB,
        // 0.316228 is -10 dB and 0.00316228 is -50 dB.
        EXPECT_FLOAT_EQ(Access::MinToneLevel(decoder), 0.01f);
        EXPECT_NEAR(Access::MinBurstLevel(decoder), 0.0316228f, 1e-7);
        EXPECT_NEAR(Access::MaxTwist(decoder), 0.316228f, 1e-6);
        EXPECT_NEAR(Access::SilenceLevel(decoder), 0.00316228f, 1e-8);
        EXPECT_EQ(Access::MinToneBlocks(decoder), c.minToneBlocks);
        EXPECT_EQ(Access::MaxToneBlocks(decoder), c.maxToneBlocks);
        EXPECT_EQ(Access::BurstBufferSize(decoder), c.burstBufferSize);
        EXPECT_EQ(Access::MinGapSamples(decoder), c.minGap);
        EXPECT_EQ(Access::MaxToneSamples(decoder), c.maxTone);
        EXPECT_EQ(Access::MinPauseSamples(decoder), c.minPause);
        EXPECT_EQ(Access::PrimaryBufferCapacity(decoder), c.primaryMax);
        EXPECT_EQ(Access::NoiseAmplitude(decoder), 0.0f);
        EXPECT_EQ(Access::InputAuxBufferSize(decoder), 288);
        // 18432 is 128 frames of 144 samples.
        EXPECT_EQ(Access::InputFramesCapacity(decoder), 18432);
        // 840 samples are 70 ms at 12000 Hz; at 11025 Hz the same time is 771.75 samples, cut to
        // 771.
        EXPECT_EQ(Access::EnvelopeMax(decoder).HoldSamples(), c.rate == 44100 ? 771 : 840);
        EXPECT_EQ(Access::EnvelopeDiff(decoder).HoldSamples(), c.rate == 44100 ? 63 : 68);
        EXPECT_EQ(decoder.GetNumberOfSymbolsInReceiveBuffer(), 0);
        // Init was given room for 8 symbols, so the loop asks for every slot; an unfilled one
        // reads as -1.
        for (int i = 0; i < 8; ++i) EXPECT_EQ(decoder.GetSymbolInReceiveBuffer(i), -1);
    }
}

TEST(DecoderInitTest, NullRecordMeansDefaultsAndFourByteInputDoublesTheCarryOver)
{
    cDTMFdecoder defaults;
    ASSERT_EQ(defaults.Init(1, 0, nullptr), 1);
    EXPECT_EQ(Access::Params(defaults).m_nSampleRate, 44100);
    EXPECT_EQ(Access::BurstBufferSize(defaults), 2480);

    ::cDTMFparameters p = Defaults();
    p.m_nBytePerINSample = 4;
    cDTMFdecoder wide;
    ASSERT_EQ(wide.Init(1, 2, &p), 1);
    EXPECT_EQ(Access::InputAuxBufferSize(wide), 576);
    EXPECT_EQ(Access::Options(wide), 2);
}

TEST(DecoderInitTest, NoiseAmplitudeFollowsTheNoiseLevel)
{
    // Above -100 dB the expected amplitude is sqrt(12) * 10^(level / 20): -60 gives 3.4641 * 0.001
    // = 0.0034641. At -100 and below it is 0, and the -99.9 row sits just above that edge.
    const struct {
        float level;
        float amplitude;
    } cases[] = {{-100.0f, 0.0f}, {-120.0f, 0.0f}, {-60.0f, 0.0034641f}, {-99.9f, 3.4641e-05f * 1.0116f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        ::cDTMFparameters p = Defaults();
        p.m_fNoiseLevel = c.level;
        cDTMFdecoder decoder;
        ASSERT_EQ(decoder.Init(1, 2, &p), 1);
        // The tolerance is relative, one part in a thousand; the added 1e-12 is what remains when
        // the expected value is 0.
        EXPECT_NEAR(Access::NoiseAmplitude(decoder), c.amplitude, c.amplitude * 1e-3 + 1e-12);
    }
}

TEST(DecoderInitTest, DurationRulesTruncateAsDefined)
{
    ::cDTMFparameters p = Defaults(48000);
    p.m_nMinPauseDuration = 0;
    p.m_nMaxToneDuration = 50;  // a quarter of 50 ms is 12 ms: 62 ms, not 62.5
    cDTMFdecoder decoder;
    ASSERT_EQ(decoder.Init(1, 0, &p), 1);
    EXPECT_EQ(Access::MinPauseSamples(decoder), 0);
    // 12000 Hz is 12 samples per ms, so 62 * 12 = 744.
    EXPECT_EQ(Access::MaxToneSamples(decoder), 744);
    // The gap is a quarter of those samples, so 359 would show up as 89.
    EXPECT_EQ(Access::MinGapSamples(decoder), 90);  // 30 ms at 12000 Hz is 360 samples, not 359
    EXPECT_EQ(Access::EnvelopeMax(decoder).HoldSamples(), 600);  // hold of the longest tone alone
}

TEST(DecoderInitTest, InvalidRecordFailsSilentlyAndBeforeTheCapacityCheck)
{
    ::cDTMFparameters bad = Defaults();
    bad.m_nSampleRate = 22050;
    dtmf_test::TraceCapture trace;
    cDTMFdecoder a;
    // Both the capacity of 0 and the record are bad. The empty trace shows that the record is
    // judged first, since a bad capacity writes two lines.
    EXPECT_EQ(a.Init(0, 0, &bad), 0);
    EXPECT_TRUE(trace.Lines().empty());

    dtmf_test::TraceCapture trace2;
    cDTMFdecoder b;
    // A null record stands for the valid defaults, so the capacity is the only fault left.
    EXPECT_EQ(b.Init(0, 0, nullptr), 0);
    EXPECT_EQ(trace2.Lines(), (std::vector<std::string>{"cDTMFdecoder::Init Error", " NSymbolsMaxReceiveBuf < 1"}));
    EXPECT_EQ(Access::IsInitialized(b), 0);
}

// Each allocation of Init, in the order Init makes them, with the detail
// line its failure reports.
TEST(DecoderInitTest, EveryAllocationFailureIsReportedAndCleanedUp)
{
    const std::vector<std::string>& details = dtmf_test::DecoderInitAllocationDetails();
    {
        // The counter restarts just before the decoder is built. An allocation added to Init
        // without a matching detail line fails here, before the loop below relies on the length of
        // the list.
        dtmf::allocation_testing::Reset();
        cDTMFdecoder counted;
        ASSERT_EQ(counted.Init(4, 0, nullptr), 1);
        ASSERT_EQ(dtmf::allocation_testing::AllocationCount(), static_cast<long>(details.size()));
    }
    // Allocations are numbered from 1, so the failure of number n must report details[n - 1].
    for (std::size_t n = 1; n <= details.size(); ++n) {
        SCOPED_TRACE(n);
        cDTMFdecoder decoder;
        dtmf_test::TraceCapture trace;
        dtmf::allocation_testing::FailAllocationNumber(static_cast<long>(n));
        EXPECT_EQ(decoder.Init(4, 0, nullptr), 0);
        // Disarms the failure, so that no allocation after Init can be hit by it.
        dtmf::allocation_testing::Reset();
        EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"cDTMFdecoder::Init Error", details[n - 1]}));
        EXPECT_EQ(Access::IsInitialized(decoder), 0);
        // Rows after the receive buffer release everything at once; the
        // object's destructor (run here, under the sanitizers) frees the rest.
        if (n >= 4) {
            EXPECT_EQ(Access::InputFramesCapacity(decoder), 0);
        }
    }
}

TEST(DecoderInitTest, AllocateInputFramesOnlyGrowsWholeFrames)
{
    cDTMFdecoder decoder;
    ASSERT_EQ(decoder.Init(1, 0, nullptr), 1);
    // 100 is not a multiple of 144, so the request is refused whatever the second argument, and
    // the capacity stays as Init left it.
    EXPECT_EQ(decoder.AllocateInputFramesForProcessing(100, 0), 0);
    EXPECT_EQ(decoder.AllocateInputFramesForProcessing(100, 1), 0);
    EXPECT_EQ(Access::InputFramesCapacity(decoder), 18432);
    dtmf::allocation_testing::FailAllocationNumber(1);
    EXPECT_EQ(decoder.AllocateInputFramesForProcessing(288, 0), 1);  // no allocation needed
    dtmf::allocation_testing::Reset();
    EXPECT_EQ(Access::InputFramesCapacity(decoder), 18432);
    EXPECT_EQ(decoder.AllocateInputFramesForProcessing(0, 0), 1);
    // With 1 as the second argument the buffers are cut to the requested length, although the
    // larger ones would do: 18432 becomes 288.
    EXPECT_EQ(decoder.AllocateInputFramesForProcessing(288, 1), 1);
    EXPECT_EQ(Access::InputFramesCapacity(decoder), 288);

    // 28800 samples do not fit in 288, so new buffers are needed; the first allocation succeeds
    // and the second fails. The capacity must then read 0, not the old or the new length, so that
    // the next call allocates again.
    dtmf::allocation_testing::FailAllocationNumber(2);
    EXPECT_EQ(decoder.AllocateInputFramesForProcessing(144 * 200, 0), 0);
    dtmf::allocation_testing::Reset();
    EXPECT_EQ(Access::InputFramesCapacity(decoder), 0);
    EXPECT_EQ(decoder.AllocateInputFramesForProcessing(144, 0), 1);
    EXPECT_EQ(Access::InputFramesCapacity(decoder), 144);
}

TEST(DecoderInitTest, FreeReturnsToTheEmptyState)
{
    cDTMFdecoder decoder;
    // The options are 2 rather than 0, so that the 0 read after Free shows a reset.
    ASSERT_EQ(decoder.Init(3, 2, nullptr), 1);
    decoder.Free();
    EXPECT_EQ(Access::IsInitialized(decoder), 0);
    EXPECT_EQ(Access::InputFramesCapacity(decoder), 0);
    EXPECT_EQ(Access::BurstBufferSize(decoder), 0);
    EXPECT_EQ(Access::PrimaryBufferCapacity(decoder), 0);
    EXPECT_EQ(Access::Options(decoder), 0);
    EXPECT_FALSE(Access::Splitter(decoder).HasDelayLine());
    EXPECT_EQ(decoder.GetReceiveBufferSizeInSymbols(), 0);
    EXPECT_EQ(decoder.PopSymbolFromReceiveBuffer(nullptr), -1);
    decoder.Free();  // twice is harmless
}

}  // namespace
