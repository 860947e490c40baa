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
    std::uniform_real_distribution<double> any(-1.0, 1.0);
    double c[dtmf::kGoertzelBins];
    for (double& v : c) v = 2.0 * std::cos(any(random) * 3.0);
    double x[777];
    for (double& v : x) v = any(random);
    double a1[dtmf::kGoertzelBins] = {}, a2[dtmf::kGoertzelBins] = {};
    double b1[dtmf::kGoertzelBins] = {}, b2[dtmf::kGoertzelBins] = {};
    dtmf::goertzel_kernels::ResonatePortable(c, a1, a2, x, 777);
    dtmf::goertzel_kernels::ResonateAvx2(c, b1, b2, x, 777);
    for (int b = 0; b < dtmf::kGoertzelBins; ++b) {
        EXPECT_EQ(a1[b], b1[b]);
        EXPECT_EQ(a2[b], b2[b]);
    }
}

TEST(GoertzelBank, SineGivesItsAmplitudeAndPhaseAndTheMeanIsIgnored)
{
    const int n = 40;
    double f[dtmf::kGoertzelBins];
    for (int b = 0; b < dtmf::kGoertzelBins; ++b) f[b] = (b + 2.0) / n;  // whole cycles per block
    dtmf::cGoertzelBank bank;
    ASSERT_EQ(bank.Init(f, n), 1);
    const int bin = 3;
    double x[3 * n];
    for (int i = 0; i < 3 * n; ++i) x[i] = 0.25 + 0.5 * std::cos(2 * 3.141592653589793 * f[bin] * i + 0.3);
    float re[dtmf::kGoertzelBins], im[dtmf::kGoertzelBins];
    for (int k = 0; k < 3; ++k) {
        double sum = 0.0;
        for (int i = 0; i < n; ++i) sum += x[k * n + i];
        bank.Run(x + k * n, n);
        bank.EndBlock(sum, re, im);
        EXPECT_NEAR(std::hypot(re[bin], im[bin]), 0.5, 1e-5);
        EXPECT_NEAR(std::atan2(im[bin], re[bin]), 0.3, 1e-4);  // the same phase in every block
        EXPECT_NEAR(std::hypot(re[bin + 1], im[bin + 1]), 0.0, 1e-5);
    }
    EXPECT_EQ(bank.Init(f, 1), 0);
}

}  // namespace
