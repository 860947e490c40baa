// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// decoder/telephone/telephone_decoder.cpp through the exports: each channel
// with its own receiver (DTMF_OPTION_PER_CHANNEL), a key in both reported
// once, the event record's two sizes, and the tone in progress with its
// decision delays.
#include "dtmf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/module_fixture.h"
#include "support/test_signal.h"

namespace {

using dtmf_test::Interleave16;
using dtmf_test::SymbolCode;
using dtmf_test::SynthesizeDtmf;
using dtmf_test::ToneShape;

class PerChannelTest : public dtmf_test::ModuleTest {};

constexpr int kRate = 8000;
constexpr int32_t kPerChannel = DTMF_OPTION_TELEPHONE | DTMF_OPTION_PER_CHANNEL;

int32_t Create(int32_t options)
{
    cDTMFparameters p;
    DTMF_TelephoneParameters(&p);
    p.m_nSampleRate = kRate;
    return DTMF_CreateDecoder(32, options, &p);
}

DTMF_SymbolEvent EmptyEvent(int32_t size = sizeof(DTMF_SymbolEvent))
{
    DTMF_SymbolEvent e{};
    e.m_nSize = size;
    e.m_nSymbol = -7;
    e.m_fConfidence = -99.0f;
    e.m_nChannel = -7;
    return e;
}

std::vector<DTMF_SymbolEvent> PopAll(int32_t h)
{
    std::vector<DTMF_SymbolEvent> events;
    for (DTMF_SymbolEvent e = EmptyEvent(); DTMF_PopSymbolEvent(h, &e) >= 0; e = EmptyEvent()) events.push_back(e);
    return events;
}

// Both channels padded to one length with a closing silence, in chunks of
// 20 ms as a line delivers them.
void FeedPairs(int32_t h, std::vector<double> left, std::vector<double> right)
{
    const std::size_t n = std::max(left.size(), right.size()) + kRate / 5;
    left.resize(n, 0.0);
    right.resize(n, 0.0);
    const std::vector<int16_t> pairs = Interleave16(left, right);
    for (std::size_t at = 0; at < n; at += kRate / 50) {
        const std::size_t count = std::min<std::size_t>(kRate / 50, n - at);
        ASSERT_GE(DTMF_Decoder(h, pairs.data() + 2 * at, static_cast<int32_t>(count)), 0);
    }
}

std::vector<double> Scaled(std::vector<double> x, double db)
{
    const double gain = std::pow(10.0, db / 20.0);
    for (double& v : x) v *= gain;
    return x;
}

TEST_F(PerChannelTest, EachChannelsKeysAreLabelledAndTakenInTheirOrder)
{
    // Keys in turn on the two channels, each channel silent while the other
    // sounds: the difference of the channels would give them all unlabelled.
    ToneShape shape;
    shape.toneMs = 60.0;
    shape.pauseMs = 140.0;
    const std::vector<double> left = SynthesizeDtmf("159", kRate, shape);
    shape.leadMs += 100.0;
    const std::vector<double> right = SynthesizeDtmf("37#", kRate, shape);
    const int32_t h = Create(kPerChannel);
    ASSERT_GT(h, 0);
    FeedPairs(h, left, right);
    std::string symbols, channels;
    for (const DTMF_SymbolEvent& e : PopAll(h)) {
        symbols += dtmf_test::SymbolChar(e.m_nSymbol);
        channels += e.m_nChannel == DTMF_CHANNEL_LEFT ? 'L' : e.m_nChannel == DTMF_CHANNEL_RIGHT ? 'R' : '?';
        EXPECT_GE(e.m_fConfidence, 0.0f);
    }
    EXPECT_EQ(symbols, "13579#");
    EXPECT_EQ(channels, "LRLRLR");
    DTMF_DeleteObject(h);
}

TEST_F(PerChannelTest, AKeyInBothChannelsIsReportedOnceAndOneSidedKeysStayApart)
{
    // Dual mono whose channels differ by a fraction of a dB, then a key on
    // the right alone, then one in both at very different levels.
    ToneShape shape;
    shape.toneMs = 80.0;
    shape.pauseMs = 120.0;
    const std::vector<double> keys = SynthesizeDtmf("24", kRate, shape);
    std::vector<double> left = keys;
    std::vector<double> right = Scaled(keys, -0.45);
    const std::vector<double> alone = SynthesizeDtmf("6", kRate, shape);
    left.resize(left.size() + alone.size(), 0.0);
    right.insert(right.end(), alone.begin(), alone.end());
    const std::vector<double> last = SynthesizeDtmf("8", kRate, shape);
    const std::vector<double> quiet = Scaled(last, -20.0);
    left.insert(left.end(), last.begin(), last.end());
    right.insert(right.end(), quiet.begin(), quiet.end());

    const int32_t h = Create(kPerChannel);
    ASSERT_GT(h, 0);
    FeedPairs(h, left, right);
    const std::vector<DTMF_SymbolEvent> events = PopAll(h);
    ASSERT_EQ(events.size(), 4u);
    const int32_t expectedChannels[] = {DTMF_CHANNEL_BOTH, DTMF_CHANNEL_BOTH, DTMF_CHANNEL_RIGHT, DTMF_CHANNEL_BOTH};
    const char expectedSymbols[] = "2468";
    for (std::size_t k = 0; k < events.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(events[k].m_nSymbol, SymbolCode(expectedSymbols[k]));
        EXPECT_EQ(events[k].m_nChannel, expectedChannels[k]);
        const double ms = 1000.0 * static_cast<double>(events[k].m_nEndFrame - events[k].m_nStartFrame) / kRate;
        EXPECT_NEAR(ms, shape.toneMs, 5.0);
    }
    // The louder channel's levels: the last key's left side, about 6 dB
    // below the sum's -12 dB peak per tone.
    EXPECT_NEAR(events[3].m_fLowLevel, -18.0, 1.0);
    DTMF_DeleteObject(h);
}

TEST_F(PerChannelTest, AKeyIsInBothChannelsWhenItsStartsLieWithinTwentyMs)
{
    // The same short key in both channels, the right one starting later: up
    // to 20 ms apart it is one key (a line's skew, a room's paths), further
    // apart two presses; the left one, decided first, waits while the right
    // one still sounds.
    for (const double lagMs : {0.0, 10.0, 18.0, 40.0}) {
        SCOPED_TRACE(lagMs);
        ToneShape shape;
        shape.toneMs = 35.0;
        const std::vector<double> left = SynthesizeDtmf("9", kRate, shape);
        shape.leadMs += lagMs;
        const std::vector<double> right = SynthesizeDtmf("9", kRate, shape);
        const int32_t h = Create(kPerChannel);
        ASSERT_GT(h, 0);
        FeedPairs(h, left, right);
        std::string channels;
        for (const DTMF_SymbolEvent& e : PopAll(h))
            channels += e.m_nChannel == DTMF_CHANNEL_BOTH ? 'B' : e.m_nChannel == DTMF_CHANNEL_LEFT ? 'L' : 'R';
        EXPECT_EQ(channels, lagMs <= 20.0 ? "B" : "LR");
        DTMF_DeleteObject(h);
    }
}

TEST_F(PerChannelTest, TheKeysComeInTheOrderTheyWereDecidedWhateverTheChunks)
{
    // A key held on the right while two short ones sound on the left, the
    // second ending just before the held one, then a key on the left that
    // ends just before one on the right: the short keys are decided first,
    // and no chunking changes the order.
    ToneShape shape;
    shape.toneMs = 700.0;
    std::vector<double> right = SynthesizeDtmf("0", kRate, shape);
    shape.toneMs = 60.0;
    shape.pauseMs = 340.0;
    shape.leadMs = 200.0;
    std::vector<double> left = SynthesizeDtmf("12", kRate, shape);
    left.resize(right.size(), 0.0);
    shape.leadMs = 20.0;
    const std::vector<double> leftLast = SynthesizeDtmf("3", kRate, shape);
    shape.leadMs = 30.0;
    const std::vector<double> rightLast = SynthesizeDtmf("4", kRate, shape);
    left.insert(left.end(), leftLast.begin(), leftLast.end());
    right.insert(right.end(), rightLast.begin(), rightLast.end());
    right.resize(left.size(), 0.0);
    std::vector<int16_t> pairs = Interleave16(left, right);
    pairs.resize(pairs.size() + 2 * kRate / 5, 0);
    const int32_t frames = static_cast<int32_t>(pairs.size() / 2);
    std::string expected;
    for (const int32_t chunk : {frames, 7, 160, 2049, 5000}) {
        SCOPED_TRACE(chunk);
        const int32_t h = Create(kPerChannel);
        ASSERT_GT(h, 0);
        for (int32_t at = 0; at < frames; at += chunk)
            ASSERT_GE(DTMF_Decoder(h, pairs.data() + 2 * at, std::min(chunk, frames - at)), 0);
        std::string got;
        for (const DTMF_SymbolEvent& e : PopAll(h))
            got += std::string(1, dtmf_test::SymbolChar(e.m_nSymbol)) + (e.m_nChannel == DTMF_CHANNEL_LEFT ? "L" : "R") +
                   std::to_string(e.m_nStartFrame) + " ";
        if (expected.empty()) {
            expected = got;
            EXPECT_EQ(got.substr(0, 2) + got.substr(got.find(' ') + 1, 2), "1L2L") << got;
            EXPECT_NE(got.find("0R"), std::string::npos) << got;
        }
        EXPECT_EQ(got, expected);
        DTMF_DeleteObject(h);
    }
}

TEST_F(PerChannelTest, OnlyTheTelephoneReceiverOfTwoChannelsDecodesPerChannel)
{
    EXPECT_EQ(Create(DTMF_OPTION_PER_CHANNEL), 0) << "the standard receiver decodes the difference";
    EXPECT_EQ(Create(kPerChannel | DTMF_OPTION_MONO), 0) << "mono input has one channel";
    const int32_t h = Create(kPerChannel | DTMF_OPTION_DITHER);
    EXPECT_GT(h, 0);
    DTMF_DeleteObject(h);
}

TEST_F(PerChannelTest, TheFirstVersionsRecordGetsNoFieldBeyondIt)
{
    ToneShape shape;
    const int32_t h = Create(kPerChannel);
    ASSERT_GT(h, 0);
    const std::vector<double> keys = SynthesizeDtmf("55", kRate, shape);
    FeedPairs(h, std::vector<double>(keys.size(), 0.0), keys);
    DTMF_SymbolEvent small = EmptyEvent(DTMF_SYMBOL_EVENT_SIZE_V1);
    EXPECT_EQ(DTMF_PopSymbolEvent(h, &small), 5);
    EXPECT_EQ(small.m_fConfidence, -99.0f);
    EXPECT_EQ(small.m_nChannel, -7);
    DTMF_SymbolEvent full = EmptyEvent();
    EXPECT_EQ(DTMF_PopSymbolEvent(h, &full), 5);
    EXPECT_EQ(full.m_nChannel, DTMF_CHANNEL_RIGHT);
    EXPECT_GE(full.m_fConfidence, 0.0f);
    DTMF_DeleteObject(h);
}

TEST_F(PerChannelTest, TheToneInProgressIsReportedWithinTheDecisionDelays)
{
    // A held key fed 5 ms at a time: it shows as in progress from at most
    // the decision delay after it has lasted the shortest tone, and its
    // event follows its end within the shortest pause and that delay.
    cDTMFparameters p;
    DTMF_TelephoneParameters(&p);
    for (const int32_t options : {DTMF_OPTION_TELEPHONE | DTMF_OPTION_MONO, DTMF_OPTION_TELEPHONE, kPerChannel}) {
        SCOPED_TRACE(options);
        const int32_t h = Create(options);
        ASSERT_GT(h, 0);
        ToneShape shape;
        shape.toneMs = 600.0;
        shape.leadMs = 100.0;
        std::vector<double> x = SynthesizeDtmf("7", kRate, shape);
        x.resize(x.size() + kRate / 5, 0.0);
        const bool mono = (options & DTMF_OPTION_MONO) != 0;
        const std::vector<int16_t> pairs = Interleave16(x, std::vector<double>(x.size(), 0.0));
        std::vector<int16_t> words(x.size());
        for (std::size_t i = 0; i < x.size(); ++i) words[i] = pairs[2 * i];
        DTMF_SymbolEvent e = EmptyEvent();
        EXPECT_EQ(DTMF_PeekToneInProgress(h, nullptr), -1);
        double shownMs = -1.0, eventMs = -1.0;
        const int step = kRate / 200;
        for (std::size_t at = 0; at + step <= x.size(); at += step) {
            ASSERT_GE(DTMF_Decoder(h, (mono ? words.data() + at : pairs.data() + 2 * at), step), 0);
            const double nowMs = 1000.0 * static_cast<double>(at + step) / kRate;
            e = EmptyEvent();
            const int32_t sounding = DTMF_PeekToneInProgress(h, &e);
            if (sounding >= 0) {
                EXPECT_EQ(sounding, 7);
                EXPECT_EQ(e.m_nEndFrame, static_cast<int64_t>(at + step));
                EXPECT_NEAR(1000.0 * static_cast<double>(e.m_nStartFrame) / kRate, shape.leadMs, 5.0);
                if (shownMs < 0.0) shownMs = nowMs;
            } else if (shownMs >= 0.0 && eventMs < 0.0) {
                EXPECT_GE(nowMs, shape.leadMs + shape.toneMs - 5.0) << "the key went before its tone ended";
            }
            if (eventMs < 0.0 && DTMF_GetNumberOfSymbolsInReceiveBuffer(h) > 0) eventMs = nowMs;
        }
        EXPECT_GE(shownMs, 0.0) << "never shown";
        EXPECT_LE(shownMs, shape.leadMs + p.m_nMinToneDuration + DTMF_DECISION_DELAY_MS);
        EXPECT_GE(eventMs, shape.leadMs + shape.toneMs);
        EXPECT_LE(eventMs, shape.leadMs + shape.toneMs + p.m_nMinPauseDuration + DTMF_DECISION_DELAY_MS);
        EXPECT_EQ(DTMF_PeekToneInProgress(h, &e), -1) << "after the tone";
        EXPECT_EQ(DTMF_GetNumberOfSymbolsInReceiveBuffer(h), 1) << "the tone's own event follows, once";
        DTMF_DeleteObject(h);
    }
    // The standard receiver knows its keys only when their burst is over.
    const int32_t standard = DTMF_CreateDecoder(4, 0, nullptr);
    DTMF_SymbolEvent e = EmptyEvent();
    EXPECT_EQ(DTMF_PeekToneInProgress(standard, &e), -1);
    EXPECT_EQ(e.m_nSymbol, -7);
    DTMF_DeleteObject(standard);
    EXPECT_EQ(DTMF_PeekToneInProgress(standard, &e), -1);
}

}  // namespace
