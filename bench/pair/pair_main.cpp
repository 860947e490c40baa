// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// dtmf_pair: two builds of the shared library side by side in one process,
// on the throughput benchmarks' streams. Each round decodes every stream
// once with each build, in alternating order, and the figure is the median
// of the rounds' time ratios: on a machine whose other work slows whole
// stretches of seconds, a ratio taken within a round resolves a percent,
// where separate runs of the benchmarks drift by tens.
//
//   build/bin/dtmf_pair OLD/libdtmf.so NEW/libdtmf.so [ROUNDS]
//
// Both libraries are used only through the exports; the streams are made
// with the first one's coder.
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_stream.h"
#include "dtmf.h"

namespace {

struct sLibrary {
    decltype(&DTMF_CreateCoder) createCoder = nullptr;
    decltype(&DTMF_GenerateSignal) generate = nullptr;
    decltype(&DTMF_GetOutputBufferSize) outputSize = nullptr;
    decltype(&DTMF_CreateDecoder) createDecoder = nullptr;
    decltype(&DTMF_Decoder) decode = nullptr;
    decltype(&DTMF_PopSymbolFromReceiveBuffer) pop = nullptr;
    decltype(&DTMF_DeleteObject) remove = nullptr;

    bool Load(const char* path)
    {
        void* h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (h == nullptr) {
            std::fprintf(stderr, "dtmf_pair: %s\n", dlerror());
            return false;
        }
        const auto find = [h](auto& f, const char* name) {
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(h, name));
            return f != nullptr;
        };
        return find(createCoder, "DTMF_CreateCoder") && find(generate, "DTMF_GenerateSignal") &&
               find(outputSize, "DTMF_GetOutputBufferSize") && find(createDecoder, "DTMF_CreateDecoder") &&
               find(decode, "DTMF_Decoder") && find(pop, "DTMF_PopSymbolFromReceiveBuffer") &&
               find(remove, "DTMF_DeleteObject");
    }
};

struct sCase {
    std::string name;
    std::vector<uint8_t> words;
    int32_t frames = 0;
    std::size_t frameBytes = 0;
    cDTMFparameters params{};
    int32_t options = 0;
};

// The stream's symbols from lib's coder at rate.
dtmf::bench::Stream CoderStream(const sLibrary& lib, int32_t rate, bool silentChannel1)
{
    ::cDTMFparameters p;
    DTMF_DefaultParameters(&p);
    p.m_nSampleRate = rate;
    const std::vector<int32_t> codes = dtmf::bench::StreamCodes();
    const int32_t coder = lib.createCoder(static_cast<int32_t>(codes.size()), codes.data(), &p);
    const auto* pcm = static_cast<const int16_t*>(lib.generate(coder));
    const std::size_t samples = pcm ? static_cast<std::size_t>(lib.outputSize(coder)) / 2 : 0;
    dtmf::bench::Stream s = dtmf::bench::StreamFromPcm(pcm, samples, rate, 2, silentChannel1);
    lib.remove(coder);
    return s;
}

// The coder renders at 44.1 and 48 kHz only: at 8 kHz the keys are two
// sines each, 70 ms on and 70 ms off, then the stream's second of silence.
std::vector<int16_t> Keys8k()
{
    constexpr double kPi = 3.141592653589793;
    constexpr double kRows[] = {697, 770, 852, 941};
    constexpr double kColumns[] = {1209, 1336, 1477, 1633};
    const std::string keys = "123A456B789C*0#D";
    std::vector<int16_t> pcm;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const double low = kRows[k / 4], high = kColumns[k % 4];
        for (int i = 0; i < 560; ++i)
            pcm.push_back(static_cast<int16_t>(
                std::lround(6000.0 * (std::sin(2 * kPi * low * i / 8000.0) + std::sin(2 * kPi * high * i / 8000.0)))));
        pcm.resize(pcm.size() + 560, 0);
    }
    return pcm;
}

