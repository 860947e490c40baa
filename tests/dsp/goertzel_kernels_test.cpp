// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// dsp/goertzel_kernels*.cpp, dsp/goertzel_bank.cpp: AVX2 as portable, a sine's amplitude and phase.
// The Goertzel resonators: the AVX2 loop and block give the portable ones'
// bits, and the bank turns a sine into its amplitude and phase, with the
// block's mean taken out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "dsp/goertzel_bank.h"
#include "dsp/goertzel_kernels.h"

namespace {

TEST(GoertzelKernels, Avx2LoopMatchesThePortableLoopBitForBit)
{
    if (!dtmf::UseAvx2FmaKernels()) GTEST_SKIP() << "no AVX2/FMA on this processor or build";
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

// And the AVX-512 end of block, where the processor has it, the AVX2 one's.
TEST(GoertzelKernels, Avx2BlockMatchesThePortableBlockBitForBit)
{
    if (!dtmf::UseAvx2FmaKernels()) GTEST_SKIP() << "no AVX2/FMA on this processor or build";
    // Whole blocks, with their turn to the stream's reference and the phase
    // each one steps on: hundreds of blocks in a row, of loud, quiet and
    // offset samples, at even and odd lengths.
    std::mt19937 random(12);
    std::uniform_real_distribution<double> any(-1.0, 1.0);
    constexpr int kBins = dtmf::kGoertzelBins;
    dtmf::sGoertzelTables tables;
    double* const columns[8] = {tables.cosine, tables.sine,   tables.shiftRe, tables.shiftIm,
                                tables.meanRe, tables.meanIm, tables.stepRe,  tables.stepIm};
    for (int b = 0; b < kBins; ++b) {
        const double w = 0.05 + 3.0 * (any(random) + 1.0) / 2.0;
        tables.coefficient[b] = static_cast<float>(2.0 * std::cos(w));
        for (int k = 0; k < 8; ++k) columns[k][b] = k < 2 ? (k == 0 ? std::cos(w) : std::sin(w)) : any(random);
    }
    for (int n : {2, 20, 21, 110, 241}) {
        SCOPED_TRACE(n);
        dtmf::sGoertzelTables portable = tables;
        portable.scale = 2.0 / n;
        for (int b = 0; b < kBins; ++b) {
            const double w = any(random) * 3.0;
            portable.phaseRe[b] = std::cos(w);
            portable.phaseIm[b] = std::sin(w);
        }
        dtmf::sGoertzelTables avx2 = portable, avx512 = portable;
        std::vector<float> x(static_cast<std::size_t>(n));
        for (int block = 0; block < 300; ++block) {
            const double level = block % 3 == 0 ? 1e-6 : 1.0;
            for (float& v : x) v = static_cast<float>(level * (any(random) + (block % 5 == 0 ? 0.5 : 0.0)));
            if (block % 7 == 0) std::fill(x.begin(), x.end(), 0.0f);
            float re[2][kBins], im[2][kBins];
            dtmf::goertzel_kernels::BlockPortable(portable, x.data(), n, re[0], im[0]);
            dtmf::goertzel_kernels::BlockAvx2(avx2, x.data(), n, re[1], im[1]);
            if (dtmf::UseAvx512Kernels()) {
                float wideRe[kBins], wideIm[kBins];
                dtmf::goertzel_kernels::BlockAvx512(avx512, x.data(), n, wideRe, wideIm);
                ASSERT_EQ(std::memcmp(re[1], wideRe, sizeof wideRe), 0) << "block " << block;
                ASSERT_EQ(std::memcmp(im[1], wideIm, sizeof wideIm), 0) << "block " << block;
                ASSERT_EQ(std::memcmp(avx512.phaseRe, avx2.phaseRe, sizeof avx2.phaseRe), 0) << "block " << block;
            }
            ASSERT_EQ(std::memcmp(re[0], re[1], sizeof re[0]), 0) << "block " << block;
            ASSERT_EQ(std::memcmp(im[0], im[1], sizeof im[0]), 0) << "block " << block;
            ASSERT_EQ(std::memcmp(portable.phaseRe, avx2.phaseRe, sizeof avx2.phaseRe), 0) << "block " << block;
            ASSERT_EQ(std::memcmp(portable.phaseIm, avx2.phaseIm, sizeof avx2.phaseIm), 0) << "block " << block;
        }
    }
}

TEST(GoertzelKernels, ABlockOfZerosLeavesTheResonatorsAtPlusZero)
{
    // What the blocks set in place of running the resonators over zeros:
    // any coefficients, negative ones too (-0 products), both loops.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> any(-1.0, 1.0);
    float coefficients[dtmf::kGoertzelBins];
    for (float& c : coefficients) c = static_cast<float>(2.0 * any(random));
    const float zeros[241] = {};
    const float plusZero[2 * dtmf::kGoertzelBins] = {};
    for (int n : {2, 3, 20, 21, 110, 241}) {
        float first[2 * dtmf::kGoertzelBins], second[2 * dtmf::kGoertzelBins];
        dtmf::goertzel_kernels::ResonatePortable(coefficients, zeros, n, first, second);
        EXPECT_EQ(std::memcmp(first, plusZero, sizeof first), 0) << n;
        EXPECT_EQ(std::memcmp(second, plusZero, sizeof second), 0) << n;
        dtmf::goertzel_kernels::ResonateAvx2(coefficients, zeros, n, first, second);
        EXPECT_EQ(std::memcmp(first, plusZero, sizeof first), 0) << n;
        EXPECT_EQ(std::memcmp(second, plusZero, sizeof second), 0) << n;
        EXPECT_TRUE(dtmf::goertzel_kernels::IsZeroBlock(zeros, n));
    }
    // -0 is not a zero block: its resonators need not rest at +0.
    float x[20] = {};
    x[7] = -0.0f;
    EXPECT_FALSE(dtmf::goertzel_kernels::IsZeroBlock(x, 20));
    EXPECT_EQ(dtmf::goertzel_kernels::BlockSumPortable(zeros, 20), 0.0);
}

TEST(GoertzelKernels, BothBuildsSumABlockInTheSameOrder)
{
    std::mt19937 random(4);
    std::uniform_real_distribution<float> any(-1.0f, 1.0f);
    std::vector<float> x(241);
    for (int round = 0; round < 200; ++round) {
        // Magnitudes far apart, so that another order would round otherwise.
        for (float& v : x) v = any(random) * (random() % 3 == 0 ? 1e-7f : 1.0f);
        for (int n : {1, 3, 4, 5, 20, 110, 241}) {
            double lanes[4] = {0.0, 0.0, 0.0, 0.0};
            for (int i = 0; i < n; ++i) lanes[i % 4] += x[i];
            const double expected = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
            EXPECT_EQ(dtmf::goertzel_kernels::BlockSumPortable(x.data(), n), expected) << n;
            if (dtmf::UseAvx2FmaKernels()) {
                EXPECT_EQ(dtmf::goertzel_kernels::BlockSumAvx2(x.data(), n), expected) << n;
            }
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
            bank.Block(x + k * n, re, im);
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
