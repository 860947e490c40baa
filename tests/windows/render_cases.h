// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
/*
 * render_cases.h - the coder renderings and handle checks shared by the
 * Windows host (dtmf.dll through GetProcAddress) and its Linux twin (the
 * shared library linked directly). Both write the same file, so comparing
 * the two files byte for byte shows whether the builds compute alike.
 *
 * File layout: for each case, the output size as a 32-bit little-endian word
 * followed by the coder's output bytes, then the number of symbols a decoder
 * received from that output as a word, followed by the symbols.
 */
#ifndef DTMF_TESTS_WINDOWS_RENDER_CASES_H
#define DTMF_TESTS_WINDOWS_RENDER_CASES_H

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dtmf.h"

/* The twelve exports with their plain prototypes. */
typedef int32_t(DTMF_CALL* PFN_DTMF_GetIDVersion)(void);
typedef int32_t(DTMF_CALL* PFN_DTMF_CreateCoder)(int32_t, const int32_t*, const cDTMFparameters*);
typedef int32_t(DTMF_CALL* PFN_DTMF_GetOutputBufferSize)(int32_t);
typedef void*(DTMF_CALL* PFN_DTMF_GenerateSignal)(int32_t);
typedef int32_t(DTMF_CALL* PFN_DTMF_CreateDecoder)(int32_t, int32_t, const cDTMFparameters*);
typedef int32_t(DTMF_CALL* PFN_DTMF_Decoder)(int32_t, const void*, int32_t);
typedef int32_t(DTMF_CALL* PFN_DTMF_IsReceiveBufferFull)(int32_t);
typedef int32_t(DTMF_CALL* PFN_DTMF_GetReceiveBufferSizeInSymbols)(int32_t);
typedef int32_t(DTMF_CALL* PFN_DTMF_GetNumberOfSymbolsInReceiveBuffer)(int32_t);
typedef int32_t(DTMF_CALL* PFN_DTMF_GetSymbolInReceiveBuffer)(int32_t, int32_t);
typedef int32_t(DTMF_CALL* PFN_DTMF_PopSymbolFromReceiveBuffer)(int32_t, int32_t*);
typedef int32_t(DTMF_CALL* PFN_DTMF_DeleteObject)(int32_t);

typedef struct DtmfApi {
    PFN_DTMF_GetIDVersion GetIDVersion;
    PFN_DTMF_CreateCoder CreateCoder;
    PFN_DTMF_GetOutputBufferSize GetOutputBufferSize;
    PFN_DTMF_GenerateSignal GenerateSignal;
    PFN_DTMF_CreateDecoder CreateDecoder;
    PFN_DTMF_Decoder Decoder;
    PFN_DTMF_IsReceiveBufferFull IsReceiveBufferFull;
    PFN_DTMF_GetReceiveBufferSizeInSymbols GetReceiveBufferSizeInSymbols;
    PFN_DTMF_GetNumberOfSymbolsInReceiveBuffer GetNumberOfSymbolsInReceiveBuffer;
    PFN_DTMF_GetSymbolInReceiveBuffer GetSymbolInReceiveBuffer;
    PFN_DTMF_PopSymbolFromReceiveBuffer PopSymbolFromReceiveBuffer;
    PFN_DTMF_DeleteObject DeleteObject;
} DtmfApi;

static int g_renderFailures = 0;

