// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// Gives each test a freshly loaded module: the table is built and the
// module attached before the test, and torn down and released after it.
#ifndef DTMF_TESTS_SUPPORT_MODULE_FIXTURE_H
#define DTMF_TESTS_SUPPORT_MODULE_FIXTURE_H

#include <gtest/gtest.h>

#include "common/allocation.h"
#include "interface/module_state.h"

namespace dtmf_test {

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dtmf::allocation_testing::Reset();
        dtmf::ModuleStaticConstruct();
        dtmf::ModuleProcessAttach();
    }
    void TearDown() override
    {
        dtmf::allocation_testing::Reset();
        dtmf::ModuleProcessDetach();
        dtmf::ModuleStaticDestruct();
    }
};

}  // namespace dtmf_test

#endif
