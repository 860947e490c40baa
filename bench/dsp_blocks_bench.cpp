// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// Per-sample cost of the decoder's FIR blocks (the library's own, as the
// decoder runs them) at the decoder's sizes.
// The tap values do not change the cost, so fixed pseudo-random tables of
// the right lengths stand in for the designed sets.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "dsp/fir_complementary.h"
#include "dsp/fir_decimator.h"
#include "dsp/fir_filter.h"
#include "dsp/tone_estimation.h"

namespace {

std::vector<float> Values(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float& x : v) x = dist(gen);
    return v;
}

// Reports samples per second and, inverted, nanoseconds per sample.
void CountSamples(benchmark::State& state, int64_t perIteration)
{
    state.SetItemsProcessed(state.iterations() * perIteration);
    state.counters["ns_per_sample"] = benchmark::Counter(
        static_cast<double>(state.iterations() * perIteration) * 1e-9,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The band-pass filter, 64 taps, in place on 36-sample frames.
void BM_FirFilter64(benchmark::State& state)
{
    const std::vector<float> taps = Values(64, 1);
    std::vector<float> frame = Values(36, 2);
    dtmf::cFirFilter filter;
    filter.Init(64, taps.data());
    for (auto _ : state) {
        filter.Processing(frame.data(), frame.data(), 36);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    CountSamples(state, 36);
}
BENCHMARK(BM_FirFilter64);

// The front-end decimator: 64 taps, factor 4, 144-sample frames; cost per
// input sample.
void BM_FirDecimator64By4(benchmark::State& state)
{
    const std::vector<float> taps = Values(64, 3);
    const std::vector<float> frame = Values(144, 4);
    dtmf::cFirDecimator decimator;
    decimator.Init(64, taps.data(), 4, 144);
    for (auto _ : state) {
        benchmark::DoNotOptimize(decimator.Processing(frame.data(), 144));
        benchmark::ClobberMemory();
    }
    CountSamples(state, 144);
}
BENCHMARK(BM_FirDecimator64By4);

// The band splitter: 181 taps over a burst of 4096 samples in one call.
void BM_FirComplementary181(benchmark::State& state)
{
    const std::vector<float> taps = Values(181, 5);
    const std::vector<float> burst = Values(4096, 6);
    std::vector<float> low(4096), high(4096);
    dtmf::cFirComplementary splitter;
    splitter.Init(181, taps.data(), 36);
    for (auto _ : state) {
        splitter.Processing(low.data(), high.data(), burst.data(), 4096);
        benchmark::DoNotOptimize(low.data());
        benchmark::DoNotOptimize(high.data());
        benchmark::ClobberMemory();
    }
    CountSamples(state, 4096);
}
BENCHMARK(BM_FirComplementary181);

// The tone estimator: 65 taps, one 36-sample block per call.
void BM_ToneEstimation65(benchmark::State& state)
{
    const std::vector<float> taps = Values(65, 7);
    const std::vector<float> block = Values(36, 8);
    dtmf::cToneEstimation estimator;
    estimator.Init(65, taps.data(), 36);
    for (auto _ : state) {
        estimator.Processing(nullptr, nullptr, block.data(), 36);
        benchmark::DoNotOptimize(estimator.Amplitude());
        benchmark::DoNotOptimize(estimator.NormFrequency());
    }
    CountSamples(state, 36);
}
BENCHMARK(BM_ToneEstimation65);

// Both bands of a burst block, as the decoder measures them: two single
// calls, and the paired call that runs the two sets of sums side by side.
void ToneEstimationBands(benchmark::State& state, bool paired)
{
    const std::vector<float> taps = Values(65, 7);
    const std::vector<float> low = Values(36, 8);
    const std::vector<float> high = Values(36, 9);
    dtmf::cToneEstimation lf, hf;
    lf.Init(65, taps.data(), 36);
    hf.Init(65, taps.data(), 36);
    for (auto _ : state) {
        if (paired) {
            dtmf::cToneEstimation::ProcessingPair(lf, low.data(), hf, high.data(), 36);
        } else {
            lf.Processing(nullptr, nullptr, low.data(), 36);
            hf.Processing(nullptr, nullptr, high.data(), 36);
        }
        benchmark::DoNotOptimize(lf.NormFrequency());
        benchmark::DoNotOptimize(hf.NormFrequency());
    }
    CountSamples(state, 2 * 36);
}
void BM_ToneEstimation65_Bands_Single(benchmark::State& s) { ToneEstimationBands(s, false); }
void BM_ToneEstimation65_Bands_Paired(benchmark::State& s) { ToneEstimationBands(s, true); }
BENCHMARK(BM_ToneEstimation65_Bands_Single);
BENCHMARK(BM_ToneEstimation65_Bands_Paired);

}  // namespace
