// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "common/allocation.h"

namespace dtmf {

// The shipped library refuses no allocation and keeps no state for it. Test
// builds link allocation_testing.cpp in place of this file to fail chosen
// allocations.
bool AllocationPermitted() { return true; }

}  // namespace dtmf
