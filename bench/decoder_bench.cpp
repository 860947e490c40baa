// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// Throughput of the library against its peer, in one binary. Run with
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release &&
//   cmake --build build-bench --target dtmf_bench -j8 &&
//   build-bench/bin/dtmf_bench --benchmark_filter=Throughput
//
// Decoder: a realistic stream (digits from the coder, pauses, a second of
// silence, a little noise on both channels) at 44100 and 48000 Hz in 16-bit
// and 24-bit words, fed in 10 ms chunks as a host would. The rows with
// input:silent have channel 1 all zeros (a mono recording fed as pairs),
// those with input:mono feed the same channel 0 as mono words. Each row reports
// sample pairs per CPU second (pairs_per_s), the real-time factor (rtf, CPU
// seconds per audio second), real-time channels per core (channels_per_core,
// audio seconds per CPU second) and cycles per pair at the measured core
// clock (BM_Throughput_CoreClock). The coder and, when SpanDSP (and libsoxr)
// are installed, SpanDSP's receiver and generator on the same content are
// in peer_bench.cpp, in the same units.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench_stream.h"
#include "dtmf.h"
#include "module_session.h"

namespace {

enum Input { kStereo = 0, kSilentChannel1 = 1, kMono = 2 };

void BM_Throughput_Decoder(benchmark::State& state)
{
    const int32_t rate = static_cast<int32_t>(state.range(0));
    const int16_t width = static_cast<int16_t>(state.range(1) / 8 == 3 ? 4 : 2);
    const auto input = static_cast<Input>(state.range(2));
    const dtmf::bench::ModuleSession module;
    const dtmf::bench::Stream stream = dtmf::bench::RealisticStream(rate, width, input != kStereo);
    const std::vector<uint8_t> words = input == kMono ? dtmf::bench::Channel0Words(stream) : stream.words;
    const int32_t chunk = rate / 100;
    const std::size_t frameBytes = (input == kMono ? 1 : 2) * static_cast<std::size_t>(width);
    ::cDTMFparameters p;
    DTMF_DefaultParameters(&p);
    p.m_nSampleRate = rate;
    p.m_nBytePerINSample = width;
    const int32_t decoder = DTMF_CreateDecoder(256, input == kMono ? DTMF_OPTION_MONO : 0, &p);
    int32_t detected = 0;
    double cpu = 0.0;
    for (auto _ : state) {
        const double start = dtmf::bench::ThreadCpuSeconds();
        for (int32_t done = 0; done < stream.pairs; done += chunk) {
            const int32_t n = stream.pairs - done < chunk ? stream.pairs - done : chunk;
            benchmark::DoNotOptimize(DTMF_Decoder(decoder, words.data() + static_cast<std::size_t>(done) * frameBytes, n));
        }
        detected = 0;
        for (int32_t s; (s = DTMF_PopSymbolFromReceiveBuffer(decoder, nullptr)) >= 0;) ++detected;
        cpu += dtmf::bench::ThreadCpuSeconds() - start;
    }
    dtmf::bench::ReportThroughput(state, stream.pairs, rate, cpu, "pairs_per_s");
    state.counters["symbols"] = detected;
    DTMF_DeleteObject(decoder);
}
BENCHMARK(BM_Throughput_Decoder)
    ->ArgNames({"rate", "bits", "input"})
    ->Args({44100, 16, kStereo})
    ->Args({48000, 16, kStereo})
    ->Args({44100, 24, kStereo})
    ->Args({48000, 24, kStereo})
    ->Args({44100, 16, kSilentChannel1})
    ->Args({44100, 16, kMono})
    ->Args({48000, 24, kMono})
    ->Unit(benchmark::kMillisecond);

// The clock as the cycle counts measure it (each row measures its own).
void BM_Throughput_CoreClock(benchmark::State& state)
{
    double hz = 0.0;
    for (auto _ : state) hz = dtmf::bench::CoreClockHz();
    state.counters["GHz"] = hz * 1e-9;
}
BENCHMARK(BM_Throughput_CoreClock)->Iterations(1);

}  // namespace
