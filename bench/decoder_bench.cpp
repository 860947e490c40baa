// Decoder throughput on a realistic stream: digits from the coder with
// pauses and stretches of silence, channel 1 carrying low noise, fed in
// 10 ms chunks as a host would.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "dtmf.h"
#include "interface/module_state.h"

namespace {

std::vector<int16_t> RealisticStream(int32_t rate)
{
    ::cDTMFparameters p;
    DTMF_DefaultParameters(&p);
    p.m_nSampleRate = rate;
    const int32_t codes[] = {1, 2, 3, 16, 4, 5, 6, 16, 16, 7, 8, 9, 14, 0, 15, 16, 10, 11, 12, 13};
    const int32_t coder = DTMF_CreateCoder(20, codes, &p);
    const auto* pcm = static_cast<const int16_t*>(DTMF_GenerateSignal(coder));
    const std::size_t samples = static_cast<std::size_t>(DTMF_GetOutputBufferSize(coder)) / 2;
    const std::size_t silence = static_cast<std::size_t>(rate);  // a second of quiet after the digits
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-8, 8);
    std::vector<int16_t> pairs(2 * (samples + silence));
    for (std::size_t i = 0; i < samples + silence; ++i) {
        pairs[2 * i] = static_cast<int16_t>((i < samples ? pcm[i] : 0) + noise(random));
        pairs[2 * i + 1] = static_cast<int16_t>(noise(random));
    }
    DTMF_DeleteObject(coder);
    return pairs;
}

void BM_Decoder(benchmark::State& state)
{
    const int32_t rate = static_cast<int32_t>(state.range(0));
    dtmf::ModuleStaticConstruct();
    dtmf::ModuleProcessAttach();
    const std::vector<int16_t> stream = RealisticStream(rate);
    const int32_t pairs = static_cast<int32_t>(stream.size() / 2);
    const int32_t chunk = rate / 100;
    ::cDTMFparameters p;
    DTMF_DefaultParameters(&p);
    p.m_nSampleRate = rate;
    const int32_t decoder = DTMF_CreateDecoder(256, 0, &p);
    for (auto _ : state) {
        for (int32_t done = 0; done < pairs; done += chunk) {
            const int32_t n = pairs - done < chunk ? pairs - done : chunk;
            benchmark::DoNotOptimize(DTMF_Decoder(decoder, stream.data() + 2 * done, n));
        }
        for (int32_t s; (s = DTMF_PopSymbolFromReceiveBuffer(decoder, nullptr)) >= 0;) benchmark::DoNotOptimize(s);
    }
    const double processed = static_cast<double>(pairs) * static_cast<double>(state.iterations());
    state.counters["pairs_per_s"] = benchmark::Counter(processed, benchmark::Counter::kIsRate);
    state.counters["realtime_x"] = benchmark::Counter(processed / rate, benchmark::Counter::kIsRate);
    DTMF_DeleteObject(decoder);
    dtmf::ModuleProcessDetach();
    dtmf::ModuleStaticDestruct();
}
BENCHMARK(BM_Decoder)->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond);

}  // namespace
