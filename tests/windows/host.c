// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
/* The Windows DLL as a Windows host loads it: shared cases rendered, handle rules, attach, unload. */
/*
 * host.c - loads dtmf.dll the way a Windows host does (LoadLibrary and
 * GetProcAddress by the plain export names), renders the shared cases into
 * the file named on the command line and checks the handle rules, a thread
 * attach, and an unload with an object left behind followed by a reload.
 *
 *   host.exe OUTPUT [DLL]      (DLL defaults to dtmf.dll)
 *
 * Exit code 0 when every check passed.
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "render_cases.h"

/* Casting FARPROC to another function pointer type goes through a plain
 * address so that -Wcast-function-type stays quiet. */
#define RENDER_LOAD(api, module, name, ok)                                         \
    do {                                                                           \
        FARPROC proc = GetProcAddress(module, "DTMF_" #name);                      \
        if (proc == NULL) {                                                        \
            fprintf(stderr, "FAILED: dtmf.dll exports no DTMF_%s\n", #name);       \
            ok = 0;                                                                \
        }                                                                          \
        (api)->name = (PFN_DTMF_##name)(void (*)(void))proc;                       \
    } while (0)

static HMODULE LoadApi(const char* path, DtmfApi* api)
{
    int ok = 1;
    HMODULE module = LoadLibraryA(path);
    if (module == NULL) {
        fprintf(stderr, "FAILED: LoadLibrary(%s): error %lu\n", path, (unsigned long)GetLastError());
        return NULL;
    }
    RENDER_LOAD(api, module, GetIDVersion, ok);
    RENDER_LOAD(api, module, CreateCoder, ok);
    RENDER_LOAD(api, module, GetOutputBufferSize, ok);
    RENDER_LOAD(api, module, GenerateSignal, ok);
    RENDER_LOAD(api, module, CreateDecoder, ok);
    RENDER_LOAD(api, module, Decoder, ok);
    RENDER_LOAD(api, module, IsReceiveBufferFull, ok);
    RENDER_LOAD(api, module, GetReceiveBufferSizeInSymbols, ok);
    RENDER_LOAD(api, module, GetNumberOfSymbolsInReceiveBuffer, ok);
    RENDER_LOAD(api, module, GetSymbolInReceiveBuffer, ok);
    RENDER_LOAD(api, module, PopSymbolFromReceiveBuffer, ok);
    RENDER_LOAD(api, module, DeleteObject, ok);
    if (!ok) {
        FreeLibrary(module);
        return NULL;
    }
    return module;
}

/* A second thread makes the loader send thread attach and detach; the
 * library must keep answering and keep its objects. */
static DWORD WINAPI ThreadBody(LPVOID arg)
{
    const DtmfApi* api = (const DtmfApi*)arg;
    int32_t h = api->CreateCoder(1, kRenderSymbols, NULL);
    DWORD result = (api->GetIDVersion() == DTMF_VERSION_ID && h == 1 &&
                    api->GenerateSignal(h) != NULL)
                       ? 0
                       : 1;
    return result;
}

static void CheckThreadAttach(const DtmfApi* api)
{
    DWORD code = 1;
    HANDLE thread = CreateThread(NULL, 0, ThreadBody, (LPVOID)api, 0, NULL);
    RENDER_CHECK(thread != NULL, "CreateThread: error %lu", (unsigned long)GetLastError());
    if (thread == NULL) return;
    WaitForSingleObject(thread, INFINITE);
    GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    RENDER_CHECK(code == 0, "calls on a second thread failed");
    RENDER_CHECK(api->GetIDVersion() == DTMF_VERSION_ID, "version after thread detach");
    RENDER_CHECK(api->GetOutputBufferSize(1) > 0, "coder lost after thread detach");
}

int main(int argc, char** argv)
{
    const char* dllPath = argc > 2 ? argv[2] : "dtmf.dll";
    DtmfApi api;
    HMODULE module;

    if (argc < 2) {
        fprintf(stderr, "usage: host.exe OUTPUT [DLL]\n");
        return 2;
    }
    module = LoadApi(dllPath, &api);
    if (module == NULL) return 1;

    if (RenderAllCasesToFile(&api, argv[1]) != 0) return 1;

    /* Leaves the thread's coder registered: the last process detach deletes
     * it, and the reloaded library starts again from an empty table. */
    CheckThreadAttach(&api);
    RENDER_CHECK(FreeLibrary(module) != 0, "FreeLibrary: error %lu", (unsigned long)GetLastError());
    module = LoadApi(dllPath, &api);
    RENDER_CHECK(module != NULL, "reload of %s", dllPath);
    if (module != NULL) {
        int32_t h;
        RENDER_CHECK(api.GetIDVersion() == DTMF_VERSION_ID, "version after reload 0x%08x",
                     (unsigned)api.GetIDVersion());
        h = api.CreateCoder(1, kRenderSymbols, NULL);
        RENDER_CHECK(h == 1, "first handle after reload %d", (int)h);
        RENDER_CHECK(api.DeleteObject(h) == 1, "delete after reload");
        RENDER_CHECK(FreeLibrary(module) != 0, "second FreeLibrary");
    }

    if (g_renderFailures != 0) {
        fprintf(stderr, "host.exe: %d check(s) failed\n", g_renderFailures);
        return 1;
    }
    printf("host.exe: all checks passed\n");
    return 0;
}
