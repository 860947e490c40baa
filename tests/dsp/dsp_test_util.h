// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// Small helpers shared by the block tests: deterministic signals, random
// ways of cutting a stream into calls, and bit-exact comparison.
#ifndef DTMF_TESTS_DSP_DSP_TEST_UTIL_H
#define DTMF_TESTS_DSP_DSP_TEST_UTIL_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace dtmf_test {

// Uniform noise in [-1, 1), reproducible from the seed.
inline std::vector<float> Noise(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float& x : v) x = dist(gen);
    return v;
}

// amplitude * cos(2 pi f n / rate), n counted from 0.
inline std::vector<float> Cosine(std::size_t n, double frequency, double rate,
                                 double amplitude = 1.0)
{
    const double pi = 3.14159265358979323846;
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<float>(amplitude * std::cos(2.0 * pi * frequency * static_cast<double>(i) / rate));
    return v;
}

// A stream for the blocks' silent-call shortcut and its calls: a call of
// noise, then a call of zeros that leaves a silent history of taps - 3 to
// taps samples, then a short call of zeros, for every one of those lengths
// and every phase of a decimating block (factor). Some zeros are -0. The
// shortcut is only right when the whole history an output reads is silent,
// so a history one sample short of it must still give the convolution.
struct CallStream {
    std::vector<float> samples;
    std::vector<int> calls;
};
inline CallStream SilentEdgeCalls(int taps, int factor, unsigned seed)
{
    CallStream s;
    const std::vector<float> noise = Noise(400, seed);
    const auto add = [&s](int n, const float* from, float zero) {
        for (int i = 0; i < n; ++i) s.samples.push_back(from != nullptr ? from[i] : zero);
        s.calls.push_back(n);
    };
    int k = 0;
    for (int run = taps - 3; run <= taps; ++run) {
        for (int phase = 0; phase < factor; ++phase, ++k) {
            const float zero = (k % 3 == 2) ? -0.0f : 0.0f;
            add(97 + phase, noise.data() + k, zero);
            add(run, nullptr, zero);
            add(2 * factor + 1, nullptr, zero);
        }
    }
    return s;
}

// Call lengths in 1..maxPiece that add up to total.
inline std::vector<int> RandomPieces(int total, int maxPiece, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> dist(1, maxPiece);
    std::vector<int> pieces;
    while (total > 0) {
        const int piece = std::min(total, dist(gen));
        pieces.push_back(piece);
        total -= piece;
    }
    return pieces;
}

inline uint32_t Bits(float x)
{
    uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// Equal bit for bit, reporting the first index that differs.
inline ::testing::AssertionResult SameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size();
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Bits(a[i]) != Bits(b[i]))
            return ::testing::AssertionFailure()
                   << "index " << i << ": " << a[i] << " vs " << b[i];
    return ::testing::AssertionSuccess();
}

// The convolution y(n) = sum c[j] x(n - j) on a plain array, samples before
// the start counted as zero, summed in double in tap order: what every FIR
// block must reproduce exactly.
inline double ReferenceFir(const float* c, int taps, const std::vector<float>& x, std::size_t n)
{
    double sum = 0.0;
    for (int j = 0; j < taps; ++j) {
        const double sample =
            (n >= static_cast<std::size_t>(j)) ? static_cast<double>(x[n - static_cast<std::size_t>(j)]) : 0.0;
        sum += static_cast<double>(c[j]) * sample;
    }
    return sum;
}

}  // namespace dtmf_test

#endif
