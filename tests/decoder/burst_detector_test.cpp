// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// decoder/burst_detector.cpp: its states, pause fold, tone and pause limits, weak bursts, the open run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "decoder/dtmf_decoder.h"
#include "support/trace_capture.h"
#include "support/decoder_test_access.h"

namespace {

using Access = dtmf::cDTMFdecoderTestAccess;
using dtmf::cDTMFdecoder;

constexpr int kRate = 11025;
constexpr int kFrame = 36;
constexpr double kPi = 3.141592653589793;

// Hand-made filtered frames at the decimated rate, fed straight to the
// detector; lengths are whole frames so that states can be read between them.
class DetectorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(decoder.Init(8, 0, nullptr), 1); }

    // A symbol's two tones (1336 and 770 Hz: "5" by default) of the given peak.
    static std::vector<float> Tone(int frames, double peak = 0.4, double low = 770.0, double high = 1336.0)
    {
        std::vector<float> s(static_cast<std::size_t>(frames) * kFrame);
        for (std::size_t n = 0; n < s.size(); ++n)
            s[n] = static_cast<float>(0.5 * peak * (std::cos(2 * kPi * low * n / kRate) + std::cos(2 * kPi * high * n / kRate)));
        return s;
    }
    static std::vector<float> Silence(int frames) { return std::vector<float>(static_cast<std::size_t>(frames) * kFrame, 0.0f); }
    template <typename... Parts>
    static std::vector<float> Cat(const Parts&... parts)
    {
        std::vector<float> all;
        (Append(all, parts), ...);
        return all;
    }
    static void Append(std::vector<float>& all, const std::vector<float>& part)
    {
        for (float v : part) all.push_back(v);
    }

    // Feeds both channels frame by frame; returns the state after each frame.
    static std::vector<int> Feed(cDTMFdecoder& d, const std::vector<float>& ch0, const std::vector<float>& ch1)
    {
        std::vector<int> states;
        for (std::size_t i = 0; i + kFrame <= ch0.size(); i += kFrame) {
            d.DetectAndAnalyseDTMFburst(ch0.data() + i, ch1.data() + i);
            states.push_back(Access::BurstState(d));
        }
        return states;
    }
    std::vector<int> Feed(const std::vector<float>& ch0, const std::vector<float>& ch1) { return Feed(decoder, ch0, ch1); }
    std::vector<int> FeedChannel0(const std::vector<float>& ch0)
    {
        return Feed(decoder, ch0, std::vector<float>(ch0.size(), 0.0f));
    }

    static std::string Received(const cDTMFdecoder& d)
    {
        std::string out;
        for (int32_t i = 0; i < d.GetNumberOfSymbolsInReceiveBuffer(); ++i)
            out += "0123456789ABCD*#"[d.GetSymbolInReceiveBuffer(i)];
        return out;
    }
    std::string Received() const { return Received(decoder); }

    cDTMFdecoder decoder;
};

TEST_F(DetectorTest, DigitalSilenceOnlyCountsPause)
{
    const std::vector<int> states = FeedChannel0(Silence(200));
    for (int s : states) EXPECT_EQ(s, 1);
    // The fold keeps the counter between 2 x gap + 1 and 3 x gap.
    EXPECT_GT(Access::PauseCounter(decoder), 2 * Access::MinGapSamples(decoder));
    EXPECT_LE(Access::PauseCounter(decoder), 3 * Access::MinGapSamples(decoder));
    EXPECT_EQ(Access::BurstSamples(decoder), 0);
}

TEST_F(DetectorTest, ToneInChannelZeroIsCollectedAnalysedAndReceived)
{
    const std::vector<int> states = FeedChannel0(Cat(Silence(4), Tone(12), Silence(30)));
    EXPECT_EQ(states[4], 2);    // the tone has started a burst
    EXPECT_EQ(states[15], 2);
    EXPECT_EQ(states[19], 3);   // trailing pause
    EXPECT_EQ(states.back(), 1);
    EXPECT_EQ(Received(), "5");
    // The pause goes on from the trailing pause.
    EXPECT_GE(Access::PauseCounter(decoder), Access::MinGapSamples(decoder));
}

TEST_F(DetectorTest, CommonModeSignalIsIgnoredHoweverLoud)
{
    const std::vector<float> tone = Cat(Silence(2), Tone(12, 0.9), Silence(30));
    for (int s : Feed(tone, tone)) EXPECT_NE(s, 2);
    EXPECT_EQ(Received(), "");
}

TEST_F(DetectorTest, ToneLongerThanTheLimitResetsAndBlocksUntilItStops)
{
    // 683 samples is the longest tone: the 684th, the last sample of the
    // tone's 19th frame, resets the detector.
    const std::vector<int> states = FeedChannel0(Cat(Silence(2), Tone(30), Silence(40)));
    EXPECT_EQ(states[2 + 17], 2);
    for (int f = 2 + 18; f < 2 + 30; ++f) EXPECT_EQ(states[f], 0);
    EXPECT_EQ(states.back(), 1);
    EXPECT_EQ(Received(), "");
}

