#include "dsp/dither_noise.h"

#include <gtest/gtest.h>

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

}  // namespace
