#include "common/allocation.h"

namespace dtmf {
namespace {
long g_allocationCount = 0;
long g_failNumber = 0;
bool g_failFromThereOn = false;
}  // namespace

bool AllocationPermitted()
{
    ++g_allocationCount;
    if (g_failNumber == 0) return true;
    if (g_failFromThereOn) return g_allocationCount < g_failNumber;
    return g_allocationCount != g_failNumber;
}

namespace allocation_testing {
void FailAllocationNumber(long n)
{
    g_allocationCount = 0;
    g_failNumber = n;
    g_failFromThereOn = false;
}

void FailAllocationsFrom(long n)
{
    g_allocationCount = 0;
    g_failNumber = n;
    g_failFromThereOn = true;
}

long AllocationCount() { return g_allocationCount; }

void Reset() { FailAllocationNumber(0); }
}  // namespace allocation_testing

}  // namespace dtmf
