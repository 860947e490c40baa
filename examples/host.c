// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
/* A short C host: renders a few symbols at 48 kHz in 24-bit words, decodes
 * them back (channel 1 silent) and prints both. Exits 1 when they differ. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <dtmf.h>

static const char kKeypad[] = "0123456789ABCD*#";

int main(int argc, char** argv)
{
    const char* text = argc > 1 ? argv[1] : "159D*#";
    const size_t count = strlen(text);
    if (count == 0 || count > 64) return 2;
    int32_t codes[64];
    for (size_t i = 0; i < count; ++i) {
        const char* p = strchr(kKeypad, text[i]);
        codes[i] = p != NULL ? (int32_t)(p - kKeypad) : DTMF_SYMBOL_PAUSE;
    }

    cDTMFparameters params;
    DTMF_DefaultParameters(&params);
    params.m_nSampleRate = 48000;
    params.m_nBytePerOUTSample = 4;
    params.m_nBytePerINSample = 4;

    const int32_t coder = DTMF_CreateCoder((int32_t)count, codes, &params);
    const int32_t decoder = DTMF_CreateDecoder(64, 0, &params);
    if (coder == 0 || decoder == 0) {
        fprintf(stderr, "host: cannot create the coder or the decoder\n");
        return 1;
    }
    const int32_t* pcm = (const int32_t*)DTMF_GenerateSignal(coder);
    const int32_t samples = DTMF_GetOutputBufferSize(coder) / 4;

    /* Interleave as channel 0 and add 100 ms of silence so the last burst ends. */
    const int32_t pairs = samples + params.m_nSampleRate / 10;
    int32_t* stereo = (int32_t*)calloc((size_t)pairs * 2, sizeof(int32_t));
    if (stereo == NULL) return 1;
    for (int32_t i = 0; i < samples; ++i) stereo[2 * i] = pcm[i];
    if (DTMF_Decoder(decoder, stereo, pairs) < 0) {
        fprintf(stderr, "host: the decoder failed\n");
        return 1;
    }

    char received[65];
    int32_t got = 0;
    for (int32_t s; got < 64 && (s = DTMF_PopSymbolFromReceiveBuffer(decoder, NULL)) >= 0;)
        received[got++] = kKeypad[s];
    received[got] = '\0';

    printf("version:  0x%08x\n", (unsigned)DTMF_GetIDVersion());
    printf("sent:     %s\n", text);
    printf("received: %s\n", received);
    free(stereo);
    DTMF_DeleteObject(decoder);
    DTMF_DeleteObject(coder);
    return strcmp(text, received) == 0 ? 0 : 1;
}
