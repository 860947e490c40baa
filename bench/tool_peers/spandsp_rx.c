/* Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
 * Decodes DTMF from 8000 Hz 16-bit little-endian mono samples on standard
 * input with SpanDSP's receiver at its defaults; prints the digits. */
#include <stdint.h>
#include <stdio.h>

#include <spandsp.h>

static void on_digits(void* user, const char* digits, int count)
{
    (void)user;
    fwrite(digits, 1, (size_t)count, stdout);
}

int main(void)
{
    dtmf_rx_state_t* rx = dtmf_rx_init(NULL, on_digits, NULL);
    int16_t samples[160];
    size_t got;
    if (rx == NULL) return 1;
    while ((got = fread(samples, sizeof samples[0], 160, stdin)) > 0) dtmf_rx(rx, samples, (int)got);
    /* Silence after the end, so that a last digit completes. */
    for (int i = 0; i < 160; ++i) samples[i] = 0;
    for (int i = 0; i < 10; ++i) dtmf_rx(rx, samples, 160);
    putchar('\n');
    return 0;
}
