// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "decoder/receive_buffer.h"

#include "common/allocation.h"

namespace dtmf {

// Keeps events packed from slot 0, oldest first: Push appends at m_nCount and Pop shifts the rest
// down. Init frees first, so after a failure capacity and count are 0, Push drops events and Pop
// returns -1.
bool cReceiveBuffer::Init(int32_t capacity)
{
    Free();
    if (capacity < 1) return false;
    m_Entries = AllocateArray<sToneEvent>(static_cast<std::size_t>(capacity));
    if (!m_Entries) return false;
    m_nCapacity = capacity;
    return true;
}

void cReceiveBuffer::Free()
{
    m_Entries.reset();
    m_nCapacity = 0;
    m_nCount = 0;
}

void cReceiveBuffer::Push(const sToneEvent& event)
{
    if (m_nCount < m_nCapacity) m_Entries[m_nCount++] = event;
}

int32_t cReceiveBuffer::Pop(sToneEvent* event, int32_t* remaining)
{
    if (m_nCount <= 0) return -1;
    // Copied before the shift overwrites slot 0: with three entries, slots 1 and 2 move to 0 and
    // 1, then slot 2 is reset.
    const sToneEvent oldest = m_Entries[0];
    for (int32_t k = 1; k < m_nCount; ++k) m_Entries[k - 1] = m_Entries[k];
    --m_nCount;
    m_Entries[m_nCount] = sToneEvent{};
    if (remaining != nullptr) *remaining = m_nCount;
    if (event != nullptr) *event = oldest;
    return oldest.symbol;
}

int32_t cReceiveBuffer::SymbolAt(int32_t index) const
{
    if (index < 0 || index >= m_nCount) return -1;
    return m_Entries[index].symbol;
}

}  // namespace dtmf
