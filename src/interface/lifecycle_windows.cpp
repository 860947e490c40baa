// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// Windows glue. The C runtime of the DLL constructs this file's static object
// before it passes the first notification to DllMain and destroys it after
// the last one, so the object carries static construction and destruction,
// and DllMain maps the loader's notifications onto the module's steps.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "interface/module_state.h"

namespace {

class cModuleLifetime {
public:
    cModuleLifetime() { dtmf::ModuleStaticConstruct(); }
    ~cModuleLifetime() { dtmf::ModuleStaticDestruct(); }
    cModuleLifetime(const cModuleLifetime&) = delete;
    cModuleLifetime& operator=(const cModuleLifetime&) = delete;
};

cModuleLifetime g_moduleLifetime;

}  // namespace

// Every notification answers success: loading never fails because of the
// module state.
extern "C" BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD reason, LPVOID /*reserved*/)
{
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        dtmf::ModuleProcessAttach();
        break;
    case DLL_THREAD_ATTACH:
        dtmf::ModuleThreadAttach();
        break;
    case DLL_THREAD_DETACH:
        break;
    case DLL_PROCESS_DETACH:
        dtmf::ModuleProcessDetach();
        break;
    default:
        break;
    }
    return TRUE;
}
