// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "support/test_signal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace dtmf_test {

namespace {
// The position in this string is the symbol code, and kLow and kHigh follow the same order: index
// 10 is 'A', at 697 and 1633 Hz. The three must be changed together.
const char kKeypad[] = "0123456789ABCD*#";
const double kLow[16] = {941, 697, 697, 697, 770, 770, 770, 852, 852, 852, 697, 770, 852, 941, 941, 941};
const double kHigh[16] = {1336, 1209, 1336, 1477, 1209, 1336, 1477, 1209, 1336, 1477,
                          1633, 1633, 1633, 1633, 1209, 1477};
constexpr double kPi = 3.141592653589793;

// Rounds first and then clamps to a symmetric range, so with 32767 an input of 1.2 gives 32767 and
// -1.0 gives -32767, never -32768. The clamp also makes the callers' narrowing to 16 bits
// lossless.
int32_t Quantise(double v, double fullScale)
{
    const double q = std::round(v * fullScale);
    return static_cast<int32_t>(std::max(-fullScale, std::min(fullScale, q)));
}
}  // namespace

int SymbolCode(char c)
{
    const char* p = std::strchr(kKeypad, c);
    // strchr finds the terminating zero as well, so without the first test '\0' would be given the
    // code 16.
    return (c != '\0' && p != nullptr) ? static_cast<int>(p - kKeypad) : -1;
}

char SymbolChar(int code) { return code >= 0 && code < 16 ? kKeypad[code] : '?'; }

std::vector<int32_t> SymbolCodes(const std::string& symbols)
{
    std::vector<int32_t> codes;
    // Characters off the keypad become pauses and are not dropped, so the result has one code per
    // character.
    for (char c : symbols) codes.push_back(SymbolCode(c) >= 0 ? SymbolCode(c) : DTMF_SYMBOL_PAUSE);
    return codes;
}

// The result is the lead silence followed by one tone and pause per character. With the default
// shape at 48000 Hz that is 960 samples and then 1920 + 1920 for each symbol, so two symbols take
// 8640.
std::vector<double> SynthesizeDtmf(const std::string& symbols, int rate, const ToneShape& shape)
{
    const auto samplesOf = [rate](double ms) { return static_cast<std::size_t>(std::lround(ms * rate / 1000.0)); };
    const std::size_t tone = samplesOf(shape.toneMs);
    const std::size_t pause = samplesOf(shape.pauseMs);
    // At least one sample, because the edge length is a divisor below.
    const std::size_t edge = std::max<std::size_t>(1, samplesOf(shape.edgeMs));
    // The two cosines can peak together, so each gets half the requested level: -12 dB is a peak
    // of about 0.251, or 0.126 per tone.
    const double amplitude = 0.5 * std::pow(10.0, shape.levelDb / 20.0);
    std::vector<double> out(samplesOf(shape.leadMs), 0.0);
    for (char c : symbols) {
        const int code = SymbolCode(c);
        if (code < 0) {
            // An unknown character takes the same time as a tone and its pause, so later symbols
            // keep their places.
            out.insert(out.end(), tone + pause, 0.0);
            continue;
        }
        const double wLow = 2.0 * kPi * kLow[code] * (1.0 + shape.lowOffset) / rate;
        const double wHigh = 2.0 * kPi * kHigh[code] * (1.0 + shape.highOffset) / rate;
        for (std::size_t n = 0; n < tone; ++n) {
            double gain = 1.0;
            const std::size_t fromEnd = tone - 1 - n;
            if (n < edge) gain = 0.5 - 0.5 * std::cos(kPi * n / edge);
            // The smaller gain wins, so a tone shorter than two edges still rises and falls
            // without a jump.
            if (fromEnd < edge) gain = std::min(gain, 0.5 - 0.5 * std::cos(kPi * fromEnd / edge));
            out.push_back(amplitude * gain * (std::cos(wLow * n) + std::cos(wHigh * n)));
        }
        out.insert(out.end(), pause, 0.0);
    }
    return out;
}

std::vector<int16_t> Interleave16(const std::vector<double>& ch0, const std::vector<double>& ch1)
{
    const std::size_t n = std::max(ch0.size(), ch1.size());
    // The shorter channel is padded with zeros up to the length of the longer.
    std::vector<int16_t> pairs(2 * n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (i < ch0.size()) pairs[2 * i] = static_cast<int16_t>(Quantise(ch0[i], 32767.0));
        if (i < ch1.size()) pairs[2 * i + 1] = static_cast<int16_t>(Quantise(ch1[i], 32767.0));
    }
    return pairs;
}

std::vector<int32_t> Interleave24(const std::vector<double>& ch0, const std::vector<double>& ch1)
{
    const std::size_t n = std::max(ch0.size(), ch1.size());
    std::vector<int32_t> pairs(2 * n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        // The full scale is 2^23 - 1, so the sample sits in the low 24 bits of its word,
        // sign-extended, and is not shifted up.
        if (i < ch0.size()) pairs[2 * i] = Quantise(ch0[i], 8388607.0);
        if (i < ch1.size()) pairs[2 * i + 1] = Quantise(ch1[i], 8388607.0);
    }
    return pairs;
}

