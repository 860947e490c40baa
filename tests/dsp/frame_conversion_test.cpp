// The conversion of input words: the SSE2 loops against the portable ones,
// and both against the conversion written out per word, on words at every
// alignment, of every length around the vector widths, with the extreme
// samples and random bits outside bits 8 to 23 of 32-bit words.
#include "dsp/frame_conversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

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
    // The extremes of a 16-bit sample, in 16-bit words and in bits 8 to 23.
    const uint8_t extremes[] = {0x00, 0x80, 0xff, 0x7f, 0x00, 0x00, 0x80, 0x00, 0xff, 0xff, 0x7f, 0x00};
    for (std::size_t i = 0; i < sizeof extremes && i < v.size(); ++i) v[i] = extremes[i];
    return v;
}

TEST(FrameConversionTest, EveryVariantGivesEachWordsSample)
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
                dtmf::ConvertInterleavedWords(words, width, n, ch0.data(), ch1.data());
                dtmf::ConvertMonoWords(words, width, n, mono.data());
                dtmf::frame_conversion::InterleavedPortable(words, width, n, p0.data(), p1.data());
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
#if defined(__SSE2__)
                // The vector loops take whole vectors only and leave the rest.
                EXPECT_EQ(dtmf::frame_conversion::InterleavedSse2(words, width, n, p0.data(), p1.data()), n / 4 * 4);
                EXPECT_EQ(dtmf::frame_conversion::MonoSse2(words, width, n, pm.data()),
                          width == 2 ? n / 8 * 8 : n / 4 * 4);
#endif
            }
        }
    }
}

}  // namespace
