// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// What the throughput benchmarks share: the realistic input stream (digits
// from the coder with pauses, a second of silence and a little noise on both
// channels), the processor's clock, and the counters every row reports.
#ifndef DTMF_BENCH_BENCH_STREAM_H
#define DTMF_BENCH_BENCH_STREAM_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "dtmf.h"

namespace dtmf::bench {

// The symbols of the stream, in order; a pause code is one symbol slot of
// silence.
inline std::vector<int32_t> StreamCodes()
{
    constexpr int32_t kPause = DTMF_SYMBOL_PAUSE;
    return {1, 2, 3, kPause, 4, 5, 6, kPause, kPause, 7, 8, 9, 14, 0, 15, kPause, 10, 11, 12, 13};
}
// The digits the stream carries, as keypad characters.
inline std::string StreamDigits() { return "123456789*0#ABCD"; }

struct Stream {
    std::vector<uint8_t> words;  // interleaved pairs, channel 0 first
    int32_t pairs = 0;
    int32_t rate = 0;
    int16_t width = 2;           // bytes per word
    std::vector<float> difference;  // channel 0 minus channel 1, full scale 1.0
};

// A rendering of the stream's symbols, samples long, then one second of
// silence; channel 0 carries it plus noise of a few steps of 16 bits,
// channel 1 noise only (or nothing, exact zeros, when silent_channel1 is
// set: a mono recording fed as pairs). 24-bit words carry the same 16-bit
// values in bits 8 to 23 and noise in their low byte.
inline Stream StreamFromPcm(const int16_t* pcm, std::size_t samples, int32_t rate, int16_t width,
                            bool silent_channel1 = false)
{
    const std::size_t total = samples + static_cast<std::size_t>(rate);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-8, 8);
    std::uniform_int_distribution<int> low_byte(0, 255);
    Stream s;
    s.rate = rate;
    s.width = width;
    s.pairs = static_cast<int32_t>(total);
    s.words.resize(total * 2 * static_cast<std::size_t>(width));
    s.difference.resize(total);
    for (std::size_t i = 0; i < total; ++i) {
        const int16_t a = static_cast<int16_t>((i < samples ? pcm[i] : 0) + noise(random));
        const int16_t b = static_cast<int16_t>(silent_channel1 ? 0 : noise(random));
        s.difference[i] = static_cast<float>((a - b) / 32768.0);
        if (width == 2) {
            std::memcpy(&s.words[4 * i], &a, 2);
            std::memcpy(&s.words[4 * i + 2], &b, 2);
        } else {
            const int32_t wa = a * 256 + low_byte(random);
            const int32_t wb = silent_channel1 ? 0 : b * 256 + low_byte(random);
            std::memcpy(&s.words[8 * i], &wa, 4);
            std::memcpy(&s.words[8 * i + 4], &wb, 4);
        }
    }
    return s;
}

// The stream of StreamFromPcm over the coder's rendering of StreamCodes()
// at the default timing.
inline Stream RealisticStream(int32_t rate, int16_t width, bool silent_channel1 = false)
{
    ::cDTMFparameters p;
    DTMF_DefaultParameters(&p);
    p.m_nSampleRate = rate;
    const std::vector<int32_t> codes = StreamCodes();
    const int32_t coder = DTMF_CreateCoder(static_cast<int32_t>(codes.size()), codes.data(), &p);
    const auto* pcm = static_cast<const int16_t*>(DTMF_GenerateSignal(coder));
    const std::size_t samples = pcm ? static_cast<std::size_t>(DTMF_GetOutputBufferSize(coder)) / 2 : 0;
    Stream s = StreamFromPcm(pcm, samples, rate, width, silent_channel1);
    DTMF_DeleteObject(coder);
    return s;
}

// Channel 0 of the stream's pairs alone: the words of mono input.
inline std::vector<uint8_t> Channel0Words(const Stream& s)
{
    const std::size_t width = static_cast<std::size_t>(s.width);
    std::vector<uint8_t> words(static_cast<std::size_t>(s.pairs) * width);
    for (std::size_t i = 0; i < static_cast<std::size_t>(s.pairs); ++i)
        std::memcpy(&words[i * width], &s.words[2 * i * width], width);
    return words;
}

// A call as a media server hears it, at 8000 Hz mono in 16 bits: mostly
// speech and silence with a few keys. Speech from espeak-ng, rendered at
// build time (bench/CMakeLists.txt) at 8000 Hz with its peak at -6 dBFS;
// the far party, then silence, four keys, silence, the near party 6 dB
// quieter, silence and one key; keys of 80 ms with 80 ms between them at
// -15 dBFS per tone, noise at -60 dBFS RMS under everything. Empty when the
// speech was not rendered (espeak-ng or sox missing at build time).
inline std::vector<int16_t> CallStream8k()
{
    std::vector<int16_t> out;
#ifdef DTMF_BENCH_CALL_SPEECH
    std::vector<int16_t> speech;
    if (FILE* f = std::fopen(DTMF_BENCH_CALL_SPEECH, "rb")) {
        int16_t buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, sizeof buffer[0], 4096, f)) > 0;)
            speech.insert(speech.end(), buffer, buffer + n);
        std::fclose(f);
    }
    if (speech.empty()) return out;
    constexpr int kRate = 8000;
    std::vector<double> x;
    const auto silence = [&](double seconds) { x.resize(x.size() + static_cast<std::size_t>(seconds * kRate), 0.0); };
    const auto talk = [&](double gain) {
        for (const int16_t v : speech) x.push_back(gain * v / 32768.0);
    };
    const auto keys = [&](const char* digits) {
        static const char kKeypad[] = "123A456B789C*0#D";
        static const double kLow[] = {697.0, 770.0, 852.0, 941.0}, kHigh[] = {1209.0, 1336.0, 1477.0, 1633.0};
        const double amplitude = std::pow(10.0, -15.0 / 20.0);
        for (const char* d = digits; *d; ++d) {
            const int at = static_cast<int>(std::strchr(kKeypad, *d) - kKeypad);
            for (int n = 0; n < kRate * 80 / 1000; ++n) {
                const double t = static_cast<double>(n) / kRate;
                x.push_back(amplitude * (std::sin(6.283185307179586 * kLow[at / 4] * t) +
                                         std::sin(6.283185307179586 * kHigh[at % 4] * t)));
            }
            silence(0.08);
        }
    };
    talk(1.0);
    silence(3.0);
    keys("1234");
    silence(2.0);
    talk(0.5);
    silence(4.0);
    keys("#");
    silence(1.0);
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0.0, std::pow(10.0, -60.0 / 20.0));
    out.reserve(x.size());
    for (const double v : x) {
        const double w = std::round((v + noise(random)) * 32767.0);
        out.push_back(static_cast<int16_t>(std::max(-32768.0, std::min(32767.0, w))));
    }