std::vector<int16_t> WithSilentChannel(const int16_t* mono, std::size_t count)
{
    std::vector<int16_t> pairs(2 * count, 0);
    for (std::size_t i = 0; i < count; ++i) pairs[2 * i] = mono[i];
    return pairs;
}

std::vector<int32_t> WithSilentChannel(const int32_t* mono, std::size_t count)
{
    std::vector<int32_t> pairs(2 * count, 0);
    for (std::size_t i = 0; i < count; ++i) pairs[2 * i] = mono[i];
    return pairs;
}

std::string DecodePairs(int32_t handle, const void* pairs, std::size_t count, int bytesPerWord,
                        const std::vector<int32_t>& chunkLengths)
{
    const auto* bytes = static_cast<const uint8_t*>(pairs);
    std::size_t done = 0;
    for (std::size_t k = 0; done < count; ++k) {
        // The last chunk is cut to what remains. The list must not be empty, and it needs a
        // positive length somewhere, or done would never reach count.
        const std::size_t length =
            std::min<std::size_t>(count - done, static_cast<std::size_t>(chunkLengths[k % chunkLengths.size()]));
        // Positions count pairs, and a pair is two words: pair 100 of 16-bit input starts at byte
        // 400.
        if (DTMF_Decoder(handle, bytes + done * 2 * bytesPerWord, static_cast<int32_t>(length)) < 0) return "<error>";
        done += length;
    }
    std::string symbols;
    // Symbols are popped only after the whole input is fed, so the receive buffer must hold them
    // all until then. A negative result ends the loop.
    for (int32_t s; (s = DTMF_PopSymbolFromReceiveBuffer(handle, nullptr)) >= 0;) symbols += SymbolChar(s);
    return symbols;
}

std::string ReceiveBufferContents(int32_t handle)
{
    std::string symbols;
    const int32_t count = DTMF_GetNumberOfSymbolsInReceiveBuffer(handle);
    for (int32_t i = 0; i < count; ++i) symbols += SymbolChar(DTMF_GetSymbolInReceiveBuffer(handle, i));
    return symbols;
}

void RandomSymbolStream(int rate, double seconds, unsigned seed, std::vector<double>& ch0, std::vector<double>& ch1)
{
    // Everything random comes from this one generator, so adding, removing or reordering a draw
    // changes the rest of the stream for a given seed.
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const std::size_t total = static_cast<std::size_t>(seconds * rate);
    ch0.clear();
    ch1.clear();
    while (ch0.size() < total) {
        ToneShape shape;
        // Mostly valid symbols, some too short, too weak or detuned.
        shape.toneMs = 28.0 + 30.0 * u(gen);
        shape.pauseMs = 30.0 + 50.0 * u(gen);
        shape.leadMs = (u(gen) < 0.1) ? 300.0 * u(gen) : 0.0;
        shape.levelDb = -32.0 + 28.0 * u(gen);
        // Up to 1.25 % either way, drawn separately for each tone; for 941 Hz that is at most
        // about 11.8 Hz.
        shape.lowOffset = 0.025 * (u(gen) - 0.5);
        shape.highOffset = 0.025 * (u(gen) - 0.5);
        const std::string symbol(1, SymbolChar(static_cast<int>(gen() % 16)));
        const std::vector<double> tone = SynthesizeDtmf(symbol, rate, shape);
        const bool commonMode = u(gen) < 0.1;
        for (double v : tone) {
            ch0.push_back(v);
            ch1.push_back(commonMode ? v : 0.0);
        }
    }
    // The loop adds whole symbols and usually overshoots, so the last one may be cut off here.
    ch0.resize(total);
    ch1.resize(total);
    std::normal_distribution<double> noise(0.0, 1.0);
    const double level0 = 3e-4, level1 = 2e-4;
    for (std::size_t i = 0; i < total; ++i) {
        // Noise is added after the resize so that it also covers the pauses. On channel 0 its
        // deviation is about 10 steps of a 16-bit word.
        ch0[i] += level0 * noise(gen);
        ch1[i] += level1 * noise(gen);
    }
}


void SilenceStretches(unsigned seed, double share, std::size_t longest, std::vector<double>& ch)
{
    std::mt19937 gen(seed);
    // The minimum of 1 guarantees that the loop below advances; longest must be at least 1 too.
    std::uniform_int_distribution<std::size_t> length(1, longest);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (std::size_t i = 0; i < ch.size();) {
        const std::size_t n = std::min(ch.size() - i, length(gen));
        // u is below 1, so a share of 1 silences every stretch and 0 silences none. Stretches not
        // chosen are left untouched.
        if (u(gen) < share) std::fill(ch.begin() + static_cast<std::ptrdiff_t>(i), ch.begin() + static_cast<std::ptrdiff_t>(i + n), 0.0);
        i += n;
    }
}

}  // namespace dtmf_test
