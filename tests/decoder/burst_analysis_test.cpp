// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// decoder/burst_analysis.cpp: block decisions, the nearest key and its limits, records, the full buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "decoder/dtmf_decoder.h"
#include "support/decoder_test_access.h"
#include "support/trace_capture.h"

namespace {

using Access = dtmf::cDTMFdecoderTestAccess;
using dtmf::cDTMFdecoder;
using dtmf::cSymbolInfo;

constexpr double kPi = 3.141592653589793;
constexpr int kBlock = 36;

// A decoder at the defaults (11025 Hz after decimation), or with the given
// frequency deviations.
class AnalysisTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(decoder.Init(8, 0, nullptr), 1); }

    void InitWithDeviations(float maxDeviation, float goodDeviation)
    {
        ::cDTMFparameters p;
        DTMF_DefaultParameters(&p);
        p.m_fMaxFreqDeviation = maxDeviation;
        p.m_fGoodFreqDeviation = goodDeviation;
        ASSERT_EQ(decoder.Init(8, 0, &p), 1);
    }

    // The record one block with these measurements leaves in the buffer.
    cSymbolInfo Classify(float levelLF, float freqLF, float levelHF, float freqHF)
    {
        Access::PrimaryBufferCount(decoder) = 0;
        EXPECT_EQ(decoder.AnalyseDTMFblock(levelLF, freqLF, levelHF, freqHF), 1);
        EXPECT_EQ(Access::PrimaryBufferCount(decoder), 1);
        return Access::PrimarySymbols(decoder)[0];
    }

    cDTMFdecoder decoder;
};

TEST_F(AnalysisTest, BlockDecisionFollowsTheLevelsAndTheTwist)
{
    const float twist = Access::MaxTwist(decoder);
    const struct {
        float levelLF, levelHF;
        int symbol;
    } cases[] = {
        {0.003f, 0.002f, 254},            // both weak, the stronger at most the silence level
        {0.005f, 0.1f, 255},              // the weaker below the tone level, the stronger not silent
        {0.1f, 0.005f, 255},              // the same with the bands swapped
        {0.03f, 0.1f, 255},               // 0.03 < 0.1 x 0.316: too much twist
        {0.1f * twist, 0.1f, 5},          // exactly at the twist limit: classified
        {0.1f, 0.1f, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.levelLF << " / " << c.levelHF);
        const cSymbolInfo r = Classify(c.levelLF, 770.0f, c.levelHF, 1336.0f);
        EXPECT_EQ(r.m_nSymbol, c.symbol);
        EXPECT_EQ(r.m_fLevel, c.levelLF + c.levelHF);
        EXPECT_EQ(r.m_nBlocks, 1);
        // Only a block that names a key keeps its frequencies and good flag.
        const bool key = c.symbol < 16;
        EXPECT_EQ(r.m_fFreqLF, key ? 770.0f : 0.0f);
        EXPECT_EQ(r.m_fFreqHF, key ? 1336.0f : 0.0f);
        EXPECT_EQ(r.m_nGoodBlocks, key ? 1 : 0);
        EXPECT_EQ(r.m_nMeasuredBlocks, key ? 1 : 0);
    }
}

TEST_F(AnalysisTest, NearestKeyWithTiesToTheLowerFrequency)
{
    InitWithDeviations(70.0f, 70.0f);
    const struct {
        float freqLF, freqHF;
        int symbol;
    } cases[] = {
        {941.0f, 1336.0f, 0}, {941.0f, 1209.0f, 14}, {941.0f, 1477.0f, 15}, {697.0f, 1633.0f, 10},
        {733.5f, 1209.0f, 1},   // halfway between 697 and 770 Hz: the lower row
        {770.0f, 1272.5f, 4},   // halfway between 1209 and 1336 Hz: the lower column
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.freqLF << " + " << c.freqHF);
        int16_t good = -1;
        EXPECT_EQ(decoder.FindDTMFsymbol(c.freqLF, c.freqHF, &good), c.symbol);
        EXPECT_EQ(good, 1);
    }
}

TEST_F(AnalysisTest, DeviationLimitsAreInclusiveAndTheGoodFlagIsAlwaysStored)
{
    InitWithDeviations(20.0f, 10.0f);
    const struct {
        float deviation;
        int symbol, good;
    } cases[] = {{10.0f, 5, 1}, {10.5f, 5, 0}, {20.0f, 5, 0}, {20.5f, 255, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deviation);
        for (const bool lowBand : {true, false}) {
            int16_t good = -1;
            const float lf = 770.0f + (lowBand ? c.deviation : 0.0f);
            const float hf = 1336.0f - (lowBand ? 0.0f : c.deviation);
            EXPECT_EQ(decoder.FindDTMFsymbol(lf, hf, &good), c.symbol);
            EXPECT_EQ(good, c.good);
        }
    }
    EXPECT_EQ(decoder.FindDTMFsymbol(770.0f, 1336.0f, nullptr), 5);  // the flag may be left out
}

// The burst's whole blocks, each a record in time order; bursts of fewer
// than four blocks give none, and the tail behind the last block is not
// measured.
TEST_F(AnalysisTest, EveryWholeBlockOfABurstOfFourOrMoreBecomesOneRecord)
{
    const struct {
        int samples, records;
    } cases[] = {{4 * kBlock - 1, 0}, {4 * kBlock, 4}, {4 * kBlock + 35, 4}, {12 * kBlock, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.samples);
        cDTMFdecoder d;
        ASSERT_EQ(d.Init(8, 0, nullptr), 1);
        float* burst = Access::BurstBuffer(d);
        for (int n = 0; n < c.samples; ++n)
            burst[n] = static_cast<float>(0.2 * (std::cos(2 * kPi * 770.0 * n / 11025) + std::cos(2 * kPi * 1336.0 * n / 11025)));
        Access::BurstSamples(d) = c.samples;
        d.AnalyseDTMFburst();
        ASSERT_EQ(Access::PrimaryBufferCount(d), c.records);
        for (int k = 1; k < c.records; ++k) {
            const cSymbolInfo& r = Access::PrimarySymbols(d)[k];
            EXPECT_EQ(r.m_nFirstSample, Access::PrimarySymbols(d)[k - 1].m_nFirstSample + kBlock) << k;
            EXPECT_EQ(r.m_nEndSample, r.m_nFirstSample + kBlock) << k;
        }
        // Past the splitter's and estimators' start-up the blocks name the key.
        if (c.records == 12) {
            EXPECT_EQ(Access::PrimarySymbols(d)[11].m_nSymbol, 5);
        }
    }
}

TEST_F(AnalysisTest, FullPrimaryBufferDropsTheRecordWithAReport)
{
    Access::PrimaryBufferCount(decoder) = Access::PrimaryBufferCapacity(decoder);
    const cSymbolInfo record;
    {
        dtmf_test::TraceCapture quiet;
        EXPECT_EQ(decoder.InsertSymbolInPrimaryBuffer(nullptr), 0);
        EXPECT_TRUE(quiet.Lines().empty());
    }
    dtmf_test::TraceCapture trace;
    EXPECT_EQ(decoder.InsertSymbolInPrimaryBuffer(&record), 0);
    EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"cDTMFdecoder::InsertSymbolInPrimaryBuffer Error",
                                                       " m_NSymbolPrimaryBuffer > m_NSymbolPrimaryBufferMAX"}));
    EXPECT_EQ(Access::PrimaryBufferCount(decoder), Access::PrimaryBufferCapacity(decoder));
}

}  // namespace
