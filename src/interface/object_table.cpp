#include "interface/object_table.h"

#include "coder/dtmf_coder.h"
#include "common/allocation.h"
#include "decoder/dtmf_decoder.h"

namespace dtmf {

void cObjectTable::Build()
{
    m_pSlots = AllocateArray<cObjectSlot>(kGrowth);
    if (!m_pSlots) return;
    m_nCapacity = kGrowth;
    m_bUsable = 1;
}

void cObjectTable::DestroyObject(int32_t kind, void* object)
{
    if (object == nullptr) return;
    if (kind == kKindCoder) {
        auto* coder = static_cast<cDTMFcoder*>(object);
        coder->Free();
        delete coder;
    } else if (kind == kKindDecoder) {
        delete static_cast<cDTMFdecoder*>(object);
    }
}

bool cObjectTable::Grow()
{
    const int capacity = m_nCapacity + kGrowth;
    std::unique_ptr<cObjectSlot[]> slots = AllocateArray<cObjectSlot>(capacity);
    if (!slots) return false;
    for (int i = 0; i < m_nCapacity; ++i) slots[i] = m_pSlots[i];
    m_pSlots = std::move(slots);
    m_nCapacity = capacity;
    return true;
}

int32_t cObjectTable::Register(int32_t kind, void* object)
{
    if (m_bUsable == 0) {
        DestroyObject(kind, object);
        return 0;
    }
    if (m_nCount >= m_nCapacity && !Grow()) {
        m_bUsable = 0;
        DestroyObject(kind, object);
        return 0;
    }
    for (int i = 0; i < m_nCapacity; ++i) {
        cObjectSlot& slot = m_pSlots[i];
        if (slot.m_nHandle != 0) continue;
        slot.m_nHandle = i + 1;
        slot.m_nKind = kind;
        slot.m_pObject = object;
        ++m_nCount;
        return slot.m_nHandle;
    }
    DestroyObject(kind, object);
    return 0;
}

cObjectSlot* cObjectTable::Find(int32_t handle) const
{
    if (m_bUsable == 0 || handle == 0 || m_nCapacity <= 0 || !m_pSlots) return nullptr;
    for (int i = 0; i < m_nCapacity; ++i)
        if (m_pSlots[i].m_nHandle == handle) return &m_pSlots[i];
    return nullptr;
}

void* cObjectTable::Lookup(int32_t handle, int32_t kind) const
{
    const cObjectSlot* slot = Find(handle);
    if (slot == nullptr || slot->m_nKind != kind) return nullptr;
    return slot->m_pObject;
}

int32_t cObjectTable::Delete(int32_t handle)
{
    cObjectSlot* slot = Find(handle);
    if (slot == nullptr) return 0;
    if (slot->m_nKind != kKindCoder && slot->m_nKind != kKindDecoder) return 0;
    DestroyObject(slot->m_nKind, slot->m_pObject);
    *slot = cObjectSlot();
    --m_nCount;
    return 1;
}

void cObjectTable::DeleteAll()
{
    if (m_bUsable == 0 || !m_pSlots || m_nCapacity <= 0) return;
    for (int i = 0; i < m_nCapacity; ++i) {
        if (m_bUsable == 0) break;
        if (m_pSlots[i].m_nHandle != 0) Delete(m_pSlots[i].m_nHandle);
    }
}

void cObjectTable::Release()
{
    // A table disabled by a failed growth skipped its objects at teardown;
    // at unload nothing can reach them any more, so they go with the slots.
    if (m_pSlots) {
        for (int i = 0; i < m_nCapacity; ++i) DestroyObject(m_pSlots[i].m_nKind, m_pSlots[i].m_pObject);
    }
    m_pSlots.reset();
    m_nCapacity = 0;
    m_nCount = 0;
    m_bUsable = 0;
}

}  // namespace dtmf
