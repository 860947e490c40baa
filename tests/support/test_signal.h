// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// Test-side signals: DTMF synthesised here from two cosines with their own
// raised-cosine edges (independent of the library's coder), helpers to
// interleave channels into the decoder's input words, and to feed a decoder.
#ifndef DTMF_TESTS_SUPPORT_TEST_SIGNAL_H
#define DTMF_TESTS_SUPPORT_TEST_SIGNAL_H

#include <cstdint>
#include <string>
#include <vector>

#include "dtmf.h"

namespace dtmf_test {

// Code of a keypad character (0-9, A-D, *, #), or -1.
int SymbolCode(char c);
// The keypad character of a code 0..15.
char SymbolChar(int code);
// Codes of a string of keypad characters.
std::vector<int32_t> SymbolCodes(const std::string& symbols);

struct ToneShape {
    double toneMs = 40.0;
    double pauseMs = 40.0;    // silence after every tone
    double leadMs = 20.0;     // silence before the first tone
    double levelDb = -12.0;   // peak of the two-tone sum in dB of full scale, as the coder counts it
    double edgeMs = 2.0;      // raised-cosine rise and fall
    double lowOffset = 0.0;   // relative frequency offsets of the two tones
    double highOffset = 0.0;
};

// Mono signal of the symbols in full-scale units.
std::vector<double> SynthesizeDtmf(const std::string& symbols, int rate, const ToneShape& shape);

// Pairs of 16-bit words, or of 32-bit words carrying 24-bit samples.
std::vector<int16_t> Interleave16(const std::vector<double>& ch0, const std::vector<double>& ch1);
std::vector<int32_t> Interleave24(const std::vector<double>& ch0, const std::vector<double>& ch1);

// Mono 16-bit or 32-bit words (as the coder renders them) into pairs with a
// silent channel 1.
std::vector<int16_t> WithSilentChannel(const int16_t* mono, std::size_t count);
std::vector<int32_t> WithSilentChannel(const int32_t* mono, std::size_t count);

// A random stream in full-scale units: symbols of random length, level,
// twist and detuning, pauses of random length, now and then a long silence
// or a tone in both channels, and noise on both channels throughout.
void RandomSymbolStream(int rate, double seconds, unsigned seed, std::vector<double>& ch0, std::vector<double>& ch1);
// Sets stretches of ch to exact zero: the signal is cut into stretches of 1
// to longest samples, and about share of them are silenced.
void SilenceStretches(unsigned seed, double share, std::size_t longest, std::vector<double>& ch);

// Feeds the pairs through DTMF_Decoder in chunks of the given lengths (the
// list is cycled), then pops every symbol; returns them as characters.
std::string DecodePairs(int32_t handle, const void* pairs, std::size_t count, int bytesPerWord,
                        const std::vector<int32_t>& chunkLengths);
// Every symbol in the receive buffer, oldest first, without popping.
std::string ReceiveBufferContents(int32_t handle);

}  // namespace dtmf_test

#endif