TEST_F(DetectorTest, ToneResumingWithinTheTrailingPauseLosesBoth)
{
    // 6 frames of silence are seen as about 100 samples of trailing pause, fewer than 165.
    const std::vector<int> states = FeedChannel0(Cat(Silence(2), Tone(12), Silence(6), Tone(12), Silence(40)));
    EXPECT_EQ(states[2 + 12 + 6 + 1], 0);
    EXPECT_EQ(Received(), "");
}

TEST_F(DetectorTest, WeakBurstIsDroppedAtTheEndOfItsTrailingPause)
{
    // Peak 0.02: above the silence level, below the burst level of 0.0316.
    const std::vector<int> states = FeedChannel0(Cat(Silence(2), Tone(12, 0.02), Silence(40)));
    bool sawTone = false;
    for (int s : states) sawTone = sawTone || s == 2;
    EXPECT_TRUE(sawTone);
    EXPECT_EQ(Received(), "");
    EXPECT_EQ(Access::BurstSamples(decoder), 0);
}

TEST_F(DetectorTest, ShortGapAfterAResetNeedsAnEmptyReceiveBuffer)
{
    // A too-long tone resets the detector; 4 frames later (a pause shorter
    // than the 82-sample gap once the difference envelope has fallen) a
    // symbol starts. Only with an empty receive buffer may it start a burst.
    const std::vector<float> ch0 = Cat(Silence(2), Tone(22, 0.4, 697, 1209), Silence(4), Tone(12), Silence(40));
    const std::vector<float> ch1(ch0.size(), 0.0f);
    for (bool busy : {false, true}) {
        SCOPED_TRACE(busy);
        cDTMFdecoder d;
        ASSERT_EQ(d.Init(8, 0, nullptr), 1);
        if (busy) Access::PushSymbol(d, 9);
        Feed(d, ch0, ch1);
        EXPECT_EQ(Received(d), busy ? "9" : "5");
    }
    // A pause as long as the gap lets the symbol through even then.
    const std::vector<float> longer = Cat(Silence(2), Tone(22, 0.4, 697, 1209), Silence(8), Tone(12), Silence(40));
    Access::PushSymbol(decoder, 9);
    FeedChannel0(longer);
    EXPECT_EQ(Received(), "95");
}

TEST_F(DetectorTest, NullFrameIsReportedAndChangesNothing)
{
    FeedChannel0(Cat(Silence(2), Tone(3)));
    const int16_t state = Access::BurstState(decoder);
    const int32_t samples = Access::BurstSamples(decoder);
    const float envelope = Access::EnvelopeMax(decoder).Value();
    const std::vector<float> frame(kFrame, 0.5f);
    dtmf_test::TraceCapture trace;
    decoder.DetectAndAnalyseDTMFburst(nullptr, frame.data());
    decoder.DetectAndAnalyseDTMFburst(frame.data(), nullptr);
    EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"Error cDTMFdecoder::DetectAndAnalyseDTMFburst",
                                                       " NULL pointers to SrcCh0 or/and SrcCh1",
                                                       "Error cDTMFdecoder::DetectAndAnalyseDTMFburst",
                                                       " NULL pointers to SrcCh0 or/and SrcCh1"}));
    EXPECT_EQ(Access::BurstState(decoder), state);
    EXPECT_EQ(Access::BurstSamples(decoder), samples);
    EXPECT_EQ(Access::EnvelopeMax(decoder).Value(), envelope);
}

}  // namespace

namespace {

// A burst whose last blocks still carry its tone leaves the tone's run open;
// once the pause is longer than the longest pause no continuation can
// follow, and the run is judged instead of waiting for another burst.
TEST(OpenRunTest, PendingToneIsJudgedAfterTheLongestPause)
{
    cDTMFdecoder decoder;
    ASSERT_EQ(decoder.Init(8, 0, nullptr), 1);
    dtmf::cSymbolInfo* records = Access::PrimarySymbols(decoder);
    records[0].m_nSymbol = 254;
    for (int i = 1; i <= 10; ++i) {
        records[i].m_nSymbol = 7;
        records[i].m_nGoodBlocks = 1;
    }
    Access::PrimaryBufferCount(decoder) = 11;
    decoder.ProcessPrimarySymbols();
    ASSERT_EQ(Access::MergedCount(decoder), 1);
    ASSERT_EQ(decoder.GetNumberOfSymbolsInReceiveBuffer(), 0);

    // 50 ms at 11025 Hz is 551 samples: 15 frames are not enough, 16 are.
    const std::vector<float> silence(kFrame, 0.0f);
    for (int f = 0; f < 15; ++f) decoder.DetectAndAnalyseDTMFburst(silence.data(), silence.data());
    EXPECT_EQ(decoder.GetNumberOfSymbolsInReceiveBuffer(), 0);
    decoder.DetectAndAnalyseDTMFburst(silence.data(), silence.data());
    EXPECT_EQ(decoder.GetNumberOfSymbolsInReceiveBuffer(), 1);
    EXPECT_EQ(decoder.GetSymbolInReceiveBuffer(0), 7);
    EXPECT_EQ(Access::MergedCount(decoder), 0);
}

}  // namespace
