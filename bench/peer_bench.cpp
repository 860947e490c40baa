// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The coder's throughput, the telephone receiver (DTMF_OPTION_TELEPHONE) on
// the decoder's 44100 Hz stereo stream and, when SpanDSP is installed, its
// DTMF receiver and generator on the same content at their native 8000 Hz
// mono, the telephone receiver on that same 8000 Hz mono content, both
// receivers on a call that is mostly speech and silence with a few keys
// (bench_stream.h's CallStream8k), plus SpanDSP's receiver behind the
// resampling from 44100 Hz stereo that its user must pay (libsoxr). Same units as the decoder rows (see decoder_bench.cpp for
// the command): samples per CPU second, real-time factor, real-time
// channels per core and cycles per sample.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_stream.h"
#include "dtmf.h"
#include "module_session.h"

#if DTMF_BENCH_HAVE_SPANDSP
#include <spandsp.h>
#endif
#if DTMF_BENCH_HAVE_SOXR
#include <soxr.h>
#endif

namespace {

// The coder: create and render the stream's symbols, per audio second made.
void BM_Throughput_Coder(benchmark::State& state)
{
    const int32_t rate = static_cast<int32_t>(state.range(0));
    const int16_t width = static_cast<int16_t>(state.range(1) / 8 == 3 ? 4 : 2);
    const dtmf::bench::ModuleSession module;
    ::cDTMFparameters p;
    DTMF_DefaultParameters(&p);
    p.m_nSampleRate = rate;
    p.m_nBytePerOUTSample = width;
    const std::vector<int32_t> codes = dtmf::bench::StreamCodes();
    double samples = 0.0;
    double cpu = 0.0;
    for (auto _ : state) {
        const double start = dtmf::bench::ThreadCpuSeconds();
        const int32_t coder = DTMF_CreateCoder(static_cast<int32_t>(codes.size()), codes.data(), &p);
        benchmark::DoNotOptimize(DTMF_GenerateSignal(coder));
        samples = static_cast<double>(DTMF_GetOutputBufferSize(coder) / width);
        DTMF_DeleteObject(coder);
        cpu += dtmf::bench::ThreadCpuSeconds() - start;
    }
    dtmf::bench::ReportThroughput(state, samples, rate, cpu, "samples_per_s");
}
BENCHMARK(BM_Throughput_Coder)
    ->ArgNames({"rate", "bits"})
    ->Args({44100, 16})
    ->Args({48000, 16})
    ->Args({44100, 24})
    ->Args({48000, 24})
    ->Unit(benchmark::kMicrosecond);

// The telephone receiver over interleaved pairs or mono words at the
// record's rate, fed in 10 ms chunks; one decoder for all iterations, as in
// the decoder rows (the stream ends in a second of silence).
void RunTelephone(benchmark::State& state, const void* words, int32_t frames, int32_t rate, bool mono)
{
    ::cDTMFparameters p;
    DTMF_TelephoneParameters(&p);
    p.m_nSampleRate = rate;
    p.m_nBytePerINSample = 2;
    const int32_t decoder = DTMF_CreateDecoder(256, DTMF_OPTION_TELEPHONE | (mono ? DTMF_OPTION_MONO : 0), &p);
    if (decoder == 0) {
        state.SkipWithError("the telephone receiver refused the record");
        return;
    }
    const std::size_t frameBytes = mono ? 2 : 4;
    const int32_t chunk = rate / 100;
    const auto* bytes = static_cast<const uint8_t*>(words);
    int32_t detected = 0;
    double cpu = 0.0;
    for (auto _ : state) {
        const double start = dtmf::bench::ThreadCpuSeconds();
        for (int32_t done = 0; done < frames; done += chunk) {
            const int32_t n = frames - done < chunk ? frames - done : chunk;
            benchmark::DoNotOptimize(DTMF_Decoder(decoder, bytes + static_cast<std::size_t>(done) * frameBytes, n));
        }
        detected = 0;
        for (int32_t sym; (sym = DTMF_PopSymbolFromReceiveBuffer(decoder, nullptr)) >= 0;) ++detected;
        cpu += dtmf::bench::ThreadCpuSeconds() - start;
    }
    dtmf::bench::ReportThroughput(state, frames, rate, cpu, mono ? "samples_per_s" : "pairs_per_s");
    state.counters["symbols"] = detected;
    DTMF_DeleteObject(decoder);
}

// The telephone receiver on the decoder rows' 44100 Hz stereo stream, the
// input of BM_Throughput_SpanDSP_Soxr44k1.
void BM_Throughput_Telephone_Stereo44k1(benchmark::State& state)
{
    const dtmf::bench::ModuleSession module;
    const dtmf::bench::Stream s = dtmf::bench::RealisticStream(44100, 2);
    RunTelephone(state, s.words.data(), s.pairs, 44100, false);
}
BENCHMARK(BM_Throughput_Telephone_Stereo44k1)->Unit(benchmark::kMillisecond);

constexpr int kPeerRate = 8000;

// The telephone receiver on a call: mostly speech and silence, a few keys
// (bench_stream.h's CallStream8k), the work a media server does per call.
void BM_Throughput_Telephone_Call8k(benchmark::State& state)
{
    const std::vector<int16_t> content = dtmf::bench::CallStream8k();
    if (content.empty()) {
        state.SkipWithError("no call stream: espeak-ng or sox was missing when dtmf_bench was built");
        return;
    }
    const dtmf::bench::ModuleSession module;
    RunTelephone(state, content.data(), static_cast<int32_t>(content.size()), kPeerRate, true);
}
BENCHMARK(BM_Throughput_Telephone_Call8k)->Unit(benchmark::kMillisecond);

// The telephone receiver under a dial tone and the number dialled after it
// (bench_stream.h's DialToneStream8k).
void BM_Throughput_Telephone_DialTone8k(benchmark::State& state)
{
    const std::vector<int16_t> content = dtmf::bench::DialToneStream8k();
    const dtmf::bench::ModuleSession module;
    RunTelephone(state, content.data(), static_cast<int32_t>(content.size()), kPeerRate, true);
}
BENCHMARK(BM_Throughput_Telephone_DialTone8k)->Unit(benchmark::kMillisecond);

#if DTMF_BENCH_HAVE_SPANDSP

constexpr int kPeerChunk = kPeerRate / 100;  // 10 ms

// The decoder's stream as the peer sees it: the difference of the two
// channels at 8000 Hz in 16 bits. With libsoxr it is the 44100 Hz stream
// resampled; without it, the peer's own generator renders the same digits
// with the same timing, and the same silence and noise follow.
std::vector<int16_t> PeerContent()
{
    std::vector<int16_t> out;
#if DTMF_BENCH_HAVE_SOXR
    const dtmf::bench::Stream s = [] {
        const dtmf::bench::ModuleSession module;
        return dtmf::bench::RealisticStream(44100, 2);
    }();
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_INT16_I);
    out.resize(s.difference.size() * kPeerRate / 44100 + 1000);
    std::size_t done = 0;
    soxr_oneshot(44100, kPeerRate, 1, s.difference.data(), s.difference.size(), nullptr, out.data(), out.size(), &done,
                 &io, nullptr, nullptr);
    out.resize(done);
#else
    dtmf_tx_state_t* tx = dtmf_tx_init(nullptr);
    dtmf_tx_set_timing(tx, 40, 40);
    const std::string digits = dtmf::bench::StreamDigits();
    dtmf_tx_put(tx, digits.c_str(), -1);
    int16_t block[kPeerChunk];
    for (int n; (n = dtmf_tx(tx, block, kPeerChunk)) > 0;) out.insert(out.end(), block, block + n);
    dtmf_tx_free(tx);
    out.resize(out.size() + kPeerRate, 0);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-11, 11);
    for (int16_t& v : out) v = static_cast<int16_t>(v + noise(random));
