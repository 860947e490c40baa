// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
/* SpanDSP's DTMF generator: reads lines "SYMBOL TONE_MS GAP_MS LEVEL_DBM0
 * TWIST_DB" from standard input (the low tone at LEVEL_DBM0, the high tone
 * TWIST_DB above it) and writes the presses, each followed by its gap, as
 * headerless 16-bit little-endian 8000 Hz mono PCM to standard output. Built
 * by the corpus generator with
 *   cc -O2 spandsp_tx.c $(pkg-config --cflags --libs spandsp) */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <spandsp.h>

enum { kBlockSamples = 160 };

int main(void)
{
    char symbol[8];
    int tone_ms, gap_ms, level_dbm0, twist_db;
    int16_t block[kBlockSamples];
    while (scanf("%7s %d %d %d %d", symbol, &tone_ms, &gap_ms, &level_dbm0, &twist_db) == 5) {
        dtmf_tx_state_t* tx = dtmf_tx_init(NULL);
        if (tx == NULL) return 1;
        dtmf_tx_set_level(tx, level_dbm0, twist_db);
        dtmf_tx_set_timing(tx, tone_ms, gap_ms);
        dtmf_tx_put(tx, symbol, 1);
        int len;
        while ((len = dtmf_tx(tx, block, kBlockSamples)) > 0)
            if (fwrite(block, sizeof block[0], (size_t)len, stdout) != (size_t)len) return 1;
        dtmf_tx_free(tx);
    }
    return 0;
}
