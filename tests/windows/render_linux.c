// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
/* The Linux library rendering host.c's cases, for the byte-for-byte comparison with the DLL. */
/*
 * render_linux.c - the Linux twin of host.c: renders the shared cases with
 * the shared library linked directly, so that its output file can be
 * compared byte for byte with the one host.exe writes under wine.
 *
 *   render_linux OUTPUT
 */
#include "render_cases.h"

int main(int argc, char** argv)
{
    DtmfApi api;

    if (argc < 2) {
        fprintf(stderr, "usage: render_linux OUTPUT\n");
        return 2;
    }
    api.GetIDVersion = DTMF_GetIDVersion;
    api.CreateCoder = DTMF_CreateCoder;
    api.GetOutputBufferSize = DTMF_GetOutputBufferSize;
    api.GenerateSignal = DTMF_GenerateSignal;
    api.CreateDecoder = DTMF_CreateDecoder;
    api.Decoder = DTMF_Decoder;
    api.IsReceiveBufferFull = DTMF_IsReceiveBufferFull;
    api.GetReceiveBufferSizeInSymbols = DTMF_GetReceiveBufferSizeInSymbols;
    api.GetNumberOfSymbolsInReceiveBuffer = DTMF_GetNumberOfSymbolsInReceiveBuffer;
    api.GetSymbolInReceiveBuffer = DTMF_GetSymbolInReceiveBuffer;
    api.PopSymbolFromReceiveBuffer = DTMF_PopSymbolFromReceiveBuffer;
    api.DeleteObject = DTMF_DeleteObject;

    if (RenderAllCasesToFile(&api, argv[1]) != 0) return 1;
    if (g_renderFailures != 0) {
        fprintf(stderr, "render_linux: %d check(s) failed\n", g_renderFailures);
        return 1;
    }
    printf("render_linux: all checks passed\n");
    return 0;
}
