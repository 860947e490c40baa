// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// What the thread safety costs and what it buys. Run with
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release &&
//   cmake --build build-bench --target dtmf_bench -j2 &&
//   build-bench/bin/dtmf_bench --benchmark_filter='PerCall|Scaling' --benchmark_repetitions=5
//
// PerCall: one DTMF_Decoder call on a small chunk (1 to 144 pairs of the
// realistic stream, 44100 Hz, 16 bits), and one lookup-only export: the
// handle lookup and its guard are a part of every call, so their cost shows
// at its largest here.
//
// Scaling: 1, 2, 4 and 8 threads, each decoding the realistic stream in
// 10 ms chunks on a decoder of its own, all on the one process-wide module.
// pairs_per_s is the aggregate over the threads per wall-clock second; the
// ideal is N times the one-thread figure up to the number of cores. The rows
// with options:2 dither the input (at -70 dB): every decoder draws from
// the one process-wide generator.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench_stream.h"
#include "dtmf.h"
#include "module_session.h"

namespace {

constexpr int32_t kRate = 44100;

const dtmf::bench::Stream& SharedStream()
{
    // Made on first use, which Setup runs before any thread starts.
    static const dtmf::bench::Stream stream = dtmf::bench::RealisticStream(kRate, 2);
    return stream;
}

void LoadModule(const benchmark::State&)
{
    dtmf::bench::ModuleSession::Start();
    SharedStream();
}

void UnloadModule(const benchmark::State&)
{
    dtmf::bench::ModuleSession::Stop();
}

int32_t CreateDecoder(int32_t options = 0)
{
    ::cDTMFparameters p;
    DTMF_DefaultParameters(&p);
    p.m_nSampleRate = kRate;
    p.m_fNoiseLevel = -70.0f;  // audible to nobody, but drawn: the default level draws nothing
    return DTMF_CreateDecoder(256, options, &p);
}

void BM_PerCall_Decoder(benchmark::State& state)
{
    const dtmf::bench::Stream& stream = SharedStream();
    const int32_t chunk = static_cast<int32_t>(state.range(0));
    const int32_t decoder = CreateDecoder();
    const int32_t end = stream.pairs - chunk;
    int32_t done = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DTMF_Decoder(decoder, stream.words.data() + 4 * static_cast<std::size_t>(done), chunk));
        done += chunk;
        if (done > end) {
            done = 0;
            while (DTMF_PopSymbolFromReceiveBuffer(decoder, nullptr) >= 0) {
            }
        }
    }
    DTMF_DeleteObject(decoder);
}
BENCHMARK(BM_PerCall_Decoder)->ArgName("pairs")->Arg(1)->Arg(8)->Arg(36)->Arg(144)->Setup(LoadModule)->Teardown(UnloadModule);

// A call that does almost nothing but find its object.
void BM_PerCall_Lookup(benchmark::State& state)
{
    const int32_t decoder = CreateDecoder();
    for (auto _ : state) benchmark::DoNotOptimize(DTMF_GetNumberOfSymbolsInReceiveBuffer(decoder));
    DTMF_DeleteObject(decoder);
}
BENCHMARK(BM_PerCall_Lookup)->Setup(LoadModule)->Teardown(UnloadModule);

void BM_Scaling_Decoder(benchmark::State& state)
{
    const dtmf::bench::Stream& stream = SharedStream();
    const int32_t chunk = kRate / 100;
    const int32_t decoder = CreateDecoder(static_cast<int32_t>(state.range(0)));
    int32_t detected = 0;
    for (auto _ : state) {
        for (int32_t done = 0; done < stream.pairs; done += chunk) {
            const int32_t n = stream.pairs - done < chunk ? stream.pairs - done : chunk;
            benchmark::DoNotOptimize(DTMF_Decoder(decoder, stream.words.data() + 4 * static_cast<std::size_t>(done), n));
        }
        detected = 0;
        while (DTMF_PopSymbolFromReceiveBuffer(decoder, nullptr) >= 0) ++detected;
    }
    const double pairs = static_cast<double>(stream.pairs) * static_cast<double>(state.iterations());
    state.counters["pairs_per_s"] = benchmark::Counter(pairs, benchmark::Counter::kIsRate);
    state.counters["channels"] = benchmark::Counter(pairs / kRate, benchmark::Counter::kIsRate);
    state.counters["symbols"] = benchmark::Counter(detected, benchmark::Counter::kAvgThreads);
    DTMF_DeleteObject(decoder);
}
BENCHMARK(BM_Scaling_Decoder)
    ->ArgName("options")
    ->Arg(0)
    ->Arg(DTMF_OPTION_DITHER)
    ->ThreadRange(1, 8)
    ->UseRealTime()
    ->Setup(LoadModule)
    ->Teardown(UnloadModule)
    ->Unit(benchmark::kMillisecond);

}  // namespace
