// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// dsp/goertzel_kernels*.cpp, dsp/goertzel_bank.cpp: AVX2 as portable, a sine's amplitude and phase.
// The Goertzel resonators: the AVX2 loop gives the portable loop's bits, and
// the bank turns a sine into its amplitude and phase, with the block's mean
// taken out.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "dsp/goertzel_bank.h"
#include "dsp/goertzel_kernels.h"

namespace {

TEST(GoertzelKernels, Avx2LoopMatchesThePortableLoopBitForBit)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> any(-1.0f, 1.0f);
    float c[dtmf::kGoertzelBins];
    for (float& v : c) v = 2.0f * std::cos(any(random) * 3.0f);
    float x[241];
    for (float& v : x) v = any(random);
    for (int n : {2, 20, 55, 240, 241}) {  // even and odd blocks
        SCOPED_TRACE(n);
        float a1[2 * dtmf::kGoertzelBins], a2[2 * dtmf::kGoertzelBins];
        float b1[2 * dtmf::kGoertzelBins], b2[2 * dtmf::kGoertzelBins];
        dtmf::goertzel_kernels::ResonatePortable(c, x, n, a1, a2);
        dtmf::goertzel_kernels::ResonateAvx2(c, x, n, b1, b2);
        for (int b = 0; b < 2 * dtmf::kGoertzelBins; ++b) {
            EXPECT_EQ(a1[b], b1[b]);
            EXPECT_EQ(a2[b], b2[b]);
        }
    }
}

TEST(GoertzelBank, SineGivesItsAmplitudeAndPhaseAndTheMeanIsIgnored)
{
    for (int n : {40, 41}) {
        SCOPED_TRACE(n);
        double f[dtmf::kGoertzelBins];
        for (int b = 0; b < dtmf::kGoertzelBins; ++b) f[b] = (b + 2.0) / n;  // whole cycles per block
        dtmf::cGoertzelBank bank;
        ASSERT_EQ(bank.Init(f, n), 1);
        const int bin = 3;
        float x[3 * 41];
        for (int i = 0; i < 3 * n; ++i)
            x[i] = static_cast<float>(0.25 + 0.5 * std::cos(2 * 3.141592653589793 * f[bin] * i + 0.3));
        float re[dtmf::kGoertzelBins], im[dtmf::kGoertzelBins];
        for (int k = 0; k < 3; ++k) {
            double sum = 0.0;
            for (int i = 0; i < n; ++i) sum += x[k * n + i];
            bank.Block(x + k * n, sum, re, im);
            EXPECT_NEAR(std::hypot(re[bin], im[bin]), 0.5, 1e-5);
            EXPECT_NEAR(std::atan2(im[bin], re[bin]), 0.3, 1e-4);  // the same phase in every block
            EXPECT_NEAR(std::hypot(re[bin + 1], im[bin + 1]), 0.0, 1e-5);
        }
    }
    dtmf::cGoertzelBank bank;
    double f[dtmf::kGoertzelBins] = {0.1};
    EXPECT_EQ(bank.Init(f, 40), 0);  // a frequency of 0
}

}  // namespace
