// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The filter-sum kernels alone at the decoder's sizes: 36 outputs of 64
// taps (a band-pass frame, a decimator frame with factor 4): the AVX2
// kernels whose paired groups share each unaligned load (Unaligned) and the
// portable kernel. Reported as multiply-adds per cycle at the measured core
// clock (the floor of the decoder's front end is 8 per cycle with two FMA
// units).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_stream.h"
#include "dsp/coefficients.h"
#include "dsp/fir_kernel_variants.h"
#include "dsp/fir_kernels.h"

namespace {

void Kernel(benchmark::State& state, int factor, bool portable)
{
    const int taps = 64, count = 36;
    const std::ptrdiff_t length = 1024;
    std::vector<double> storage(dtmf::FirAllocation(factor * dtmf::FirRowDoubles(length)));
    double* rows = dtmf::FirAlign(storage.data());
    const std::ptrdiff_t stride = dtmf::FirRowDoubles(length);
    std::vector<float> samples(static_cast<std::size_t>(length), 0.25f);
    for (int r = 0; r < factor; ++r) dtmf::FirWrite(rows + r * stride, samples.data(), 900, 1);
    double out[dtmf::kFirPassOutputs];
    const int column = 100 + static_cast<int>(state.range(0));
    double cpu = 0.0;
    for (auto _ : state) {
        const double start = dtmf::bench::ThreadCpuSeconds();
        for (int k = 0; k < 100; ++k) {
            if (portable)
                dtmf::fir_kernels::PolyphasePortable(dtmf::BandpassCoefficients, taps, factor, rows, stride, column,
                                                     count, out);
            else
                dtmf::FirSumsPolyphase(dtmf::BandpassCoefficients, taps, factor, rows, stride, column, count, out);
            benchmark::DoNotOptimize(out);
        }
        cpu += dtmf::bench::ThreadCpuSeconds() - start;
    }
    const double macs = 100.0 * taps * count * static_cast<double>(state.iterations());
    state.counters["macs_per_cycle"] = macs / (cpu * dtmf::bench::CoreClockHz());
}

void BM_FirKernel_Linear_Unaligned(benchmark::State& s) { Kernel(s, 1, false); }
void BM_FirKernel_Linear_Portable(benchmark::State& s) { Kernel(s, 1, true); }
void BM_FirKernel_Polyphase4_Unaligned(benchmark::State& s) { Kernel(s, 4, false); }
BENCHMARK(BM_FirKernel_Linear_Unaligned)->DenseRange(0, 3);
BENCHMARK(BM_FirKernel_Linear_Portable)->Arg(0);
BENCHMARK(BM_FirKernel_Polyphase4_Unaligned)->DenseRange(0, 1);

}  // namespace
