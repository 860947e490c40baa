// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
/* SpanDSP's DTMF receiver over headerless 16-bit little-endian 8000 Hz mono
 * PCM on standard input (what `sox FILE -t raw -r 8000 -c 1 -e signed -b 16 -`
 * writes): prints the digits it hears and their count, so a timed run shows
 * that it decoded something. Built by run.py with
 *   cc -O2 spandsp_rx.c $(pkg-config --cflags --libs spandsp) */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <spandsp.h>

enum { kBlockSamples = 160 }; /* 20 ms, as a telephony host feeds it */

static long g_digits = 0;

static void OnDigits(void* user, const char* digits, int len)
{
    (void)user;
    fwrite(digits, 1, (size_t)len, stdout);
    g_digits += len;
}

int main(void)
{
    dtmf_rx_state_t* rx = dtmf_rx_init(NULL, OnDigits, NULL);
    if (rx == NULL) return 1;
    int16_t block[kBlockSamples];
    size_t got;
    while ((got = fread(block, sizeof block[0], kBlockSamples, stdin)) > 0) dtmf_rx(rx, block, (int)got);
    printf("\nsymbols %ld\n", g_digits);
    dtmf_rx_free(rx);
    return 0;
}
