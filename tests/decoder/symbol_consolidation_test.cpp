// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// decoder/symbol_consolidation.cpp: the vote, good-block share, run lengths, open run, receive buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder/dtmf_decoder.h"
#include "support/decoder_test_access.h"

namespace {

using Access = dtmf::cDTMFdecoderTestAccess;
using dtmf::cDTMFdecoder;
using dtmf::cSymbolInfo;

// A decoder at the defaults (9 to 15 blocks a tone at 44100 Hz) whose
// primary buffer is filled by hand.
class ConsolidationTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(decoder.Init(capacity, 0, nullptr), 1); }

    // Records of the given symbols; good[i] says whether block i is good
    // (all good when empty).
    void Load(const std::vector<int>& symbols, const std::vector<int>& good = {})
    {
        ASSERT_LE(symbols.size(), static_cast<std::size_t>(Access::PrimaryBufferCapacity(decoder)));
        cSymbolInfo* records = Access::PrimarySymbols(decoder);
        for (std::size_t i = 0; i < symbols.size(); ++i) {
            records[i] = cSymbolInfo();
            records[i].m_nSymbol = static_cast<int16_t>(symbols[i]);
            const bool isTone = symbols[i] < 16;
            records[i].m_nGoodBlocks = isTone && (good.empty() || good[i]) ? 1 : 0;
        }
        Access::PrimaryBufferCount(decoder) = static_cast<int16_t>(symbols.size());
    }

    std::vector<int> Labels() const
    {
        std::vector<int> labels;
        for (int i = 0; i < Access::PrimaryBufferCount(decoder); ++i) labels.push_back(Access::PrimarySymbols(decoder)[i].m_nSymbol);
        return labels;
    }

    std::vector<int> Received()
    {
        std::vector<int> out;
        for (int32_t i = 0; i < decoder.GetNumberOfSymbolsInReceiveBuffer(); ++i)
            out.push_back(decoder.GetSymbolInReceiveBuffer(i));
        return out;
    }

    static std::vector<int> Repeat(int symbol, int count) { return std::vector<int>(count, symbol); }
    static std::vector<int> Join(std::vector<int> a, const std::vector<int>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    int32_t capacity = 8;
    cDTMFdecoder decoder;
};

TEST_F(ConsolidationTest, VoteRelabelsAnOutlierInsideTheStableSpan)
{
    // Span 1..11, where 5 wins with 10 of 11.
    Load({255, 5, 5, 5, 5, 8, 5, 5, 5, 5, 5, 5, 254, 254, 254});
    Access::PrimarySymbols(decoder)[5].m_fFreqLF = 852.0f;
    EXPECT_EQ(decoder.VotePrimarySymbols(), 1);
    EXPECT_EQ(Access::Relabelled(decoder), 1);
    EXPECT_EQ(Labels(), (std::vector<int>{255, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 254, 254, 254}));
    EXPECT_EQ(Access::PrimarySymbols(decoder)[5].m_fFreqLF, 852.0f);  // a relabelled block keeps its measurements
}

TEST(ConsolidationRatioTest, RelabelledRunNeedsOnlyThreeQuartersOfTheGoodShare)
{
    // Eleven 5s after the vote: 11 x 0.625 x 0.75 = 5.16 good blocks needed.
    for (int goodBlocks : {5, 6}) {
        SCOPED_TRACE(goodBlocks);
        cDTMFdecoder decoder;
        ASSERT_EQ(decoder.Init(8, 0, nullptr), 1);
        const int symbols[] = {255, 5, 5, 5, 5, 8, 5, 5, 5, 5, 5, 5, 254, 254, 254};
        cSymbolInfo* records = Access::PrimarySymbols(decoder);
        for (int i = 0; i < 15; ++i) {
            records[i].m_nSymbol = static_cast<int16_t>(symbols[i]);
            records[i].m_nGoodBlocks = (i >= 1 && i <= goodBlocks) ? 1 : 0;
        }
        Access::PrimaryBufferCount(decoder) = 15;
        decoder.ProcessPrimarySymbols();
        EXPECT_EQ(decoder.GetNumberOfSymbolsInReceiveBuffer(), goodBlocks == 6 ? 1 : 0);
    }
}

