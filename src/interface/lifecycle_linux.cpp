// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// On Linux the loader sends no attach or detach notifications: the shared
// object's constructor stands for static construction and the one process
// attach, its destructor for the process detach and static destruction.
#include "interface/module_state.h"

namespace {

__attribute__((constructor)) void DtmfLibraryLoaded()
{
    dtmf::ModuleStaticConstruct();
    dtmf::ModuleProcessAttach();
}

__attribute__((destructor)) void DtmfLibraryUnloaded()
{
    dtmf::ModuleProcessDetach();
    dtmf::ModuleStaticDestruct();
}

}  // namespace
