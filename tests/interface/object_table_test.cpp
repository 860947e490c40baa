// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// interface/object_table.cpp on its own: slots, growth and release.
#include "interface/object_table.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "coder/dtmf_coder.h"
#include "common/allocation.h"

namespace {

using dtmf::cObjectTable;

dtmf::cDTMFcoder* NewCoder()
{
    auto* coder = dtmf::AllocateObject<dtmf::cDTMFcoder>();
    const int32_t codes[] = {1};
    if (coder != nullptr && coder->Create(1, codes, nullptr) != 1) {
        delete coder;
        return nullptr;
    }
    return coder;
}

TEST(ObjectTableTest, UnbuiltTableServesNothing)
{
    cObjectTable table;
    EXPECT_EQ(table.IsUsable(), 0);
    EXPECT_EQ(table.Capacity(), 0);
    EXPECT_EQ(table.Snapshot(1).m_nHandle, 0);
    EXPECT_FALSE(table.Hold(1, dtmf::kKindCoder).Object());
    EXPECT_EQ(table.Delete(1), 0);
    int object = 0;
    EXPECT_EQ(table.Register(3, &object), 0);  // unknown kind: nothing to destroy
    table.DeleteAll();
    table.Release();
}

// A slot is all zero when free, and holds index + 1 when taken; growth
// keeps the slots at the same indexes.
TEST(ObjectTableTest, SlotsAndGrowth)
{
    cObjectTable table;
    table.Build();
    ASSERT_EQ(table.IsUsable(), 1);
    ASSERT_EQ(table.Capacity(), 16);
    dtmf::cDTMFcoder* objects[33] = {};
    for (int i = 0; i < 33; ++i) {
        objects[i] = NewCoder();
        ASSERT_NE(objects[i], nullptr);
        ASSERT_EQ(table.Register(dtmf::kKindCoder, objects[i]), i + 1);
    }
    EXPECT_EQ(table.Capacity(), 48);
    EXPECT_EQ(table.Count(), 33);
    for (int i = 0; i < 33; ++i) {
        const dtmf::cObjectSlot slot = table.Snapshot(i + 1);
        EXPECT_EQ(slot.m_nHandle, i + 1);
        EXPECT_EQ(slot.m_nKind, dtmf::kKindCoder);
        EXPECT_EQ(slot.m_pObject, objects[i]);
        EXPECT_EQ(table.Hold(i + 1, dtmf::kKindCoder).Object(), objects[i]);
        EXPECT_EQ(table.Hold(i + 1, dtmf::kKindDecoder).Object(), nullptr);
    }
    for (int32_t handle : {34, 48, 49, -1, 0, INT32_MIN}) {  // 0 names nothing, though free slots hold 0
        EXPECT_EQ(table.Snapshot(handle).m_nHandle, 0) << handle;
        EXPECT_EQ(table.Hold(handle, dtmf::kKindCoder).Object(), nullptr) << handle;
        EXPECT_EQ(table.Delete(handle), 0) << handle;
    }
    EXPECT_EQ(table.Delete(20), 1);
    EXPECT_EQ(table.Delete(20), 0);
    EXPECT_EQ(table.Snapshot(20).m_nHandle, 0);
    EXPECT_EQ(table.Count(), 32);
    table.DeleteAll();
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.Capacity(), 48);
    table.Release();
    EXPECT_EQ(table.Capacity(), 0);
}

// A failed growth leaves the old slots as they were; releasing the table at
// unload destroys what they hold (the leak checker watches).
TEST(ObjectTableTest, FailedGrowthKeepsTheSlotsAndReleaseDestroysTheirObjects)
{
    cObjectTable table;
    table.Build();
    for (int i = 0; i < 16; ++i) ASSERT_EQ(table.Register(dtmf::kKindCoder, NewCoder()), i + 1);
    dtmf::cDTMFcoder* extra = NewCoder();
    ASSERT_NE(extra, nullptr);
    dtmf::allocation_testing::FailAllocationNumber(1);
    EXPECT_EQ(table.Register(dtmf::kKindCoder, extra), 0);  // and extra is destroyed
    dtmf::allocation_testing::Reset();
    EXPECT_EQ(table.IsUsable(), 0);
    EXPECT_EQ(table.Capacity(), 16);
    EXPECT_EQ(table.Count(), 16);
    EXPECT_EQ(table.Snapshot(1).m_nHandle, 0);
    EXPECT_EQ(table.Hold(1, dtmf::kKindCoder).Object(), nullptr);
    table.DeleteAll();  // skips a disabled table
    EXPECT_EQ(table.Count(), 16);
    table.Release();
    EXPECT_EQ(table.Count(), 0);
}

}  // namespace
