// The process-wide table that maps handles to the objects it owns.
#ifndef DTMF_INTERFACE_OBJECT_TABLE_H
#define DTMF_INTERFACE_OBJECT_TABLE_H

#include <cstdint>
#include <memory>

namespace dtmf {

enum ObjectKind : int32_t {
    kKindFree = 0,
    kKindCoder = 1,
    kKindDecoder = 2,
};

struct cObjectSlot {
    int32_t m_nHandle = 0;  // 0 = free, else index + 1
    int32_t m_nKind = kKindFree;
    void* m_pObject = nullptr;
};

class cObjectTable {
public:
    static constexpr int kGrowth = 16;

    // Allocates the first 16 slots; the table stays unusable if that fails.
    void Build();

    // Takes ownership of object and returns its handle, or 0 (the object is
    // then destroyed). A failed growth disables the table for good.
    int32_t Register(int32_t kind, void* object);

    // The slot holding handle, or null.
    cObjectSlot* Find(int32_t handle) const;

    // The object of handle when it is of kind, else null.
    void* Lookup(int32_t handle, int32_t kind) const;

    // 1 when handle named an object, which is destroyed; else 0.
    int32_t Delete(int32_t handle);

    // Deletes every registered object, in slot order.
    void DeleteAll();

    // Releases the slot array (static destruction).
    void Release();

    int IsUsable() const { return m_bUsable; }
    int Capacity() const { return m_nCapacity; }
    int Count() const { return m_nCount; }

    static void DestroyObject(int32_t kind, void* object);

private:
    bool Grow();

    int m_bUsable = 0;
    int m_nCapacity = 0;
    int m_nCount = 0;
    std::unique_ptr<cObjectSlot[]> m_pSlots;
};

}  // namespace dtmf

#endif
