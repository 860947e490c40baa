// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The telephone decoder's receive buffer: received keys, oldest first, up
// to a fixed capacity; a key arriving when it is full is dropped and the
// buffer says it is full, as the standard receiver's buffer does.
#ifndef DTMF_DECODER_RECEIVE_BUFFER_H
#define DTMF_DECODER_RECEIVE_BUFFER_H

#include <cstdint>
#include <memory>

#include "decoder/tone_event.h"

namespace dtmf {

class cReceiveBuffer {
public:
    // false when the entries cannot be allocated (capacity at least 1).
    bool Init(int32_t capacity);
    void Free();

    void Push(const sToneEvent& event);
    // The oldest entry's symbol, removed, with its details in *event and the
    // count left in *remaining when they are not null; -1 when empty.
    int32_t Pop(sToneEvent* event, int32_t* remaining);

    int16_t IsFull() const { return m_nCount >= m_nCapacity && m_nCapacity > 0 ? 1 : 0; }
    int32_t Capacity() const { return m_nCapacity; }
    int32_t Count() const { return m_nCount; }
    // The symbol at index (0 = oldest), -1 for an empty slot or an index
    // outside the capacity.
    int32_t SymbolAt(int32_t index) const;

private:
    std::unique_ptr<sToneEvent[]> m_Entries;
    int32_t m_nCapacity = 0;
    int32_t m_nCount = 0;
};

}  // namespace dtmf

#endif
