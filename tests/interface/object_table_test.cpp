// The object table on its own: slots, growth and release.
#include "interface/object_table.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(table.Find(1), nullptr);
    EXPECT_EQ(table.Delete(1), 0);
    int object = 0;
    EXPECT_EQ(table.Register(3, &object), 0);  // unknown kind: nothing to destroy
    table.DeleteAll();
    table.Release();
}

// A slot is all zero when free, and holds index + 1 when taken; growth
// copies the slots to the same indexes.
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
        const dtmf::cObjectSlot* slot = table.Find(i + 1);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->m_nHandle, i + 1);
        EXPECT_EQ(slot->m_nKind, dtmf::kKindCoder);
        EXPECT_EQ(slot->m_pObject, objects[i]);
        EXPECT_EQ(table.Lookup(i + 1, dtmf::kKindCoder), objects[i]);
        EXPECT_EQ(table.Lookup(i + 1, dtmf::kKindDecoder), nullptr);
    }
    EXPECT_EQ(table.Find(34), nullptr);
    EXPECT_EQ(table.Find(-1), nullptr);
    EXPECT_EQ(table.Find(0), nullptr);  // free slots hold 0, but 0 names nothing
    EXPECT_EQ(table.Delete(20), 1);
    EXPECT_EQ(table.Find(20), nullptr);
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
    EXPECT_EQ(table.Find(1), nullptr);
    table.DeleteAll();  // skips a disabled table
    EXPECT_EQ(table.Count(), 16);
    table.Release();
    EXPECT_EQ(table.Count(), 0);
}

}  // namespace
