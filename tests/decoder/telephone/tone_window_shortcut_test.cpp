// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// decoder/telephone/tone_window.cpp: Analyse's shortcuts against every check on both zooms; AVX2 against portable kernels.
// The telephone receiver with its window's shortcuts and without them, and
// with the AVX2 kernels and the portable ones (in other chunks), on random
// streams of keys (on and off their frequencies, with twist, near the
// weakest level), noise, silence, dial tone and voice-like buzz whose
// harmonics sit near key frequencies, at several rates and in random
// chunks: every event, its symbol, start, end and levels, must be equal
// bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "decoder/telephone/telephone_receiver.h"
#include "decoder/telephone/tone_window.h"
#include "dsp/cpu_features.h"
#include "dtmf.h"
#include "support/module_fixture.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kRows[] = {697, 770, 852, 941};
constexpr double kColumns[] = {1209, 1336, 1477, 1633};

std::vector<int16_t> RandomStream(int32_t rate, double seconds, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto uniform = [&](double low, double high) { return low + (high - low) * unit(random); };
    const auto db = [](double v) { return std::pow(10.0, v / 20.0); };
    std::normal_distribution<double> gauss(0.0, 1.0);
    std::vector<double> x;
    while (x.size() < static_cast<std::size_t>(rate * seconds)) {
        const auto length = static_cast<std::size_t>(uniform(0.005, 0.3) * rate);
        const std::size_t at = x.size();
        x.resize(at + length, 0.0);
        const int kind = static_cast<int>(random() % 5);
        if (kind == 0) continue;  // silence
        double hz[2] = {kRows[random() % 4] * uniform(0.95, 1.05), kColumns[random() % 4] * uniform(0.95, 1.05)};
        double level[2] = {db(uniform(-50.0, -6.0)), 0.0};
        level[1] = level[0] * db(uniform(-10.0, 6.0));
        const double noise = kind == 2 || random() % 3 == 0 ? db(uniform(-70.0, -20.0)) : 0.0;
        const double dial = random() % 4 == 0 ? db(uniform(-40.0, -10.0)) : 0.0;
        double pitch = uniform(80.0, 260.0), phase = 0.0;
        const double glide = std::pow(uniform(0.95, 1.05), 1.0 / static_cast<double>(length));
        for (std::size_t i = 0; i < length; ++i) {
            const double t = static_cast<double>(at + i) / rate;
            double v = noise * gauss(random) + dial * (std::sin(2 * kPi * 350 * t) + std::sin(2 * kPi * 440 * t));
            if (kind == 1 || kind == 2) {
                for (int f = 0; f < 2; ++f) v += level[f] * std::sin(2 * kPi * hz[f] * t);
            } else if (kind == 3) {
                // Harmonics of a gliding pitch weighted by formants on the pair.
                pitch *= glide;
                phase += 2 * kPi * pitch / rate;
                for (int k = 1; k * pitch < 0.45 * rate; ++k)
                    for (int f = 0; f < 2; ++f) {
                        const double off = (k * pitch - hz[f]) / 40.0;
                        v += level[f] / std::sqrt(1.0 + off * off) * std::sin(k * phase);
                    }
            }
            x[at + i] = v;
        }
    }
    std::vector<int16_t> words(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        words[i] = static_cast<int16_t>(std::lround(std::max(-1.0, std::min(1.0, x[i])) * 32767.0));
    return words;
}

void Collect(void* context, const dtmf::sToneEvent& event)
{
    static_cast<std::vector<dtmf::sToneEvent>*>(context)->push_back(event);
}

enum Path { kFast, kFullAnalysis, kPortableKernels };

std::vector<dtmf::sToneEvent> Receive(const std::vector<int16_t>& words, int32_t rate, Path path, unsigned seed)
{
    dtmf::kernels_testing::UsePortableKernels(path == kPortableKernels);
    ::cDTMFparameters p;
    DTMF_TelephoneParameters(&p);
    p.m_nSampleRate = rate;
    std::vector<dtmf::sToneEvent> events;
    dtmf::cTelephoneReceiver receiver;
    EXPECT_EQ(receiver.Init(&p, 0, dtmf::eTelephoneInput::kMono, &Collect, &events), 1);
    receiver.AnalyseEveryCheck(path == kFullAnalysis);
    std::mt19937 random(seed);
    for (std::size_t at = 0; at < words.size();) {
        const std::size_t n = std::min<std::size_t>(1 + random() % 500, words.size() - at);
        EXPECT_EQ(receiver.Process(words.data() + at, static_cast<int32_t>(n)), 1);
        at += n;
    }
    receiver.Free();
    dtmf::kernels_testing::UsePortableKernels(false);
    return events;
}

void ExpectSameEvents(const std::vector<dtmf::sToneEvent>& a, const std::vector<dtmf::sToneEvent>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i].symbol, b[i].symbol);
        EXPECT_EQ(a[i].startFrame, b[i].startFrame);
        EXPECT_EQ(a[i].endFrame, b[i].endFrame);
        EXPECT_EQ(std::memcmp(&a[i].lowLevelDb, &b[i].lowLevelDb, sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(&a[i].highLevelDb, &b[i].highLevelDb, sizeof(float)), 0);
    }
}

class ToneWindowShortcutTest : public dtmf_test::ModuleTest {};

TEST_F(ToneWindowShortcutTest, ShortcutsAndKernelsChangeNoEvent)
{
    std::size_t total = 0;
    for (const int32_t rate : {8000, 11025, 16000, 44100}) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, seed " << seed);
            const std::vector<int16_t> words = RandomStream(rate, rate > 16000 ? 20.0 : 60.0, seed);
            const std::vector<dtmf::sToneEvent> fast = Receive(words, rate, kFast, seed);
            {
                SCOPED_TRACE("every check");
                ExpectSameEvents(fast, Receive(words, rate, kFullAnalysis, seed));
            }
            {
                SCOPED_TRACE("portable kernels, other chunks");
                ExpectSameEvents(fast, Receive(words, rate, kPortableKernels, seed + 100));
            }
            total += fast.size();
        }
    }
    // The streams must hold keys for the comparison to mean anything.
    EXPECT_GT(total, 100u);
}

}  // namespace
