// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// apps/dtmf/sample_conversion.cpp: the block conversion of float samples to decoder words.
// The tool's block conversion of float samples to decoder words against the
// one-sample conversion, on edge values and on random bit patterns.
#include "sample_conversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

using namespace dtmf::tool;

float FromBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Edge values, with the words they must give in 16 and 24 bits.
struct Edge {
    float sample;
    int32_t word16;
    int32_t word24;
};

std::vector<Edge> Edges()
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float s16 = 1.0f / 32768.0f;
    const float s24 = 1.0f / 8388608.0f;
    return {
        {0.0f, 0, 0},
        {-0.0f, 0, 0},
        {0.5f * s16, 0, 128},  // ties go to even
        {1.5f * s16, 2, 384},
        {2.5f * s16, 2, 640},
        {-0.5f * s16, 0, -128},
        {-1.5f * s16, -2, -384},
        {0.5f * s24, 0, 0},
        {1.5f * s24, 0, 2},
        {-2.5f * s24, 0, -2},
        {1.0f, 32767, 8388607},
        {-1.0f, -32768, -8388608},
        {32767.5f * s16, 32767, 8388480},
        {-32768.5f * s16, -32768, -8388608},
        {1.5f, 32767, 8388607},
        {-3.0e38f, -32768, -8388608},
        {3.0e38f, 32767, 8388607},
        {inf, 32767, 8388607},
        {-inf, -32768, -8388608},
        {nan, -32768, -8388608},
        {-nan, -32768, -8388608},
        {FromBits(0x7f800001u), -32768, -8388608},  // signalling NaN
        {FromBits(0x00000001u), 0, 0},              // smallest subnormal
        {FromBits(0x80000001u), 0, 0},
        {8388607.5f * s24, 32767, 8388607},
    };
}

// Each block length crosses the vector width and leaves a tail.
TEST(SampleConversionTest, EdgeValuesGiveTheirWordsInEveryLaneAndTheTail)
{
    const std::vector<Edge> edges = Edges();
    for (std::size_t shift = 0; shift < 8; ++shift) {
        // The table rotated, so that every value lands in every lane.
        std::vector<float> in;
        std::vector<int32_t> want16, want24;
        for (std::size_t k = 0; k < edges.size(); ++k) {
            const Edge& e = edges[(k + shift) % edges.size()];
            in.push_back(e.sample);
            want16.push_back(e.word16);
            want24.push_back(e.word24);
        }
        std::vector<int16_t> got16(in.size());
        std::vector<int32_t> got24(in.size());
        SamplesToWords16(in.data(), in.size(), got16.data());
        SamplesToWords24(in.data(), in.size(), got24.data());
        for (std::size_t k = 0; k < in.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "sample " << in[k] << " shift " << shift);
            EXPECT_EQ(got16[k], want16[k]);
            EXPECT_EQ(got24[k], want24[k]);
            EXPECT_EQ(SampleToWord(in[k], kScale16, kLow16, kHigh16), want16[k]);
            EXPECT_EQ(SampleToWord(in[k], kScale24, kLow24, kHigh24), want24[k]);
        }
    }
}

TEST(SampleConversionTest, RandomSamplesGiveTheOneSampleConversion)
{
    // Random bit patterns (every exponent, NaNs and infinities among them),
    // samples near full scale and exact halves of both word steps.
    std::mt19937 gen(17);
    std::uniform_real_distribution<float> audio(-1.2f, 1.2f);
    std::vector<float> in;
    for (int i = 0; i < 200000; ++i) {
        switch (i % 4) {
        case 0: in.push_back(FromBits(static_cast<uint32_t>(gen()))); break;
        case 1: in.push_back(audio(gen)); break;
        case 2: in.push_back((static_cast<float>(static_cast<int>(gen() % 65538u) - 32769) + 0.5f) / 32768.0f); break;
        default:
            in.push_back((static_cast<float>(static_cast<int>(gen() % 16777218u) - 8388609) + 0.5f) / 8388608.0f);
            break;
        }
    }
    std::vector<int16_t> got16(in.size());
    std::vector<int32_t> got24(in.size());
    SamplesToWords16(in.data(), in.size(), got16.data());
    SamplesToWords24(in.data(), in.size(), got24.data());
    for (std::size_t k = 0; k < in.size(); ++k) {
        ASSERT_EQ(got16[k], SampleToWord(in[k], kScale16, kLow16, kHigh16)) << in[k];
        ASSERT_EQ(got24[k], SampleToWord(in[k], kScale24, kLow24, kHigh24)) << in[k];
    }
}

}  // namespace
