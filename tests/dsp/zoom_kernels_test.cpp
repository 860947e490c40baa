// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// Tests for src/dsp/zoom_kernels.cpp and zoom_kernels_avx2.cpp.
#include "dsp/zoom_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "dsp/cpu_features.h"

namespace dtmf {
namespace {

// Checks the zoom and key-power kernels in two stages: the portable loops against double-precision
// sums written out in the tests, to within 1e-5, then the AVX2 loops against the portable ones,
// bit for bit. RandomWindow feeds both stages with ramps, a taper and twelve blocks of bin values
// drawn from a seed. The first stage ties the arithmetic to its definition, so the second needs
// nothing but equal bits. Where AVX2 and FMA are absent the second is skipped and the portable
// tests still run.
constexpr int kBlocks = 12;
// Values in a block's row. The tests index rows with bins up to kZoomKeyBins - 1, so this must not
// be smaller than kZoomKeyBins.
constexpr int kBins = 16;

struct sWindow {
    std::vector<float> rampRe, rampIm, taper;
    float re[kBlocks][kBins], im[kBlocks][kBins];
    const float* reRows[kBlocks];
    const float* imRows[kBlocks];
};

sWindow RandomWindow(unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    sWindow w;
    w.rampRe.resize(ZoomRampSize(kZoomKeyBins, kBlocks));
    w.rampIm.resize(w.rampRe.size());
    for (float& r : w.rampRe) r = value(random);
    for (float& r : w.rampIm) r = value(random);
    for (int m = 0; m < kBlocks; ++m) {
        // Maps a draw from [-1, 1) to a weight in [0, 1): -1 gives 0 and 0 gives 0.5.
        w.taper.push_back(0.5f + 0.5f * value(random));
        for (int b = 0; b < kBins; ++b) {
            w.re[m][b] = value(random);
            w.im[m][b] = value(random);
        }
        w.reRows[m] = w.re[m];
        w.imRows[m] = w.im[m];
    }
    return w;
}

TEST(ZoomKernelsTest, PortableZoomMatchesTheSumsItDefines)
{
    const sWindow w = RandomWindow(1);
    for (int bin = 0; bin < kZoomKeyBins; ++bin) {
        float re[2][kZoomStepLanes], im[2][kZoomStepLanes];
        zoom_kernels::ZoomPortable(w.rampRe.data(), w.rampIm.data(), kBlocks, bin, w.reRows, w.imRows, re, im);
        for (int half = 0; half < 2; ++half)
            for (int s = 0; s < kZoomStepLanes; ++s) {
                double sr = 0.0, si = 0.0;
                const int k = s - kZoomCentreStep;
                // Half 0 sums blocks 0 to 5 and half 1 blocks 6 to 11, since 1 * 12 / 2 = 6. Lanes
                // beyond step +kZoomCentreStep name no step: the loop is not entered, and the
                // kernel must leave about 0 there.
                for (int m = half * kBlocks / 2; k <= kZoomCentreStep && m < (half + 1) * kBlocks / 2; ++m) {
                    // Below the centre, the conjugate of the step as far above.
                    const double ar = w.rampRe[ZoomRampIndex(bin, m, kBlocks) + std::abs(k)];
                    const double ai = (k < 0 ? -1.0 : 1.0) * w.rampIm[ZoomRampIndex(bin, m, kBlocks) + std::abs(k)];
                    sr += w.re[m][bin] * ar - w.im[m][bin] * ai;
                    si += w.re[m][bin] * ai + w.im[m][bin] * ar;
                }
                EXPECT_NEAR(re[half][s], sr, 1e-5) << bin << " " << half << " " << s;
                EXPECT_NEAR(im[half][s], si, 1e-5) << bin << " " << half << " " << s;
            }
    }
}

TEST(ZoomKernelsTest, PortableKeyPowersMatchTheTaperedSums)
{
    const sWindow w = RandomWindow(2);
    float power[kZoomKeyBins];
    zoom_kernels::KeyPowersPortable(w.taper.data(), kBlocks, w.reRows, w.imRows, power);
    for (int b = 0; b < kZoomKeyBins; ++b) {
        double sr = 0.0, si = 0.0;
        for (int m = 0; m < kBlocks; ++m) {
            sr += static_cast<double>(w.taper[m]) * w.re[m][b];
            si += static_cast<double>(w.taper[m]) * w.im[m][b];
        }
        // The weighted blocks are added first and squared afterwards, so opposite signs cancel: 1
        // and -1 with equal weights give a power of 0, not a sum of two powers.
        EXPECT_NEAR(power[b], sr * sr + si * si, 1e-5) << b;
    }
}

TEST(ZoomKernelsTest, Avx2LoopsGiveThePortableBits)
{
    if (!UseAvx2FmaKernels()) GTEST_SKIP() << "no AVX2/FMA on this processor or build";
    for (unsigned seed = 10; seed < 20; ++seed) {
        const sWindow w = RandomWindow(seed);
        for (int bin = 0; bin < kZoomKeyBins; ++bin) {
            float re[2][2][kZoomStepLanes], im[2][2][kZoomStepLanes];
            zoom_kernels::ZoomPortable(w.rampRe.data(), w.rampIm.data(), kBlocks, bin, w.reRows, w.imRows, re[0],
                                       im[0]);
            zoom_kernels::ZoomAvx2(w.rampRe.data(), w.rampIm.data(), kBlocks, bin, w.reRows, w.imRows, re[1], im[1]);
            // memcmp covers both halves with their spare lanes, and it tells +0 from -0, which a
            // comparison of float values would not.
            EXPECT_EQ(0, std::memcmp(re[0], re[1], sizeof re[0])) << seed << " " << bin;
            EXPECT_EQ(0, std::memcmp(im[0], im[1], sizeof im[0])) << seed << " " << bin;
        }
        float power[2][kZoomKeyBins];
        zoom_kernels::KeyPowersPortable(w.taper.data(), kBlocks, w.reRows, w.imRows, power[0]);
        zoom_kernels::KeyPowersAvx2(w.taper.data(), kBlocks, w.reRows, w.imRows, power[1]);
        EXPECT_EQ(0, std::memcmp(power[0], power[1], sizeof power[0])) << seed;
    }
}

}  // namespace
}  // namespace dtmf
