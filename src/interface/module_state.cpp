// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "interface/module_state.h"

#include "common/allocation.h"

namespace dtmf {

namespace {
cModuleState g_module;

void Start()
{
    g_module.m_bStarted = 1;
    g_module.m_nVersionId = kVersionId;
}
}  // namespace

cModuleState& Module() { return g_module; }

void ModuleStaticConstruct()
{
    g_module.m_bStarted = 0;
    g_module.m_nVersionId = 0;
    g_module.m_nProcessAttachCount = 0;
    // A failed allocation leaves the pointer null; the module still starts, but creating an object
    // then answers 0.
    g_module.m_pObjectTable = AllocateObject<cObjectTable>();
    if (g_module.m_pObjectTable != nullptr) g_module.m_pObjectTable->Build();
}

void ModuleProcessAttach()
{
    ++g_module.m_nProcessAttachCount;
    if (g_module.m_bStarted == 0) Start();
}

void ModuleThreadAttach()
{
    if (g_module.m_bStarted == 0) Start();
}

void ModuleProcessDetach()
{
    --g_module.m_nProcessAttachCount;
    // Two attaches need two detaches: the count goes 2, 1, 0, and only the last step deletes the
    // objects.
    if (g_module.m_nProcessAttachCount == 0 && g_module.m_bStarted != 0) ModuleTeardown();
}

void ModuleTeardown()
{
    // Each deletion waits for calls still using the object. The table itself stays, so a later
    // attach can start the module again.
    if (g_module.m_pObjectTable != nullptr) g_module.m_pObjectTable->DeleteAll();
    g_module.m_bStarted = 0;
    g_module.m_nVersionId = 0;
    g_module.m_nProcessAttachCount = 0;
}

void ModuleStaticDestruct()
{
    ModuleTeardown();
    if (g_module.m_pObjectTable != nullptr) {
        // Release also destroys objects that DeleteAll skipped because the table was disabled.
        g_module.m_pObjectTable->Release();
        delete g_module.m_pObjectTable;
        g_module.m_pObjectTable = nullptr;
    }
}

}  // namespace dtmf