#endif
    return out;
}
// The keys CallStream8k carries.
constexpr int kCallStreamKeys = 5;

// The start of a call placed by a machine, at 8000 Hz mono in 16 bits: five
// seconds of dial tone (350 and 440 Hz at -13 dBFS each), then the number
// (seven keys of 80 ms with 80 ms between them at -15 dBFS per tone, the
// dial tone gone) and a second of silence; noise at -60 dBFS RMS under
// everything.
inline std::vector<int16_t> DialToneStream8k()
{
    constexpr int kRate = 8000;
    constexpr double kTwoPi = 6.283185307179586;
    std::vector<double> x;
    const double dial = std::pow(10.0, -13.0 / 20.0), key = std::pow(10.0, -15.0 / 20.0);
    for (int n = 0; n < 5 * kRate; ++n) {
        const double t = static_cast<double>(n) / kRate;
        x.push_back(dial * (std::sin(kTwoPi * 350.0 * t) + std::sin(kTwoPi * 440.0 * t)));
    }
    static const char kKeypad[] = "123A456B789C*0#D";
    static const double kLow[] = {697.0, 770.0, 852.0, 941.0}, kHigh[] = {1209.0, 1336.0, 1477.0, 1633.0};
    for (const char* d = "5551234"; *d; ++d) {
        const int at = static_cast<int>(std::strchr(kKeypad, *d) - kKeypad);
        for (int n = 0; n < kRate * 80 / 1000; ++n) {
            const double t = static_cast<double>(n) / kRate;
            x.push_back(key * (std::sin(kTwoPi * kLow[at / 4] * t) + std::sin(kTwoPi * kHigh[at % 4] * t)));
        }
        x.resize(x.size() + kRate * 80 / 1000, 0.0);
    }
    x.resize(x.size() + kRate, 0.0);
    std::mt19937 random(13);
    std::normal_distribution<double> noise(0.0, std::pow(10.0, -60.0 / 20.0));
    std::vector<int16_t> out;
    out.reserve(x.size());
    for (const double v : x) {
        const double w = std::round((v + noise(random)) * 32767.0);
        out.push_back(static_cast<int16_t>(std::max(-32768.0, std::min(32767.0, w))));
    }
    return out;
}

inline double ThreadCpuSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The core's clock while busy, from a chain of dependent additions (one
// cycle each) timed in thread CPU time: performance counters are not
// always available (virtual machines), this works everywhere. Measured
// afresh at each call, right after the row it converts, since the clock a
// virtual core gets moves by a fifth within minutes; the best of three
// short runs, since an interruption only makes one look slower.
inline double CoreClockHz()
{
    constexpr long kRounds = 10000000;
    double best = 0.0;
    for (int run = 0; run < 3; ++run) {
        uint64_t x = 0;
        const double start = ThreadCpuSeconds();
        for (long i = 0; i < kRounds; ++i) {
#if defined(__x86_64__) || defined(__i386__)
            asm volatile("add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0" : "+r"(x));
#else
            x += 4;
            benchmark::DoNotOptimize(x);
#endif
        }
        const double seconds = ThreadCpuSeconds() - start;
        if (seconds > 0.0) best = std::max(best, 4.0 * static_cast<double>(kRounds) / seconds);
    }
    return best;
}

// The counters of a throughput row: samples per CPU second (pairs for the
// stereo decoder, samples for a mono peer), the real-time factor (CPU
// seconds per audio second), the real-time channels per core (audio seconds
// per CPU second: how many streams one core keeps up with) and cycles per
// sample (pair) at the measured clock.
inline void ReportThroughput(benchmark::State& state, double samples_per_iteration, double rate, double cpu_seconds,
                             const char* samples_name)
{
    const double samples = samples_per_iteration * static_cast<double>(state.iterations());
    state.counters[samples_name] = benchmark::Counter(samples, benchmark::Counter::kIsRate);
    state.counters["rtf"] =
        benchmark::Counter(samples / rate, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["channels_per_core"] = benchmark::Counter(samples / rate, benchmark::Counter::kIsRate);
    if (cpu_seconds > 0.0 && samples > 0.0) state.counters["cycles"] = CoreClockHz() * cpu_seconds / samples;
}

}  // namespace dtmf::bench

#endif
