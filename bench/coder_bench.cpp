// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// Rendering speed of the coder: a 16-symbol string, created and rendered
// once per iteration (a coder renders only once), at both sample rates and
// both sample widths. Reported as output samples per second.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "coder/dtmf_coder.h"

namespace {

void BM_GenerateSignal(benchmark::State& state)
{
    ::cDTMFparameters p;
    DTMF_DefaultParameters(&p);
    p.m_nSampleRate = static_cast<int32_t>(state.range(0));
    p.m_nBytePerOUTSample = static_cast<int16_t>(state.range(1));
    const int32_t codes[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    int64_t samples = 0;
    for (auto _ : state) {
        dtmf::cDTMFcoder coder;
        if (coder.Create(16, codes, &p) != 1) {
            state.SkipWithError("Create failed");
            break;
        }
        uint8_t* out = coder.GenerateSignal();
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
        samples += coder.GetOutputBufferSize() / p.m_nBytePerOUTSample;
    }
    state.SetItemsProcessed(samples);  // items_per_second: output samples per second
}

BENCHMARK(BM_GenerateSignal)
    ->ArgNames({"rate", "bytes"})
    ->Args({44100, 2})
    ->Args({48000, 2})
    ->Args({44100, 4})
    ->Args({48000, 4})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
