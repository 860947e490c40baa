// Throughput of the library against its peer, in one binary. Run with
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release &&
//   cmake --build build-bench --target dtmf_bench -j8 &&
//   build-bench/bin/dtmf_bench --benchmark_filter=Throughput
//
// Decoder: a realistic stream (digits from the coder, pauses, a second of
// silence, a little noise on both channels) at 44100 and 48000 Hz in 16-bit
// and 24-bit words, fed in 10 ms chunks as a host would. Each row reports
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
#include "interface/module_state.h"

namespace {

void BM_Throughput_Decoder(benchmark::State& state)
{
    const int32_t rate = static_cast<int32_t>(state.range(0));
    const int16_t width = static_cast<int16_t>(state.range(1) / 8 == 3 ? 4 : 2);
    dtmf::ModuleStaticConstruct();
    dtmf::ModuleProcessAttach();
    const dtmf_bench::Stream stream = dtmf_bench::RealisticStream(rate, width);
    const int32_t chunk = rate / 100;
    const std::size_t pairBytes = 2 * static_cast<std::size_t>(width);
    ::cDTMFparameters p;
    DTMF_DefaultParameters(&p);
    p.m_nSampleRate = rate;
    p.m_nBytePerINSample = width;
    const int32_t decoder = DTMF_CreateDecoder(256, 0, &p);
    int32_t detected = 0;
    double cpu = 0.0;
    for (auto _ : state) {
        const double start = dtmf_bench::ThreadCpuSeconds();
        for (int32_t done = 0; done < stream.pairs; done += chunk) {
            const int32_t n = stream.pairs - done < chunk ? stream.pairs - done : chunk;
            benchmark::DoNotOptimize(DTMF_Decoder(decoder, stream.words.data() + static_cast<std::size_t>(done) * pairBytes, n));
        }
        detected = 0;
        for (int32_t s; (s = DTMF_PopSymbolFromReceiveBuffer(decoder, nullptr)) >= 0;) ++detected;
        cpu += dtmf_bench::ThreadCpuSeconds() - start;
    }
    dtmf_bench::ReportThroughput(state, stream.pairs, rate, cpu, "pairs_per_s");
    state.counters["symbols"] = detected;
    DTMF_DeleteObject(decoder);
    dtmf::ModuleProcessDetach();
    dtmf::ModuleStaticDestruct();
}
BENCHMARK(BM_Throughput_Decoder)
    ->ArgNames({"rate", "bits"})
    ->Args({44100, 16})
    ->Args({48000, 16})
    ->Args({44100, 24})
    ->Args({48000, 24})
    ->Unit(benchmark::kMillisecond);

// The clock the cycle counts are based on.
void BM_Throughput_CoreClock(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(dtmf_bench::CoreClockHz());
    state.counters["GHz"] = dtmf_bench::CoreClockHz() * 1e-9;
}
BENCHMARK(BM_Throughput_CoreClock)->Iterations(1);

}  // namespace
