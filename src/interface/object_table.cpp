// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "interface/object_table.h"

#include "coder/dtmf_coder.h"
#include "common/allocation.h"
#include "common/spin_lock.h"
#include "decoder/decoder.h"
#include "decoder/dtmf_decoder.h"

namespace dtmf {

cObjectTable::~cObjectTable() { Release(); }

void cObjectTable::Lock() const { m_Lock.Lock(); }

void cObjectTable::Unlock() const { m_Lock.Unlock(); }

void cObjectTable::WaitForNoUsers(const cSlot& slot)
{
    while (slot.m_nUsers.load(std::memory_order_seq_cst) != 0) LetOthersRun();
}

void cObjectTable::Build()
{
    cBlock* block = AllocateObject<cBlock>();
    if (block == nullptr) return;
    m_firstBlocks[0].store(block, std::memory_order_relaxed);
    m_nBlockListSize = kFirstBlocks;
    m_pBlockList.store(m_firstBlocks, std::memory_order_release);
    m_nCapacity.store(kGrowth, std::memory_order_release);
    m_bUsable.store(1, std::memory_order_release);
}

void cObjectTable::DestroyObject(int32_t kind, void* object)
{
    if (object == nullptr) return;
    // Each destructor runs its object's Free.
    if (kind == kKindCoder) {
        delete static_cast<cDTMFcoder*>(object);
    } else if (kind == kKindDecoder) {
        delete static_cast<cDecoder*>(object);
    }
}

// Under the lock. One more block, and, when the list of blocks is full, a
// list twice as long; lookups keep reading the old list until they see the
// new capacity, and the old list stays valid for what it listed.
bool cObjectTable::Grow()
{
    const int capacity = m_nCapacity.load(std::memory_order_relaxed);
    const int blocks = capacity / kGrowth;
    std::atomic<cBlock*>* list = m_pBlockList.load(std::memory_order_relaxed);
    std::unique_ptr<std::atomic<cBlock*>[]> longer;
    if (blocks == m_nBlockListSize) {
        if (m_nBlockLists == kMaxBlockLists) return false;
        longer = AllocateArray<std::atomic<cBlock*>>(2 * static_cast<std::size_t>(m_nBlockListSize));
        if (!longer) return false;
        for (int i = 0; i < blocks; ++i) longer[i].store(list[i].load(std::memory_order_relaxed), std::memory_order_relaxed);
    }
    cBlock* block = AllocateObject<cBlock>();
    if (block == nullptr) return false;
    if (longer) {
        list = longer.get();
        m_nBlockListSize *= 2;
        m_pBlockLists[m_nBlockLists++] = std::move(longer);
    }
    list[blocks].store(block, std::memory_order_relaxed);
    m_pBlockList.store(list, std::memory_order_release);
    m_nCapacity.store(capacity + kGrowth, std::memory_order_release);
    return true;
}

int32_t cObjectTable::Register(int32_t kind, void* object)
{
    Lock();
    if (m_bUsable.load(std::memory_order_relaxed) == 0) {
        Unlock();
        DestroyObject(kind, object);
        return 0;
    }
    if (m_nCount.load(std::memory_order_relaxed) >= m_nCapacity.load(std::memory_order_relaxed) && !Grow()) {
        m_bUsable.store(0, std::memory_order_relaxed);
        Unlock();
        DestroyObject(kind, object);
        return 0;
    }
    // A slot still being emptied by a deletion keeps its handle until the
    // deletion is done, so the count above covers it.
    const int capacity = m_nCapacity.load(std::memory_order_relaxed);
    for (int32_t handle = 1; handle <= capacity; ++handle) {
        cSlot& slot = *SlotOf(handle);
        if (slot.m_nHandle.load(std::memory_order_relaxed) != 0) continue;
        slot.m_nHandle.store(handle, std::memory_order_relaxed);
        slot.m_nKind.store(kind, std::memory_order_relaxed);
        slot.m_pObject.store(object, std::memory_order_seq_cst);  // publishes the kind with it
        m_nCount.fetch_add(1, std::memory_order_relaxed);
        Unlock();
        return handle;
    }
    Unlock();
    DestroyObject(kind, object);
    return 0;
}

cObjectSlot cObjectTable::Snapshot(int32_t handle) const
{
    cObjectSlot copy;
    if (m_bUsable.load(std::memory_order_relaxed) == 0) return copy;
    const cSlot* slot = SlotOf(handle);
    if (slot == nullptr) return copy;
    Lock();
    copy.m_nHandle = slot->m_nHandle.load(std::memory_order_relaxed);
    copy.m_nKind = slot->m_nKind.load(std::memory_order_relaxed);
    copy.m_pObject = slot->m_pObject.load(std::memory_order_relaxed);
    Unlock();
    return copy;
}

int32_t cObjectTable::Delete(int32_t handle)
{
    Lock();
    cSlot* slot = m_bUsable.load(std::memory_order_relaxed) != 0 ? SlotOf(handle) : nullptr;
    const int32_t kind = slot != nullptr && slot->m_nHandle.load(std::memory_order_relaxed) == handle
                             ? slot->m_nKind.load(std::memory_order_relaxed)
                             : kKindFree;
    if (kind != kKindCoder && kind != kKindDecoder) {
        Unlock();
        return 0;
    }
    // Out of the slot first, so that no new lookup finds it; the handle
    // stays taken (and a second deletion finds no object kind to delete)
    // until the object is gone.
    void* object = slot->m_pObject.exchange(nullptr, std::memory_order_seq_cst);
    slot->m_nKind.store(kKindFree, std::memory_order_relaxed);
    Unlock();

    WaitForNoUsers(*slot);
    DestroyObject(kind, object);

    Lock();
    slot->m_nHandle.store(0, std::memory_order_relaxed);
    m_nCount.fetch_sub(1, std::memory_order_relaxed);
    Unlock();
    return 1;
}

void cObjectTable::DeleteAll()
{
    const int capacity = m_nCapacity.load(std::memory_order_acquire);
    for (int32_t handle = 1; handle <= capacity; ++handle) {
        if (m_bUsable.load(std::memory_order_relaxed) == 0) break;
        Delete(handle);
    }
}

void cObjectTable::Release()
{
    // A table disabled by a failed growth skipped its objects at teardown;
    // at unload nothing can reach them any more, so they go with the slots.
    std::atomic<cBlock*>* list = m_pBlockList.load(std::memory_order_relaxed);
    const int blocks = m_nCapacity.load(std::memory_order_relaxed) / kGrowth;
    for (int b = 0; b < blocks; ++b) {
        cBlock* block = list[b].load(std::memory_order_relaxed);
        for (cSlot& slot : block->m_slots)
            DestroyObject(slot.m_nKind.load(std::memory_order_relaxed), slot.m_pObject.load(std::memory_order_relaxed));
        delete block;
    }
    for (auto& first : m_firstBlocks) first.store(nullptr, std::memory_order_relaxed);
    for (int i = 0; i < m_nBlockLists; ++i) m_pBlockLists[i].reset();
    m_pBlockList.store(nullptr, std::memory_order_relaxed);
    m_nBlockListSize = 0;
    m_nBlockLists = 0;
    m_nCapacity.store(0, std::memory_order_relaxed);
    m_nCount.store(0, std::memory_order_relaxed);
    m_bUsable.store(0, std::memory_order_relaxed);
}

}  // namespace dtmf
