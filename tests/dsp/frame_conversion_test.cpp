// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The conversion of input words: the AVX2 loops against the portable ones,
// and all against the conversion written out per word, on words at every
// alignment, of every length around the vector widths, with
// the extreme samples and random bits outside bits 8 to 23 of 32-bit words.
#include "dsp/frame_conversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dsp/cpu_features.h"
#include "dsp/dsp_test_util.h"

namespace {

// One word's sample, straight from its definition.
float Expected(const uint8_t* word, int width)
{
    if (width == 2) {
        int16_t w;
        std::memcpy(&w, word, 2);
        return static_cast<float>(w) / 32768.0f;
    }
    uint32_t w;
    std::memcpy(&w, word, 4);
    const auto s = static_cast<int16_t>(static_cast<uint16_t>((w >> 8) & 0xffffu));
    return static_cast<float>(s) / 32768.0f;
}

std::vector<uint8_t> RandomWords(std::size_t bytes, unsigned seed)
{
    std::mt19937 gen(seed);
    std::vector<uint8_t> v(bytes);
    for (uint8_t& b : v) b = static_cast<uint8_t>(gen());
    // The extremes of a 16-bit sample, in 16-bit words and in bits 8 to 23;
    // a channel 1 sample that is not zero in the first pair of either width.
    const uint8_t extremes[] = {0x00, 0x80, 0xff, 0x7f, 0x00, 0x00, 0x80, 0x00, 0xff, 0xff, 0x7f, 0x00};
    for (std::size_t i = 0; i < sizeof extremes && i < v.size(); ++i) v[i] = extremes[i];
    return v;
}

// The dispatch runs the AVX2 loops where they exist, the portable ones with
// the vector kernels switched off: both against the words.
class FrameConversionDispatchTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { dtmf::kernels_testing::UsePortableKernels(GetParam()); }
    void TearDown() override { dtmf::kernels_testing::UsePortableKernels(false); }
};

TEST_P(FrameConversionDispatchTest, EveryVariantGivesEachWordsSample)
{
    for (int width : {2, 4}) {
        for (int n : {1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 144}) {
            for (int offset = 0; offset < 4; ++offset) {
                SCOPED_TRACE(testing::Message() << "width " << width << " n " << n << " offset " << offset);
                const std::vector<uint8_t> storage =
                    RandomWords(2 * static_cast<std::size_t>(width * n) + 4, static_cast<unsigned>(n + offset));
                const uint8_t* words = storage.data() + offset;
                std::vector<float> ch0(static_cast<std::size_t>(n)), ch1(ch0.size()), mono(ch0.size());
                std::vector<float> p0(ch0.size()), p1(ch0.size()), pm(ch0.size());
                bool zero = true;  // channel 1's samples all zero
                for (int i = 0; i < n; ++i) zero = zero && Expected(words + 2 * width * i + width, width) == 0.0f;
                EXPECT_EQ(dtmf::ConvertInterleavedWords(words, width, n, ch0.data(), ch1.data()), zero);
                dtmf::ConvertMonoWords(words, width, n, mono.data());
                uint32_t channel1 = 0;
                dtmf::frame_conversion::InterleavedPortable(words, width, n, p0.data(), p1.data(), &channel1);
                EXPECT_EQ(channel1 == 0, zero);
                dtmf::frame_conversion::MonoPortable(words, width, n, pm.data());
                for (int i = 0; i < n; ++i) {
                    const std::size_t k = static_cast<std::size_t>(i);
                    const uint8_t* pair = words + 2 * width * i;
                    ASSERT_EQ(dtmf_test::Bits(ch0[k]), dtmf_test::Bits(Expected(pair, width))) << i;
                    ASSERT_EQ(dtmf_test::Bits(ch1[k]), dtmf_test::Bits(Expected(pair + width, width))) << i;
                    ASSERT_EQ(dtmf_test::Bits(mono[k]), dtmf_test::Bits(Expected(words + width * i, width))) << i;
                    ASSERT_EQ(dtmf_test::Bits(p0[k]), dtmf_test::Bits(ch0[k])) << i;
                    ASSERT_EQ(dtmf_test::Bits(p1[k]), dtmf_test::Bits(ch1[k])) << i;
                    ASSERT_EQ(dtmf_test::Bits(pm[k]), dtmf_test::Bits(mono[k])) << i;
                }
                if (dtmf::UseAvx2FmaKernels()) {
                    // The AVX2 loops themselves, whatever the dispatch runs.
                    uint32_t vectorChannel1 = 0;
                    dtmf::frame_conversion::InterleavedAvx2(words, width, n, p0.data(), p1.data(), &vectorChannel1);
                    EXPECT_EQ(vectorChannel1 == 0, zero);
                    dtmf::frame_conversion::MonoAvx2(words, width, n, pm.data());
                    for (int i = 0; i < n; ++i) {
                        const std::size_t k = static_cast<std::size_t>(i);
                        const uint8_t* pair = words + 2 * width * i;
                        ASSERT_EQ(dtmf_test::Bits(p0[k]), dtmf_test::Bits(Expected(pair, width))) << i;
                        ASSERT_EQ(dtmf_test::Bits(p1[k]), dtmf_test::Bits(Expected(pair + width, width))) << i;
                        ASSERT_EQ(dtmf_test::Bits(pm[k]), dtmf_test::Bits(Expected(words + width * i, width))) << i;
                    }
                }
            }
        }
    }
}

TEST_P(FrameConversionDispatchTest, TellsWhenChannel1IsAllZero)
{
    // Channel 1 zero but for one sample, at every position of a frame (in
    // the vector loop and in the tail); with 32-bit words, only bits 8 to 23
    // count, so the other bits are set at random.
    std::mt19937 gen(7);
    for (int width : {2, 4}) {
        const int n = 143;
        for (int live = -1; live < n; ++live) {
            SCOPED_TRACE(testing::Message() << "width " << width << " live sample " << live);
            std::vector<uint8_t> words(2 * static_cast<std::size_t>(width * n));
            for (int i = 0; i < n; ++i) {
                uint8_t* ch0 = words.data() + 2 * width * i;
                uint8_t* ch1 = ch0 + width;
                for (int b = 0; b < width; ++b) ch0[b] = static_cast<uint8_t>(gen());
                if (width == 4) {
                    ch1[0] = static_cast<uint8_t>(gen());
                    ch1[3] = static_cast<uint8_t>(gen());
                }
                // The smallest sample there is, in the low or the high byte.
                if (i == live) ch1[width == 2 ? (i % 2) : 1 + (i % 2)] = (i % 3 == 0) ? 0x80 : 0x01;
            }
            std::vector<float> ch0(static_cast<std::size_t>(n)), ch1(ch0.size());
            EXPECT_EQ(dtmf::ConvertInterleavedWords(words.data(), width, n, ch0.data(), ch1.data()), live < 0);
            for (int i = 0; i < n; ++i) {
                if (i != live) {
                    ASSERT_EQ(dtmf_test::Bits(ch1[static_cast<std::size_t>(i)]), 0u) << i;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, FrameConversionDispatchTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Portable") : std::string("Dispatched");
                         });

}  // namespace