#define RENDER_CHECK(cond, ...)                                        \
    do {                                                               \
        if (!(cond)) {                                                 \
            fprintf(stderr, "FAILED %s:%d: %s: ", __FILE__, __LINE__, #cond); \
            fprintf(stderr, __VA_ARGS__);                              \
            fprintf(stderr, "\n");                                     \
            ++g_renderFailures;                                        \
        }                                                              \
    } while (0)

/* "0123456789ABCD*#", then two pause codes. */
static const int32_t kRenderSymbols[] = {0, 1, 2,  3,  4,  5,  6,  7,  8,
                                         9, 10, 11, 12, 13, 14, 15, DTMF_SYMBOL_PAUSE, -1};
#define RENDER_SYMBOL_COUNT ((int32_t)(sizeof(kRenderSymbols) / sizeof(kRenderSymbols[0])))
#define RENDER_CASE_COUNT 3

/* Case 0: the defaults (no record); case 1: 48000 Hz, 24-bit samples in
 * 4-byte words, other durations and level; case 2: 44100 Hz, 16-bit, tones
 * short enough for the short release ramp, at 0 dB. */
static void RenderCaseRecord(int which, cDTMFparameters* p)
{
    DTMF_DefaultParameters(p);
    if (which == 1) {
        p->m_nSampleRate = 48000;
        p->m_nBytePerOUTSample = 4;
        p->m_nToneDuration = 70;
        p->m_nPauseDuration = 25;
        p->m_nSilenceDuration = 55;
        p->m_fToneLevel = -3.0f;
    } else if (which == 2) {
        p->m_nToneDuration = 15;
        p->m_nPauseDuration = 10;
        p->m_nSilenceDuration = 5;
        p->m_fToneLevel = 0.0f;
    }
}

/* trunc(rate x ms x 0.001) with 0.001 in single precision. */
static int32_t RenderMsToSamples(int32_t rate, int32_t ms)
{
    return (int32_t)((double)rate * (double)ms * (double)0.001f);
}

static int32_t RenderExpectedBytes(const cDTMFparameters* p)
{
    int32_t tones = 0, pauses = 0, i;
    for (i = 0; i < RENDER_SYMBOL_COUNT; ++i) {
        if (kRenderSymbols[i] >= 0 && kRenderSymbols[i] <= 15)
            ++tones;
        else
            ++pauses;
    }
    return (RENDER_SYMBOL_COUNT * RenderMsToSamples(p->m_nSampleRate, p->m_nPauseDuration) +
            tones * RenderMsToSamples(p->m_nSampleRate, p->m_nToneDuration) +
            pauses * RenderMsToSamples(p->m_nSampleRate, p->m_nSilenceDuration)) *
           p->m_nBytePerOUTSample;
}

static void RenderWriteWord(FILE* out, uint32_t v)
{
    unsigned char b[4];
    b[0] = (unsigned char)v;
    b[1] = (unsigned char)(v >> 8);
    b[2] = (unsigned char)(v >> 16);
    b[3] = (unsigned char)(v >> 24);
    fwrite(b, 1, 4, out);
}

/* Decodes a rendered buffer (channel 1 silent) with a decoder of the same
 * record, in chunks of 1000 pairs, and writes the symbols received. Returns
 * their number. */
static int32_t RenderDecodeCase(const DtmfApi* api, const cDTMFparameters* p, const unsigned char* pcm,
                                int32_t size, FILE* out, char* received)
{
    const int32_t width = p->m_nBytePerOUTSample;
    const int32_t samples = size / width;
    const int32_t pairs = samples + p->m_nSampleRate / 5; /* then 200 ms of silence */
    unsigned char* stereo = (unsigned char*)calloc((size_t)pairs, (size_t)(2 * width));
    cDTMFparameters decoderRecord = *p;
    int32_t decoder, done, i, got = 0, s;
    RENDER_CHECK(stereo != NULL, "no memory for %d pairs", (int)pairs);
    if (stereo == NULL) return 0;
    for (i = 0; i < samples; ++i) memcpy(stereo + (size_t)i * 2 * width, pcm + (size_t)i * width, (size_t)width);
    decoderRecord.m_nBytePerINSample = (int16_t)width;
    decoderRecord.m_nMaxToneDuration = 100; /* case 1 sends 70 ms tones */
    decoder = api->CreateDecoder(64, 0, &decoderRecord);
    RENDER_CHECK(decoder > 0, "decoder creation");
    for (done = 0; decoder > 0 && done < pairs; done += 1000) {
        const int32_t n = pairs - done < 1000 ? pairs - done : 1000;
        RENDER_CHECK(api->Decoder(decoder, stereo + (size_t)done * 2 * width, n) >= 0, "decoding");
    }
    while (decoder > 0 && got < 63 && (s = api->PopSymbolFromReceiveBuffer(decoder, NULL)) >= 0)
        received[got++] = "0123456789ABCD*#"[s];
    received[got] = '\0';
    RenderWriteWord(out, (uint32_t)got);
    fwrite(received, 1, (size_t)got, out);
    if (decoder > 0) RENDER_CHECK(api->DeleteObject(decoder) == 1, "decoder deletion");
    free(stereo);
    return got;
}

/* Every lookup export must answer its failure value for this handle. */
static void RenderCheckNoObject(const DtmfApi* api, int32_t h, const char* what)
{
    int32_t remaining = 12345;
    static const int16_t samples[4] = {0, 0, 0, 0};
    RENDER_CHECK(api->GetOutputBufferSize(h) == -1, "%s %d", what, (int)h);
    RENDER_CHECK(api->GenerateSignal(h) == NULL, "%s %d", what, (int)h);
    RENDER_CHECK(api->Decoder(h, samples, 2) == -1, "%s %d", what, (int)h);
    RENDER_CHECK(api->IsReceiveBufferFull(h) == 0, "%s %d", what, (int)h);
    RENDER_CHECK(api->GetReceiveBufferSizeInSymbols(h) == 0, "%s %d", what, (int)h);
    RENDER_CHECK(api->GetNumberOfSymbolsInReceiveBuffer(h) == -1, "%s %d", what, (int)h);
    RENDER_CHECK(api->GetSymbolInReceiveBuffer(h, 0) == -1, "%s %d", what, (int)h);
    RENDER_CHECK(api->PopSymbolFromReceiveBuffer(h, &remaining) == -1, "%s %d", what, (int)h);
    RENDER_CHECK(remaining == 12345, "%s %d: remaining count written", what, (int)h);
    RENDER_CHECK(api->DeleteObject(h) == 0, "%s %d", what, (int)h);
}

/* Decoder exports given a coder's handle answer as for no object, and leave
 * the coder alone. */
static void RenderCheckWrongKind(const DtmfApi* api, int32_t coder)
{
    int32_t remaining = 12345;
    static const int16_t samples[4] = {0, 0, 0, 0};
    RENDER_CHECK(api->Decoder(coder, samples, 2) == -1, "coder handle %d", (int)coder);
    RENDER_CHECK(api->IsReceiveBufferFull(coder) == 0, "coder handle %d", (int)coder);
    RENDER_CHECK(api->GetReceiveBufferSizeInSymbols(coder) == 0, "coder handle %d", (int)coder);
    RENDER_CHECK(api->GetNumberOfSymbolsInReceiveBuffer(coder) == -1, "coder handle %d", (int)coder);
    RENDER_CHECK(api->GetSymbolInReceiveBuffer(coder, 0) == -1, "coder handle %d", (int)coder);
    RENDER_CHECK(api->PopSymbolFromReceiveBuffer(coder, &remaining) == -1, "coder handle %d",
                 (int)coder);
    RENDER_CHECK(remaining == 12345, "coder handle %d: remaining count written", (int)coder);
}

/* Renders every case into out and runs the handle checks. Expects a freshly
 * loaded library with no object yet. Returns the number of failed checks. */
static int RenderAllCases(const DtmfApi* api, FILE* out)
{
    int32_t handles[RENDER_CASE_COUNT];
    cDTMFparameters record;
    int i;

    RENDER_CHECK(api->GetIDVersion() == DTMF_VERSION_ID, "version 0x%08x",
                 (unsigned)api->GetIDVersion());

    /* Creations that fail consume no handle. */
    RENDER_CHECK(api->CreateCoder(0, kRenderSymbols, NULL) == 0, "zero symbols");
    RENDER_CHECK(api->CreateCoder(RENDER_SYMBOL_COUNT, NULL, NULL) == 0, "null symbol list");
    DTMF_DefaultParameters(&record);
    record.m_nSampleRate = 22050;
    RENDER_CHECK(api->CreateCoder(RENDER_SYMBOL_COUNT, kRenderSymbols, &record) == 0,
                 "22050 Hz record");

    for (i = 0; i < RENDER_CASE_COUNT; ++i) {
        const unsigned char* pcm;
        int32_t size, expected;
        RenderCaseRecord(i, &record);
        handles[i] = api->CreateCoder(RENDER_SYMBOL_COUNT, kRenderSymbols, i == 0 ? NULL : &record);
        RENDER_CHECK(handles[i] == i + 1, "case %d: handle %d", i, (int)handles[i]);
        size = api->GetOutputBufferSize(handles[i]);
        expected = RenderExpectedBytes(&record);
        RENDER_CHECK(size == expected, "case %d: %d bytes, expected %d", i, (int)size, (int)expected);
        pcm = (const unsigned char*)api->GenerateSignal(handles[i]);
        RENDER_CHECK(pcm != NULL, "case %d: no output", i);
        RENDER_CHECK(api->GenerateSignal(handles[i]) == pcm, "case %d: second call moved the buffer",
                     i);
        if (pcm == NULL || size < 0) size = 0;
        RenderWriteWord(out, (uint32_t)size);
        if (size > 0) fwrite(pcm, 1, (size_t)size, out);
        if (pcm != NULL) {
            /* The 15 ms tones of case 2 are shorter than the decoder's shortest tone. */
            char received[64];
            RenderDecodeCase(api, &record, pcm, size, out, received);
            RENDER_CHECK(i == 2 || strcmp(received, "0123456789ABCD*#") == 0, "case %d: received %s", i, received);
        }
    }

    RenderCheckNoObject(api, 0, "handle");
    RenderCheckNoObject(api, -1, "handle");
    RenderCheckNoObject(api, RENDER_CASE_COUNT + 1, "unused handle");
    RenderCheckNoObject(api, 1000, "handle");
    RenderCheckWrongKind(api, handles[0]);
    RENDER_CHECK(api->GetOutputBufferSize(handles[0]) > 0, "coder lost after wrong-kind calls");

    /* Delete the middle one: its handle fails, then the next creation reuses it. */
    RENDER_CHECK(api->DeleteObject(handles[1]) == 1, "delete %d", (int)handles[1]);
    RENDER_CHECK(api->DeleteObject(handles[1]) == 0, "second delete %d", (int)handles[1]);
    RenderCheckNoObject(api, handles[1], "deleted handle");
    handles[1] = api->CreateCoder(RENDER_SYMBOL_COUNT, kRenderSymbols, NULL);
    RENDER_CHECK(handles[1] == 2, "reused handle %d", (int)handles[1]);

    for (i = 0; i < RENDER_CASE_COUNT; ++i)
        RENDER_CHECK(api->DeleteObject(handles[i]) == 1, "delete %d", (int)handles[i]);
    return g_renderFailures;
}

/* Renders every case into the file at path; returns 1 when it could not be
 * opened, else 0 (failed checks are counted in g_renderFailures). */
static int RenderAllCasesToFile(const DtmfApi* api, const char* path)
{
    FILE* out = fopen(path, "wb");
    if (out == NULL) {
        fprintf(stderr, "FAILED: cannot open %s\n", path);
        return 1;
    }
    RenderAllCases(api, out);
    if (fclose(out) != 0) {
        fprintf(stderr, "FAILED: cannot write %s\n", path);
        ++g_renderFailures;
    }
    return 0;
}

#endif