std::vector<sCase> Cases(const sLibrary& lib)
{
    std::vector<sCase> cases;
    const auto add = [&cases](const std::string& name, std::vector<uint8_t> words, std::size_t frameBytes,
                              int32_t rate, bool telephone, int32_t options) {
        sCase c;
        c.name = name;
        c.frames = static_cast<int32_t>(words.size() / frameBytes);
        c.words = std::move(words);
        c.frameBytes = frameBytes;
        if (telephone)
            DTMF_TelephoneParameters(&c.params);
        else
            DTMF_DefaultParameters(&c.params);
        c.params.m_nSampleRate = rate;
        c.options = options | (telephone ? DTMF_OPTION_TELEPHONE : 0);
        cases.push_back(std::move(c));
    };
    const dtmf::bench::Stream stereo = CoderStream(lib, 44100, false);
    const dtmf::bench::Stream silent = CoderStream(lib, 44100, true);
    add("standard 44.1 kHz stereo", stereo.words, 4, 44100, false, 0);
    add("standard 44.1 kHz channel 1 zeros", silent.words, 4, 44100, false, 0);
    add("standard 44.1 kHz mono", dtmf::bench::Channel0Words(silent), 2, 44100, false, DTMF_OPTION_MONO);
    add("telephone 44.1 kHz stereo", stereo.words, 4, 44100, true, 0);
    const std::vector<int16_t> keys = Keys8k();
    const dtmf::bench::Stream phone = dtmf::bench::StreamFromPcm(keys.data(), keys.size(), 8000, 2, true);
    add("telephone 8 kHz mono", dtmf::bench::Channel0Words(phone), 2, 8000, true, DTMF_OPTION_MONO);
    return cases;
}

// CPU seconds of one pass of the case's stream through decoder, in 10 ms
// chunks as the benchmarks feed it; *symbols: what it found.
double Pass(const sLibrary& lib, int32_t decoder, const sCase& c, int* symbols)
{
    const int32_t chunk = c.params.m_nSampleRate / 100;
    const double start = dtmf::bench::ThreadCpuSeconds();
    int found = 0;
    for (int32_t done = 0; done < c.frames; done += chunk) {
        const int32_t n = std::min(chunk, c.frames - done);
        lib.decode(decoder, c.words.data() + static_cast<std::size_t>(done) * c.frameBytes, n);
        while (lib.pop(decoder, nullptr) >= 0) ++found;
    }
    *symbols = found;
    return dtmf::bench::ThreadCpuSeconds() - start;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: dtmf_pair OLD_LIBRARY NEW_LIBRARY [ROUNDS]\n");
        return 2;
    }
    sLibrary libs[2];
    if (!libs[0].Load(argv[1]) || !libs[1].Load(argv[2])) return 1;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 100;
    std::printf("%-34s %10s %10s %8s %8s %8s  symbols\n", "stream", "old ms", "new ms", "new/old", "q25", "q75");
    int status = 0;
    for (const sCase& c : Cases(libs[0])) {
        int32_t decoder[2];
        for (int k = 0; k < 2; ++k) {
            cDTMFparameters p = c.params;
            decoder[k] = libs[k].createDecoder(256, c.options, &p);
            if (decoder[k] < 0) {
                std::fprintf(stderr, "dtmf_pair: %s: the decoder of %s was refused\n", c.name.c_str(), argv[1 + k]);
                return 1;
            }
        }
        std::vector<double> seconds[2], ratio;
        int symbols[2] = {0, 0};
        for (int r = 0; r < rounds; ++r) {
            double t[2];
            for (int i = 0; i < 2; ++i) {
                const int k = (r % 2 == 0) ? i : 1 - i;  // which build goes first alternates
                t[k] = Pass(libs[k], decoder[k], c, &symbols[k]);
                seconds[k].push_back(t[k]);
            }
            ratio.push_back(t[1] / t[0]);
        }
        for (int k = 0; k < 2; ++k) libs[k].remove(decoder[k]);
        std::sort(ratio.begin(), ratio.end());
        std::printf("%-34s %10.4f %10.4f %8.4f %8.4f %8.4f  %d %d\n", c.name.c_str(), 1e3 * Median(seconds[0]),
                    1e3 * Median(seconds[1]), Median(ratio), ratio[ratio.size() / 4], ratio[3 * ratio.size() / 4],
                    symbols[0], symbols[1]);
        if (symbols[0] != symbols[1]) status = 1;  // the builds disagree: not a speed question any more
    }
    return status;
}