#endif
    return out;
}

int CountDigits(dtmf_rx_state_t* rx)
{
    char digits[128];
    return static_cast<int>(dtmf_rx_get(rx, digits, sizeof digits - 1));
}

// SpanDSP's receiver at its native rate over content, fed in 10 ms chunks.
void RunSpanDsp(benchmark::State& state, const std::vector<int16_t>& content)
{
    const int total = static_cast<int>(content.size());
    int detected = 0;
    double cpu = 0.0;
    for (auto _ : state) {
        const double start = dtmf::bench::ThreadCpuSeconds();
        dtmf_rx_state_t* rx = dtmf_rx_init(nullptr, nullptr, nullptr);
        for (int done = 0; done < total; done += kPeerChunk) {
            const int n = total - done < kPeerChunk ? total - done : kPeerChunk;
            dtmf_rx(rx, content.data() + done, n);
        }
        detected = CountDigits(rx);
        dtmf_rx_free(rx);
        cpu += dtmf::bench::ThreadCpuSeconds() - start;
    }
    dtmf::bench::ReportThroughput(state, total, kPeerRate, cpu, "samples_per_s");
    state.counters["symbols"] = detected;
}

void BM_Throughput_SpanDSP_Rx8k(benchmark::State& state) { RunSpanDsp(state, PeerContent()); }
BENCHMARK(BM_Throughput_SpanDSP_Rx8k)->Unit(benchmark::kMillisecond);

