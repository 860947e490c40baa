// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The module's process-wide state and the steps of its lifecycle, which the
// platform glue (shared-object constructor and destructor, DllMain) drives
// and tests call directly.
#ifndef DTMF_INTERFACE_MODULE_STATE_H
#define DTMF_INTERFACE_MODULE_STATE_H

#include <atomic>
#include <cstdint>

#include "dtmf.h"
#include "interface/object_table.h"

namespace dtmf {

constexpr int32_t kVersionId = DTMF_VERSION_ID;

// The loader runs the lifecycle steps one at a time, but a teardown may
// meet calls from other threads (the version identifier), hence atomics.
// The table pointer changes only at static construction and destruction,
// when no call can run.
struct cModuleState {
    std::atomic<int> m_bStarted{0};
    std::atomic<int32_t> m_nVersionId{0};
    std::atomic<int> m_nProcessAttachCount{0};
    cObjectTable* m_pObjectTable = nullptr;  // owned
};

cModuleState& Module();

// Builds the object table (static construction, before any attach).
void ModuleStaticConstruct();
void ModuleProcessAttach();
void ModuleThreadAttach();
void ModuleProcessDetach();
// Deletes every object still registered and stops the module.
void ModuleTeardown();
// Tears down again and releases the table (static destruction at unload).
void ModuleStaticDestruct();

}  // namespace dtmf

#endif
