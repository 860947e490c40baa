// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The process-wide table that maps handles to the objects it owns.
//
// Safe from many threads: lookups run concurrently with each other and with
// registration, deletion and teardown. Slots live in blocks of 16 that never
// move, so a growth never pulls memory from under a lookup; a lookup holds
// its slot (a count of users in the slot) while the caller works on the
// object, and a deletion takes the object out of the slot, waits until the
// slot has no users and only then destroys it. Registration and deletion
// serialise among themselves on a small lock, which lookups never take.
#ifndef DTMF_INTERFACE_OBJECT_TABLE_H
#define DTMF_INTERFACE_OBJECT_TABLE_H

#include <atomic>
#include <cstdint>
#include <memory>

#include "common/spin_lock.h"

namespace dtmf {

enum ObjectKind : int32_t {
    kKindFree = 0,
    kKindCoder = 1,
    kKindDecoder = 2,
};

// What a slot holds, as a copy (tests and diagnostics).
struct cObjectSlot {
    int32_t m_nHandle = 0;  // 0 = free, else index + 1
    int32_t m_nKind = kKindFree;
    void* m_pObject = nullptr;
};

class cObjectTable {
    struct cSlot;

public:
    static constexpr int kGrowth = 16;

    // The object of a handle, held for as long as this lives: a deletion or
    // teardown on another thread waits for it before destroying the object.
    class cHold {
    public:
        cHold() = default;
        cHold(cSlot* slot, void* object) : m_pSlot(slot), m_pObject(object) {}
        cHold(cHold&& other) noexcept : m_pSlot(other.m_pSlot), m_pObject(other.m_pObject)
        {
            other.m_pSlot = nullptr;
            other.m_pObject = nullptr;
        }
        cHold(const cHold&) = delete;
        cHold& operator=(const cHold&) = delete;
        cHold& operator=(cHold&&) = delete;
        ~cHold()
        {
            if (m_pSlot != nullptr) m_pSlot->m_nUsers.fetch_sub(1, std::memory_order_release);
        }
        void* Object() const { return m_pObject; }

    private:
        cSlot* m_pSlot = nullptr;
        void* m_pObject = nullptr;
    };

    cObjectTable() = default;
    ~cObjectTable();
    cObjectTable(const cObjectTable&) = delete;
    cObjectTable& operator=(const cObjectTable&) = delete;

    // Allocates the first 16 slots; the table stays unusable if that fails.
    void Build();

    // Takes ownership of object and returns its handle, the lowest free
    // one, or 0 (the object is then destroyed). A failed growth disables the
    // table for good.
    int32_t Register(int32_t kind, void* object);

    // Holds the object of handle when it is of kind; an empty hold else.
    cHold Hold(int32_t handle, int32_t kind) const;

    // A copy of the slot of handle (all zero when the handle names nothing
    // or the table is disabled).
    cObjectSlot Snapshot(int32_t handle) const;

    // 1 when handle named an object, which is destroyed once nobody holds
    // it; else 0.
    int32_t Delete(int32_t handle);

    // Deletes every registered object, in slot order.
    void DeleteAll();

    // Releases the slots and the objects they still hold (static
    // destruction: no call may be running any more).
    void Release();

    int IsUsable() const { return m_bUsable.load(std::memory_order_relaxed); }
    int Capacity() const { return m_nCapacity.load(std::memory_order_relaxed); }
    int Count() const { return m_nCount.load(std::memory_order_relaxed); }

    static void DestroyObject(int32_t kind, void* object);

private:
    // A cache line each: the user count of a slot changes on every call on
    // its object, and threads working on neighbouring handles must not pull
    // the line from each other.
    struct alignas(64) cSlot {
        std::atomic<int32_t> m_nUsers{0};
        std::atomic<int32_t> m_nKind{kKindFree};
        std::atomic<void*> m_pObject{nullptr};
        std::atomic<int32_t> m_nHandle{0};  // written under the lock only
    };
    struct cBlock {
        cSlot m_slots[kGrowth];
    };
    // Where the blocks are listed: the first few in the table itself, later
    // ones in arrays that double. A replaced array stays allocated until
    // Release, since a lookup may still be reading it.
    static constexpr int kFirstBlocks = 8;
    static constexpr int kMaxBlockLists = 32;

    cSlot* SlotOf(int32_t handle) const;
    bool Grow();
    void Lock() const;
    void Unlock() const;
    static void WaitForNoUsers(const cSlot& slot);

    std::atomic<int> m_bUsable{0};
    std::atomic<int> m_nCapacity{0};
    std::atomic<int> m_nCount{0};
    mutable cSpinLock m_Lock;
    std::atomic<std::atomic<cBlock*>*> m_pBlockList{nullptr};
    int m_nBlockListSize = 0;
    int m_nBlockLists = 0;  // arrays in m_pBlockLists
    std::atomic<cBlock*> m_firstBlocks[kFirstBlocks] = {};
    std::unique_ptr<std::atomic<cBlock*>[]> m_pBlockLists[kMaxBlockLists];
};

inline cObjectTable::cSlot* cObjectTable::SlotOf(int32_t handle) const
{
    // The capacity is published after the blocks and the list that make it
    // up, so whatever lies below it can be read.
    const uint32_t index = static_cast<uint32_t>(handle) - 1u;
    if (index >= static_cast<uint32_t>(m_nCapacity.load(std::memory_order_acquire))) return nullptr;
    const std::atomic<cBlock*>* list = m_pBlockList.load(std::memory_order_acquire);
    cBlock* block = list[index / kGrowth].load(std::memory_order_acquire);
    return &block->m_slots[index % kGrowth];
}

inline cObjectTable::cHold cObjectTable::Hold(int32_t handle, int32_t kind) const
{
    if (m_bUsable.load(std::memory_order_relaxed) == 0) return cHold();
    cSlot* slot = SlotOf(handle);
    if (slot == nullptr) return cHold();
    // Counted in before looking: a deletion that empties the slot after
    // this either sees the count and waits, or came first and is seen here
    // as an empty slot (both sides sequentially consistent).
    slot->m_nUsers.fetch_add(1, std::memory_order_seq_cst);
    void* object = slot->m_pObject.load(std::memory_order_seq_cst);
    if (object == nullptr || slot->m_nKind.load(std::memory_order_relaxed) != kind) {
        slot->m_nUsers.fetch_sub(1, std::memory_order_release);
        return cHold();
    }
    return cHold(slot, object);
}

}  // namespace dtmf

#endif