// The telephone receiver on the content of BM_Throughput_SpanDSP_Rx8k, as
// mono words at 8000 Hz.
void BM_Throughput_Telephone_Mono8k(benchmark::State& state)
{
    const std::vector<int16_t> content = PeerContent();
    const dtmf::bench::ModuleSession module;
    RunTelephone(state, content.data(), static_cast<int32_t>(content.size()), kPeerRate, true);
}
BENCHMARK(BM_Throughput_Telephone_Mono8k)->Unit(benchmark::kMillisecond);

// SpanDSP's receiver on BM_Throughput_Telephone_Call8k's call.
void BM_Throughput_SpanDSP_Call8k(benchmark::State& state)
{
    const std::vector<int16_t> content = dtmf::bench::CallStream8k();
    if (content.empty()) {
        state.SkipWithError("no call stream: espeak-ng or sox was missing when dtmf_bench was built");
        return;
    }
    RunSpanDsp(state, content);
}
BENCHMARK(BM_Throughput_SpanDSP_Call8k)->Unit(benchmark::kMillisecond);

// SpanDSP's receiver on BM_Throughput_Telephone_DialTone8k's stream.
void BM_Throughput_SpanDSP_DialTone8k(benchmark::State& state) { RunSpanDsp(state, dtmf::bench::DialToneStream8k()); }
BENCHMARK(BM_Throughput_SpanDSP_DialTone8k)->Unit(benchmark::kMillisecond);

// SpanDSP's generator: the stream's digits at the same timing.
void BM_Throughput_SpanDSP_Tx8k(benchmark::State& state)
{
    const std::string digits = dtmf::bench::StreamDigits();
    std::vector<int16_t> out(static_cast<std::size_t>(kPeerRate) * 4);
    double samples = 0.0;
    double cpu = 0.0;
    for (auto _ : state) {
        const double start = dtmf::bench::ThreadCpuSeconds();
        dtmf_tx_state_t* tx = dtmf_tx_init(nullptr);
        dtmf_tx_set_timing(tx, 40, 40);
        dtmf_tx_put(tx, digits.c_str(), -1);
        int made = 0;
        for (int n; (n = dtmf_tx(tx, out.data() + made, static_cast<int>(out.size()) - made)) > 0;) made += n;
        benchmark::DoNotOptimize(out.data());
        dtmf_tx_free(tx);
        samples = made;
        cpu += dtmf::bench::ThreadCpuSeconds() - start;
    }
    dtmf::bench::ReportThroughput(state, samples, kPeerRate, cpu, "samples_per_s");
}
BENCHMARK(BM_Throughput_SpanDSP_Tx8k)->Unit(benchmark::kMicrosecond);

#if DTMF_BENCH_HAVE_SOXR
// What a SpanDSP user with a 44100 Hz stereo recording pays: form the
// channel difference, resample it to 8000 Hz (libsoxr at its default
// quality) and run the receiver, chunk by chunk of 10 ms. Counted in input
// pairs, like the decoder rows.
void BM_Throughput_SpanDSP_Soxr44k1(benchmark::State& state)
{
    constexpr int kRate = 44100;
    constexpr int kChunk = kRate / 100;
    const dtmf::bench::ModuleSession module;
    const dtmf::bench::Stream s = dtmf::bench::RealisticStream(kRate, 2);
    const auto* words = reinterpret_cast<const int16_t*>(s.words.data());
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_INT16_I);
    float mono[kChunk];
    int16_t resampled[kChunk];
    int detected = 0;
    double cpu = 0.0;
    for (auto _ : state) {
        const double start = dtmf::bench::ThreadCpuSeconds();
        soxr_t soxr = soxr_create(kRate, kPeerRate, 1, nullptr, &io, nullptr, nullptr);
        dtmf_rx_state_t* rx = dtmf_rx_init(nullptr, nullptr, nullptr);
        for (int done = 0; done < s.pairs; done += kChunk) {
            const int n = s.pairs - done < kChunk ? s.pairs - done : kChunk;
            for (int i = 0; i < n; ++i)
                mono[i] = static_cast<float>(words[2 * (done + i)] - words[2 * (done + i) + 1]) * (1.0f / 32768.0f);
            std::size_t used = 0, made = 0;
            soxr_process(soxr, mono, static_cast<std::size_t>(n), &used, resampled, kChunk, &made);
            dtmf_rx(rx, resampled, static_cast<int>(made));
        }
        detected = CountDigits(rx);
        dtmf_rx_free(rx);
        soxr_delete(soxr);
        cpu += dtmf::bench::ThreadCpuSeconds() - start;
    }
    dtmf::bench::ReportThroughput(state, s.pairs, kRate, cpu, "pairs_per_s");
    state.counters["symbols"] = detected;
}
BENCHMARK(BM_Throughput_SpanDSP_Soxr44k1)->Unit(benchmark::kMillisecond);
#endif

#endif  // DTMF_BENCH_HAVE_SPANDSP

}  // namespace
