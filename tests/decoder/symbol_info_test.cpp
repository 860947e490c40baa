// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// decoder/symbol_info.cpp: a fresh decision record and records merged into runs.
#include "decoder/symbol_info.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

using dtmf::cSymbolInfo;

// A field that manages its own copying, such as a std::string, stops the build here rather than
// failing a test.
static_assert(std::is_trivially_copyable<cSymbolInfo>::value, "records are copied whole");

TEST(SymbolInfoTest, FreshRecordIsAnInvalidSingleBlock)
{
    // A const object without an initializer compiles only if the type supplies its own defaults,
    // so no field can be left indeterminate.
    const cSymbolInfo r;
    EXPECT_EQ(r.m_nSymbol, 255);
    EXPECT_EQ(r.m_nBlocks, 1);
    EXPECT_EQ(r.m_nGoodBlocks, 0);
    for (float v : {r.m_fLevel, r.m_fPeak, r.m_fFreqLF, r.m_fFreqHF, r.m_fCrossImLF, r.m_fCrossReLF,
                    r.m_fCrossImHF, r.m_fCrossReHF})
        EXPECT_EQ(v, 0.0f);
}

TEST(SymbolInfoTest, MergeCountsKeepsTheLargestLevelsAndSumsTheRest)
{
    cSymbolInfo run;
    run.m_nSymbol = 5;
    run.m_nBlocks = 3;
    run.m_nGoodBlocks = 2;
    // The run has the smaller level but the larger peak, so the maximum is tested with the winner
    // on either side.
    run.m_fLevel = 0.4f;
    run.m_fPeak = 0.9f;
    // Frequencies are held as sums over the blocks: 2310 is three times 770, and 4008 three times
    // 1336.
    run.m_fFreqLF = 2310.0f;
    run.m_fFreqHF = 4008.0f;
    run.m_fCrossImLF = 0.1f;
    run.m_fCrossReLF = 0.2f;
    run.m_fCrossImHF = -0.3f;
    run.m_fCrossReHF = 0.4f;

    cSymbolInfo block;
    // m_nBlocks stays at its default of 1, which takes the run from 3 blocks to 4.
    block.m_nSymbol = 5;
    block.m_nGoodBlocks = 1;
    block.m_fLevel = 0.7f;
    block.m_fPeak = 0.5f;
    block.m_fFreqLF = 771.0f;
    block.m_fFreqHF = 1335.0f;
    block.m_fCrossImLF = 0.25f;
    block.m_fCrossReLF = -0.5f;
    block.m_fCrossImHF = 0.125f;
    block.m_fCrossReHF = 1.0f;

    run.Merge(block);
    EXPECT_EQ(run.m_nSymbol, 5);
    EXPECT_EQ(run.m_nBlocks, 4);
    EXPECT_EQ(run.m_nGoodBlocks, 3);
    EXPECT_EQ(run.m_fLevel, 0.7f);  // the larger, not the sum
    EXPECT_EQ(run.m_fPeak, 0.9f);
    // Dividing by the block count gives the mean: 3081 / 4 = 770.25.
    EXPECT_EQ(run.m_fFreqLF, 2310.0f + 771.0f);
    EXPECT_EQ(run.m_fFreqHF, 4008.0f + 1335.0f);
    // Exact comparison holds because each expected value is the same single float addition; the
    // cross terms keep their signs.
    EXPECT_EQ(run.m_fCrossImLF, 0.1f + 0.25f);
    EXPECT_EQ(run.m_fCrossReLF, 0.2f + -0.5f);
    EXPECT_EQ(run.m_fCrossImHF, -0.3f + 0.125f);
    EXPECT_EQ(run.m_fCrossReHF, 0.4f + 1.0f);
    // The block itself is left alone.
    EXPECT_EQ(block.m_nBlocks, 1);
}

TEST(SymbolInfoTest, SilentAndInvalidRunsGrowLikeAnyOther)
{
    for (int16_t code : {int16_t{254}, int16_t{255}}) {
        cSymbolInfo run, block;
        run.m_nSymbol = block.m_nSymbol = code;
        // Merging the same block twice counts it twice: 1 + 1 + 1 = 3.
        run.Merge(block);
        run.Merge(block);
        EXPECT_EQ(run.m_nSymbol, code);
        EXPECT_EQ(run.m_nBlocks, 3);
        EXPECT_EQ(run.m_nGoodBlocks, 0);
    }
}

}  // namespace
