// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// dsp/dither_noise.cpp: the sequence, its step and period, scaling, reserved and concurrent runs.
#include "dsp/dither_noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using dtmf::DitherNoise;

class DitherNoiseTest : public ::testing::Test {
protected:
    // The generator is process-wide: start every test from the load state.
    void SetUp() override { dtmf::dither_testing::ResetGenerator(); }
    void TearDown() override { dtmf::dither_testing::ResetGenerator(); }
};

TEST_F(DitherNoiseTest, FirstValuesFromTheInitialState)
{
    const double expected[6] = {-0.843231201171875, -0.38330078125,   -0.038238525390625,
                                0.59381103515625,   0.311187744140625, 0.9259033203125};
    for (double e : expected) EXPECT_EQ(DitherNoise(1.0f), e);
}

TEST_F(DitherNoiseTest, GeneratorStepIsTheCongruence)
{
    uint32_t state = 22222u;
    for (int i = 0; i < 1000; ++i) {
        state = state * 196314165u + 907633515u;
        ASSERT_EQ(dtmf::NextRandom(), state) << i;
    }
}

TEST_F(DitherNoiseTest, AmplitudeScalesExactlyAndZeroStillAdvances)
{
    const double first = DitherNoise(1.0f);
    dtmf::dither_testing::ResetGenerator();
    EXPECT_EQ(DitherNoise(0.25f), first * 0.25);
    EXPECT_EQ(DitherNoise(0.0f), 0.0);
    EXPECT_EQ(DitherNoise(1.0f), -0.038238525390625);  // the third value
}

TEST_F(DitherNoiseTest, PeriodIs65536WithEveryStepOnce)
{
    std::vector<double> period(65536);
    std::vector<bool> seen(65536, false);
    double smallest = 1.0, largest = -1.0;
    for (double& v : period) {
        v = DitherNoise(1.0f);
        const int step = static_cast<int>(v * 32768.0) + 32768;
        ASSERT_FALSE(seen[static_cast<std::size_t>(step)]) << v;
        seen[static_cast<std::size_t>(step)] = true;
        smallest = std::min(smallest, v);
        largest = std::max(largest, v);
    }
    EXPECT_EQ(smallest, -1.0);
    EXPECT_EQ(largest, 32767.0 / 32768.0);
    for (std::size_t i = 0; i < period.size(); ++i) ASSERT_EQ(DitherNoise(1.0f), period[i]) << i;
}

// A reserved run is the next stretch of the one sequence, drawn in the same
// order, and the generator continues after it; an empty run moves nothing.
TEST_F(DitherNoiseTest, ReservedRunIsTheNextStretchOfTheSequence)
{
    std::vector<double> expected(700);
    for (double& v : expected) v = DitherNoise(0.5f);
    for (uint32_t length : {0u, 1u, 288u, 411u}) {
        SCOPED_TRACE(length);
        dtmf::dither_testing::ResetGenerator();
        const double first = DitherNoise(0.5f);
        dtmf::cDitherRun run = dtmf::ReserveDither(length);
        for (uint32_t i = 0; i < length; ++i) ASSERT_EQ(run.Next(0.5f), expected[1 + i]) << i;
        EXPECT_EQ(first, expected[0]);
        EXPECT_EQ(DitherNoise(0.5f), expected[1 + length]);
    }
}

// Threads reserving runs and single draws at once: together they take every
// step of the sequence exactly once, each run a contiguous piece of it.
TEST_F(DitherNoiseTest, ConcurrentRunsTileTheSequence)
{
    constexpr int kThreads = 4;
    constexpr int kRunsPerThread = 2000;
    struct Taken {
        uint32_t first;  // the state of the run's first draw
        uint32_t length;
    };
    std::vector<std::vector<Taken>> taken(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &taken] {
            for (int i = 0; i < kRunsPerThread; ++i) {
                const uint32_t length = 1u + static_cast<uint32_t>((i * 7 + t * 13) % 300);
                if (length % 5 == 0) {
                    taken[t].push_back({dtmf::NextRandom(), 1u});
                    continue;
                }
                dtmf::cDitherRun run = dtmf::ReserveDither(length);
                taken[t].push_back({run.NextState(), length});
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    uint64_t total = 0;
    for (const auto& list : taken)
        for (const Taken& run : list) total += run.length;
    std::unordered_map<uint32_t, uint64_t> position;
    uint32_t state = 22222u;
    for (uint64_t i = 0; i < total; ++i) {
        state = state * 196314165u + 907633515u;
        position[state] = i;
    }
    std::vector<std::pair<uint64_t, uint32_t>> pieces;
    for (const auto& list : taken)
        for (const Taken& run : list) {
            const auto found = position.find(run.first);
            ASSERT_NE(found, position.end());
            pieces.emplace_back(found->second, run.length);
        }
    std::sort(pieces.begin(), pieces.end());
    uint64_t next = 0;
    for (const auto& piece : pieces) {
        ASSERT_EQ(piece.first, next);
        next += piece.second;
    }
    EXPECT_EQ(next, total);
    EXPECT_EQ(dtmf::NextRandom(), state * 196314165u + 907633515u);
}

}  // namespace
