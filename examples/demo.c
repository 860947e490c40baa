/* Renders a symbol string with the coder and reports what it produced. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dtmf.h"

static int SymbolCode(char c)
{
    static const char symbols[] = "0123456789ABCD*#";
    const char* p = strchr(symbols, c >= 'a' && c <= 'd' ? c - 'a' + 'A' : c);
    return (p != NULL && c != '\0') ? (int)(p - symbols) : DTMF_SYMBOL_PAUSE;
}

int main(int argc, char** argv)
{
    const char* text = argc > 1 ? argv[1] : "0123456789ABCD*#";
    int32_t codes[256];
    int32_t count = 0;
    for (const char* c = text; *c != '\0' && count < 256; ++c) codes[count++] = SymbolCode(*c);

    int32_t coder = DTMF_CreateCoder(count, codes, NULL);
    if (coder == 0) {
        fprintf(stderr, "dtmf_demo: cannot create a coder for \"%s\"\n", text);
        return 1;
    }
    const int16_t* pcm = (const int16_t*)DTMF_GenerateSignal(coder);
    int32_t bytes = DTMF_GetOutputBufferSize(coder);
    int peak = 0;
    for (int32_t i = 0; i < bytes / 2; ++i) {
        int v = abs(pcm[i]);
        if (v > peak) peak = v;
    }
    printf("library version 0x%08x\n", (unsigned)DTMF_GetIDVersion());
    printf("sent:     %s\n", text);
    printf("rendered: %d samples (%d bytes) at 44100 Hz, 16-bit, peak %d\n", bytes / 2, bytes, peak);
    DTMF_DeleteObject(coder);
    return 0;
}
