// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
/* G.729 Annex A through libbcg729: encodes headerless 16-bit little-endian
 * 8000 Hz mono PCM from standard input in 10 ms frames (no voice activity
 * detection) and writes what the decoder makes of the bit stream to standard
 * output, in the same format. Built by the corpus generator with
 *   cc -O2 g729a_round_trip.c $(pkg-config --cflags --libs libbcg729) */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <bcg729/decoder.h>
#include <bcg729/encoder.h>

enum { kFrameSamples = 80 };

int main(void)
{
    bcg729EncoderChannelContextStruct* encoder = initBcg729EncoderChannel(0);
    bcg729DecoderChannelContextStruct* decoder = initBcg729DecoderChannel();
    if (encoder == NULL || decoder == NULL) return 1;
    int16_t frame[kFrameSamples];
    int16_t decoded[kFrameSamples];
    uint8_t bits[16];
    size_t got;
    while ((got = fread(frame, sizeof frame[0], kFrameSamples, stdin)) > 0) {
        if (got < kFrameSamples) memset(frame + got, 0, (kFrameSamples - got) * sizeof frame[0]);
        uint8_t length = 0;
        bcg729Encoder(encoder, frame, bits, &length);
        bcg729Decoder(decoder, bits, length, 0, 0, 0, decoded);
        if (fwrite(decoded, sizeof decoded[0], got, stdout) != got) return 1;
    }
    closeBcg729EncoderChannel(encoder);
    closeBcg729DecoderChannel(decoder);
    return 0;
}
