// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// interface/module_state.cpp: attach and detach counting, the version identifier, the teardown.
// The module's lifecycle as the loader drives it: attach and detach
// counting, the version identifier, the teardown of objects left behind.
#include "interface/module_state.h"

#include <gtest/gtest.h>

#include "dtmf.h"
#include "support/module_fixture.h"

namespace {

const int32_t kCodes[] = {1, 2, 3};

int32_t CreateCoder() { return DTMF_CreateCoder(3, kCodes, nullptr); }

class ModuleStateTest : public dtmf_test::ModuleTest {
protected:
    dtmf::cModuleState& State() { return dtmf::Module(); }
};

TEST_F(ModuleStateTest, StartedByTheFirstAttach)
{
    EXPECT_EQ(State().m_bStarted, 1);
    EXPECT_EQ(State().m_nVersionId, 0x03090400);
    EXPECT_EQ(State().m_nProcessAttachCount, 1);
    EXPECT_EQ(DTMF_GetIDVersion(), 0x03090400);
}

// The last process detach deletes every object left, whatever the holes in
// the table, and stops the module.
TEST_F(ModuleStateTest, LastProcessDetachDeletesTheObjectsLeft)
{
    for (int i = 0; i < 20; ++i) ASSERT_EQ(CreateCoder(), i + 1);
    for (int32_t h : {2, 7, 17}) ASSERT_EQ(DTMF_DeleteObject(h), 1);
    ASSERT_EQ(dtmf::Module().m_pObjectTable->Count(), 17);

    dtmf::ModuleProcessDetach();
    EXPECT_EQ(DTMF_GetIDVersion(), 0);
    EXPECT_EQ(State().m_bStarted, 0);
    EXPECT_EQ(State().m_nProcessAttachCount, 0);
    EXPECT_EQ(dtmf::Module().m_pObjectTable->Count(), 0);
    EXPECT_EQ(dtmf::Module().m_pObjectTable->Capacity(), 32);
    EXPECT_EQ(dtmf::Module().m_pObjectTable->IsUsable(), 1);
    for (int32_t h = 1; h <= 20; ++h) EXPECT_EQ(DTMF_GetOutputBufferSize(h), -1) << h;
}

TEST_F(ModuleStateTest, OnlyTheLastOfSeveralProcessAttachesTearsDown)
{
    dtmf::ModuleProcessAttach();
    EXPECT_EQ(State().m_nProcessAttachCount, 2);
    ASSERT_EQ(CreateCoder(), 1);
    dtmf::ModuleProcessDetach();
    EXPECT_EQ(DTMF_GetIDVersion(), 0x03090400);
    EXPECT_EQ(DTMF_GetOutputBufferSize(1), 21168);
    dtmf::ModuleProcessDetach();
    EXPECT_EQ(DTMF_GetIDVersion(), 0);
    EXPECT_EQ(DTMF_GetOutputBufferSize(1), -1);
}

TEST_F(ModuleStateTest, ThreadNotificationsStartAModuleNotStarted)
{
    ASSERT_EQ(CreateCoder(), 1);
    dtmf::ModuleThreadAttach();  // already started: nothing changes
    EXPECT_EQ(State().m_nProcessAttachCount, 1);
    EXPECT_EQ(DTMF_GetOutputBufferSize(1), 21168);

    dtmf::ModuleProcessDetach();
    ASSERT_EQ(DTMF_GetIDVersion(), 0);
    dtmf::ModuleThreadAttach();
    EXPECT_EQ(DTMF_GetIDVersion(), 0x03090400);
    EXPECT_EQ(State().m_bStarted, 1);
    EXPECT_EQ(State().m_nProcessAttachCount, 0);
    // The table survived the teardown and serves again from handle 1.
    EXPECT_EQ(CreateCoder(), 1);
}

TEST_F(ModuleStateTest, VersionIsZeroBeforeTheFirstAttach)
{
    dtmf::ModuleProcessDetach();
    dtmf::ModuleStaticDestruct();
    dtmf::ModuleStaticConstruct();
    EXPECT_EQ(DTMF_GetIDVersion(), 0);
    EXPECT_EQ(State().m_bStarted, 0);
    // The table is built at static construction, before any attach.
    ASSERT_NE(State().m_pObjectTable, nullptr);
    EXPECT_EQ(State().m_pObjectTable->Capacity(), 16);
    EXPECT_EQ(State().m_pObjectTable->IsUsable(), 1);
    dtmf::ModuleProcessAttach();
    EXPECT_EQ(DTMF_GetIDVersion(), 0x03090400);
}

// Static destruction after the last detach: a second teardown finds
// nothing, then the table goes.
TEST_F(ModuleStateTest, StaticDestructionReleasesTheTable)
{
    ASSERT_EQ(CreateCoder(), 1);
    dtmf::ModuleProcessDetach();
    dtmf::ModuleStaticDestruct();
    EXPECT_EQ(State().m_pObjectTable, nullptr);
    EXPECT_EQ(DTMF_GetIDVersion(), 0);
    EXPECT_EQ(CreateCoder(), 0);
    EXPECT_EQ(DTMF_DeleteObject(1), 0);
    // The fixture's own teardown repeats both steps on the released module.
}

// Without a detach (a loader that only unloads), static destruction still
// deletes what is left.
TEST_F(ModuleStateTest, StaticDestructionAloneDeletesTheObjects)
{
    for (int i = 0; i < 3; ++i) ASSERT_EQ(CreateCoder(), i + 1);
    dtmf::ModuleStaticDestruct();
    EXPECT_EQ(DTMF_GetIDVersion(), 0);
    EXPECT_EQ(State().m_pObjectTable, nullptr);
}

}  // namespace