TEST_F(ConsolidationTest, UnvotedRunNeedsTheFullGoodShare)
{
    // Ten 5s, then four 254s: 10 x 0.625 = 6.25, so 7 good blocks pass and 6 do not.
    const std::vector<int> symbols = Join(Repeat(5, 10), Repeat(254, 4));
    Load(symbols, {1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    decoder.ProcessPrimarySymbols();
    EXPECT_EQ(Access::Relabelled(decoder), 0);
    EXPECT_TRUE(Received().empty());

    Load(symbols, {1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0});
    decoder.ProcessPrimarySymbols();
    EXPECT_EQ(Received(), std::vector<int>{5});
}

TEST_F(ConsolidationTest, RunLengthsOutsideTheToneLimitsAreNeverPushed)
{
    for (int length : {8, 16}) {
        SCOPED_TRACE(length);
        Load(Join(Join({254}, Repeat(3, length)), Repeat(254, 3)));
        decoder.ProcessPrimarySymbols();
        EXPECT_TRUE(Received().empty());
    }
    for (int length : {9, 15}) {
        SCOPED_TRACE(length);
        Load(Join(Join({254}, Repeat(3, length)), Repeat(254, 3)));
        decoder.ProcessPrimarySymbols();
    }
    EXPECT_EQ(Received(), (std::vector<int>{3, 3}));
}

TEST_F(ConsolidationTest, ShortStableSpanIsNotVotedAndAnOutlierSplitsTheTone)
{
    // Span of 8 (< 9 blocks): no vote; the 8 splits the tone in two short runs.
    Load({254, 5, 5, 5, 8, 5, 5, 5, 5, 254, 254});
    decoder.ProcessPrimarySymbols();
    EXPECT_EQ(Access::Relabelled(decoder), 0);
    EXPECT_EQ(Labels()[4], 8);
    EXPECT_TRUE(Received().empty());

    // A span long enough is voted on: the outlier joins the tone.
    Load({254, 5, 5, 5, 5, 5, 8, 5, 5, 5, 5, 5, 5, 254});
    decoder.ProcessPrimarySymbols();
    EXPECT_EQ(Access::Relabelled(decoder), 1);
    EXPECT_EQ(Received(), std::vector<int>{5});
}

TEST_F(ConsolidationTest, EqualCountsGoToTheLowerCode)
{
    ::cDTMFparameters p;
    DTMF_DefaultParameters(&p);
    p.m_fMajorityRatio = 0.5f;
    ASSERT_EQ(decoder.Init(8, 0, &p), 1);
    // 2 and 9 five times each: 2 wins, and the 9s after it (but the last
    // record) become 2. Had 9 won, nothing would have changed.
    Load({2, 2, 2, 2, 2, 9, 9, 9, 9, 9});
    EXPECT_EQ(decoder.VotePrimarySymbols(), 4);
    EXPECT_EQ(Labels(), (std::vector<int>{2, 2, 2, 2, 2, 2, 2, 2, 2, 9}));
    // Records before the winner's first block are never relabelled.
    Load({9, 9, 9, 9, 9, 2, 2, 2, 2, 2});
    EXPECT_EQ(decoder.VotePrimarySymbols(), 0);
}

TEST_F(ConsolidationTest, OpenRunWaitsForAnotherCodeAndAbsorbsTheNextBurst)
{
    // The burst ends on the tone: its run stays open...
    Load(Join({254}, Repeat(7, 6)));
    decoder.ProcessPrimarySymbols();
    EXPECT_TRUE(Received().empty());
    EXPECT_EQ(Access::MergedCount(decoder), 1);
    EXPECT_EQ(Access::MergedSymbol(decoder, 0).m_nBlocks, 6);
    // ...and the next burst's leading blocks of the same symbol join it.
    Load(Join(Repeat(7, 4), Repeat(254, 3)));
    decoder.ProcessPrimarySymbols();
    EXPECT_EQ(Received(), std::vector<int>{7});
}

TEST_F(ConsolidationTest, MergedListHoldsOnlyTheOpenRunAfterEachRecord)
{
    Load({254, 1, 1, 255, 2, 254, 3, 3, 255});
    decoder.ProcessPrimarySymbols();
    EXPECT_EQ(Access::MergedCount(decoder), 1);
    EXPECT_EQ(Access::MergedSymbol(decoder, 0).m_nSymbol, 255);
    EXPECT_EQ(decoder.InsertSymbolInMergedList(nullptr), 0);
    decoder.RemoveSymbolFromMergedList(5);  // outside the list: nothing
    decoder.RemoveSymbolFromMergedList(-1);
    EXPECT_EQ(Access::MergedCount(decoder), 1);
}

TEST_F(ConsolidationTest, PopReturnsOldestFirstAndMarksVacatedSlots)
{
    Access::PushSymbol(decoder, 3);
    Access::PushSymbol(decoder, 7);
    Access::PushSymbol(decoder, 1);
    int32_t remaining = -5;
    EXPECT_EQ(decoder.PopSymbolFromReceiveBuffer(&remaining), 3);
    EXPECT_EQ(remaining, 2);
    EXPECT_EQ(decoder.GetSymbolInReceiveBuffer(0), 7);
    EXPECT_EQ(decoder.GetSymbolInReceiveBuffer(1), 1);
    EXPECT_EQ(decoder.GetSymbolInReceiveBuffer(2), -1);
    EXPECT_EQ(decoder.GetSymbolInReceiveBuffer(capacity), -1);
    EXPECT_EQ(decoder.GetSymbolInReceiveBuffer(-1), -1);
    EXPECT_EQ(decoder.PopSymbolFromReceiveBuffer(nullptr), 7);
    EXPECT_EQ(decoder.PopSymbolFromReceiveBuffer(&remaining), 1);
    EXPECT_EQ(remaining, 0);
    for (int i = 0; i < 3; ++i) {
        remaining = 42;
        EXPECT_EQ(decoder.PopSymbolFromReceiveBuffer(&remaining), -1);
        EXPECT_EQ(remaining, 42);
        EXPECT_EQ(decoder.GetNumberOfSymbolsInReceiveBuffer(), 0);
    }
    Access::PushSymbol(decoder, 0);  // the digit 0 is a symbol like any other
    EXPECT_EQ(decoder.PopSymbolFromReceiveBuffer(nullptr), 0);
}

TEST(ReceiveBufferTest, CapacityOneFillsAtOnceAndDropsUntilPopped)
{
    cDTMFdecoder decoder;
    ASSERT_EQ(decoder.Init(1, 0, nullptr), 1);
    Access::PushSymbol(decoder, 4);
    EXPECT_EQ(decoder.IsReceiveBufferFull(), 1);
    Access::PushSymbol(decoder, 9);
    EXPECT_EQ(decoder.GetNumberOfSymbolsInReceiveBuffer(), 1);
    EXPECT_EQ(decoder.GetSymbolInReceiveBuffer(0), 4);
    EXPECT_EQ(decoder.PopSymbolFromReceiveBuffer(nullptr), 4);
    EXPECT_EQ(decoder.IsReceiveBufferFull(), 0);
    Access::PushSymbol(decoder, 9);
    EXPECT_EQ(decoder.GetSymbolInReceiveBuffer(0), 9);
}

}  // namespace
