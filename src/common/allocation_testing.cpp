// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The allocation-failure seam, linked only into the test builds of the
// library (in place of allocation.cpp). Atomic, so that tests running
// several threads over a test build stay free of data races; arming and
// reading it is for one thread at a time.
#include <atomic>

#include "common/allocation.h"

namespace dtmf {
namespace {
std::atomic<long> g_allocationCount{0};
std::atomic<long> g_failNumber{0};
std::atomic<bool> g_failFromThereOn{false};
}  // namespace

bool AllocationPermitted()
{
    const long count = g_allocationCount.fetch_add(1, std::memory_order_relaxed) + 1;
    const long failNumber = g_failNumber.load(std::memory_order_relaxed);
    if (failNumber == 0) return true;
    if (g_failFromThereOn.load(std::memory_order_relaxed)) return count < failNumber;
    return count != failNumber;
}

namespace allocation_testing {
void FailAllocationNumber(long n)
{
    g_allocationCount.store(0, std::memory_order_relaxed);
    g_failNumber.store(n, std::memory_order_relaxed);
    g_failFromThereOn.store(false, std::memory_order_relaxed);
}

void FailAllocationsFrom(long n)
{
    g_allocationCount.store(0, std::memory_order_relaxed);
    g_failNumber.store(n, std::memory_order_relaxed);
    g_failFromThereOn.store(true, std::memory_order_relaxed);
}

long AllocationCount() { return g_allocationCount.load(std::memory_order_relaxed); }

void Reset() { FailAllocationNumber(0); }
}  // namespace allocation_testing

}  // namespace dtmf
