#include "params/dtmf_parameters.h"

#include <gtest/gtest.h>

namespace {
TEST(ParametersTest, DefaultsValidate)
{
    dtmf::cDTMFparameters p;
    EXPECT_EQ(p.Validate(1), 1);
}
}  // namespace
