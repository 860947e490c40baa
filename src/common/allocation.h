// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The one allocation path of the library. Every owned array and every object
// is made here with an allocation that cannot throw, so that a failure shows
// up as null and can be injected by tests, one allocation at a time (in test
// builds only: the shipped library permits every request and counts none).
#ifndef DTMF_COMMON_ALLOCATION_H
#define DTMF_COMMON_ALLOCATION_H

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace dtmf {

// False when a test build has armed a failure for this allocation; always
// true in the shipped library.
bool AllocationPermitted();

// A zero-filled (value-initialised) array of count elements, or null.
template <typename T>
std::unique_ptr<T[]> AllocateArray(std::size_t count)
{
    if (!AllocationPermitted()) return nullptr;
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

// A new object, or null; the caller owns it.
template <typename T, typename... Args>
T* AllocateObject(Args&&... args)
{
    if (!AllocationPermitted()) return nullptr;
    return new (std::nothrow) T(std::forward<Args>(args)...);
}

// Test seam: counts allocation requests and fails a chosen one. Defined only
// in the test builds of the library (allocation_testing.cpp).
namespace allocation_testing {
// Makes the n-th allocation request from now fail (1 = the next one) and
// restarts the count; 0 disarms.
void FailAllocationNumber(long n);
// Makes every allocation request from the n-th on fail (1 = all from now).
void FailAllocationsFrom(long n);
// Allocation requests seen since the last arm or reset.
long AllocationCount();
// Disarms and restarts the count.
void Reset();
}  // namespace allocation_testing

}  // namespace dtmf

#endif
