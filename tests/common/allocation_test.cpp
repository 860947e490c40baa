// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// common/allocation.h and allocation_testing.cpp: zero-filled arrays, objects, armed failures, Reset.
#include "common/allocation.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace seam = dtmf::allocation_testing;

struct Pair {
    Pair(int a, int b) : first(a), second(b) {}
    int first, second;
};

class AllocationTest : public ::testing::Test {
protected:
    void TearDown() override { seam::Reset(); }

    // Which of `requests` array requests succeed, as a string of 1s and 0s.
    static std::string Outcomes(int requests)
    {
        std::string out;
        for (int i = 0; i < requests; ++i) out += dtmf::AllocateArray<int>(4) ? '1' : '0';
        return out;
    }
};

TEST_F(AllocationTest, ArraysAreZeroFilledAndObjectsGetTheirArguments)
{
    const std::unique_ptr<double[]> values = dtmf::AllocateArray<double>(64);
    ASSERT_TRUE(values);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(values[i], 0.0) << i;
    const std::unique_ptr<Pair> pair(dtmf::AllocateObject<Pair>(3, 4));
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->first, 3);
    EXPECT_EQ(pair->second, 4);
}

TEST_F(AllocationTest, ArmedFailuresHitTheChosenRequestsAndEveryArmingRestartsTheCount)
{
    seam::FailAllocationNumber(3);
    EXPECT_EQ(Outcomes(5), "11011");
    EXPECT_EQ(seam::AllocationCount(), 5);

    seam::FailAllocationsFrom(2);
    EXPECT_EQ(seam::AllocationCount(), 0);
    EXPECT_EQ(Outcomes(4), "1000");
    EXPECT_EQ(dtmf::AllocateObject<Pair>(1, 2), nullptr);  // objects are requests too

    seam::FailAllocationNumber(1);
    EXPECT_EQ(Outcomes(2), "01");

    seam::Reset();
    EXPECT_EQ(seam::AllocationCount(), 0);
    EXPECT_EQ(Outcomes(3), "111");
    EXPECT_EQ(seam::AllocationCount(), 3);  // counted even when disarmed
}

}  // namespace
