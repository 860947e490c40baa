// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
/* dtmf_demo: renders a symbol string with the coder, feeds it to the
 * decoder in 10 ms chunks (channel 1 silent) and prints what came back. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dtmf.h"

/* Each symbol's character, at the header's code for it. */
static const char kKeypad[DTMF_SYMBOL_PAUSE + 1] = {
    [DTMF_SYMBOL_0] = '0', [DTMF_SYMBOL_1] = '1', [DTMF_SYMBOL_2] = '2', [DTMF_SYMBOL_3] = '3',
    [DTMF_SYMBOL_4] = '4', [DTMF_SYMBOL_5] = '5', [DTMF_SYMBOL_6] = '6', [DTMF_SYMBOL_7] = '7',
    [DTMF_SYMBOL_8] = '8', [DTMF_SYMBOL_9] = '9', [DTMF_SYMBOL_A] = 'A', [DTMF_SYMBOL_B] = 'B',
    [DTMF_SYMBOL_C] = 'C', [DTMF_SYMBOL_D] = 'D', [DTMF_SYMBOL_STAR] = '*', [DTMF_SYMBOL_HASH] = '#',
    [DTMF_SYMBOL_PAUSE] = '\0'};

// The table is indexed by symbol code, so the distance from its start to the matching character is
// the code. This needs every code below the pause filled, because strchr stops at the first zero
// byte. A character not on the keypad, such as a space, becomes a pause.
static int32_t SymbolCode(char c)
{
    const char upper = (c >= 'a' && c <= 'd') ? (char)(c - 'a' + 'A') : c;
    const char* p = strchr(kKeypad, upper);
    return (p != NULL && c != '\0') ? (int32_t)(p - kKeypad) : DTMF_SYMBOL_PAUSE;
}

int main(int argc, char** argv)
{
    // Without an argument the table itself is the text: its pause entry is the zero that ends the
    // string.
    const char* text = argc > 1 ? argv[1] : kKeypad;
    enum { kMaxSymbols = 1024 };
    int32_t codes[kMaxSymbols];
    int32_t count = 0;
    for (const char* c = text; *c != '\0' && count < kMaxSymbols; ++c) codes[count++] = SymbolCode(*c);

    const int32_t coder = DTMF_CreateCoder(count, codes, NULL);
    if (coder == 0) {
        fprintf(stderr, "dtmf_demo: cannot render \"%s\"\n", text);
        return 1;
    }
    const int16_t* pcm = (const int16_t*)DTMF_GenerateSignal(coder);
    // The size is in bytes, two for each 16-bit sample.
    const int32_t samples = DTMF_GetOutputBufferSize(coder) / 2;
    const int32_t rate = 44100;
    const int32_t tail = rate / 5; /* 200 ms of silence after the last symbol */
    const int32_t pairs = samples + tail;
    // Zeroed memory supplies the silence: the loop below writes only the even elements of the
    // first samples pairs, leaving channel 1 and the tail at zero.
    int16_t* stereo = (int16_t*)calloc((size_t)pairs * 2, sizeof(int16_t));
    if (stereo == NULL) return 1;
    for (int32_t i = 0; i < samples; ++i) stereo[2 * i] = pcm[i];

    const int32_t decoder = DTMF_CreateDecoder(kMaxSymbols, 0, NULL);
    if (decoder == 0) {
        fprintf(stderr, "dtmf_demo: cannot create a decoder\n");
        return 1;
    }
    char received[kMaxSymbols + 1];
    int32_t got = 0;
    const int32_t chunk = rate / 100;
    for (int32_t done = 0; done < pairs; done += chunk) {
        // The last chunk may be short: 1000 pairs would go in as 441, 441 and 118.
        const int32_t n = pairs - done < chunk ? pairs - done : chunk;
        // done counts pairs, hence the doubled offset into the interleaved words.
        if (DTMF_Decoder(decoder, stereo + 2 * done, n) < 0) {
            fprintf(stderr, "dtmf_demo: the decoder failed\n");
            return 1;
        }
        // Emptied after each chunk until a negative code comes back; the same table turns codes
        // into characters again.
        for (int32_t s; (s = DTMF_PopSymbolFromReceiveBuffer(decoder, NULL)) >= 0 && got < kMaxSymbols;)
            received[got++] = kKeypad[s];
    }
    received[got] = '\0';

    printf("library version 0x%08x\n", (unsigned)DTMF_GetIDVersion());
    printf("sent:     %s\n", text);
    printf("rendered: %d samples at %d Hz, 16-bit, channel 0 of %d pairs\n", samples, rate, pairs);
    printf("received: %s\n", received);
    DTMF_DeleteObject(decoder);
    DTMF_DeleteObject(coder);
    free(stereo);
    return 0;
}
