// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// decoder/telephone/telephone_input.cpp: host words to the analysed signal, in both builds.
// Both builds of the conversion give, for every layout, the value of the
// integer difference (or the one channel's word) scaled in double and
// rounded to float.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "decoder/telephone/telephone_input.h"
#include "dsp/cpu_features.h"

namespace {

namespace input = dtmf::telephone_input;

using dtmf::eTelephoneInput;

struct sLayout {
    int32_t bytes;
    eTelephoneInput input;
};

int32_t Sample(const uint8_t* p, int32_t bytes)
{
    if (bytes == 2) {
        int16_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    }
    uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return static_cast<int32_t>(w << 8) >> 8;
}

float Reference(const uint8_t* words, sLayout layout, int32_t i)
{
    const double scale = layout.bytes == 2 ? 1.0 / 32768.0 : 1.0 / 8388608.0;
    const std::size_t frame = static_cast<std::size_t>(layout.bytes) * dtmf::WordsPerFrame(layout.input);
    const uint8_t* p = words + frame * static_cast<std::size_t>(i);
    const int32_t first = Sample(p, layout.bytes);
    const int32_t second = layout.input == eTelephoneInput::kMono ? 0 : Sample(p + layout.bytes, layout.bytes);
    int32_t value = first - second;
    if (layout.input == eTelephoneInput::kChannel0) value = first;
    if (layout.input == eTelephoneInput::kChannel1) value = second;
    return static_cast<float>(static_cast<double>(value) * scale);
}

TEST(TelephoneInput, BothBuildsConvertEveryLayoutAsTheScaledDifference)
{
    std::mt19937 random(3);
    std::vector<sLayout> layouts;
    for (int32_t bytes : {2, 4})
        for (eTelephoneInput input : {eTelephoneInput::kMono, eTelephoneInput::kDifference, eTelephoneInput::kChannel0,
                                      eTelephoneInput::kChannel1})
            layouts.push_back({bytes, input});
    for (const sLayout layout : layouts) {
        SCOPED_TRACE(testing::Message() << layout.bytes << " bytes, layout " << static_cast<int>(layout.input));
        // Random words (24-bit words with random top bytes, which carry no
        // sample), with the extremes of each width and their differences.
        const int32_t n = 70000;
        std::vector<uint8_t> words(static_cast<std::size_t>(n) * layout.bytes * 2);
        for (uint8_t& b : words) b = static_cast<uint8_t>(random());
        const uint32_t extremes[] = {0x7fff, 0x8000, 0xffff, 0x0001, 0x007fffff, 0x00800000, 0xff7fffff, 0x12800001};
        for (int k = 0; k < 8; ++k)
            for (int j = 0; j < 8; ++j) {
                uint8_t* p = words.data() + static_cast<std::size_t>(8 * k + j) * layout.bytes * 2;
                std::memcpy(p, &extremes[k], static_cast<std::size_t>(layout.bytes));
                std::memcpy(p + layout.bytes, &extremes[j], static_cast<std::size_t>(layout.bytes));
            }
        // Every 16-bit mono word once.
        if (layout.bytes == 2 && layout.input == eTelephoneInput::kMono)
            for (int32_t i = 0; i < 65536; ++i) {
                const uint16_t w = static_cast<uint16_t>(i);
                std::memcpy(words.data() + 2 * i, &w, sizeof w);
            }
        for (int32_t length : {1, 7, 8, 9, 20, 33, n}) {
            std::vector<float> portable(static_cast<std::size_t>(length)), avx2(portable.size());
            input::ConvertPortable(words.data(), layout.bytes, layout.input, length, portable.data());
            // The AVX2 loops where this processor runs them, else the portable twice.
            if (dtmf::UseAvx2FmaKernels())
                input::ConvertAvx2(words.data(), layout.bytes, layout.input, length, avx2.data());
            else
                input::ConvertPortable(words.data(), layout.bytes, layout.input, length, avx2.data());
            for (int32_t i = 0; i < length; ++i) {
                const float expected = Reference(words.data(), layout, i);
                ASSERT_EQ(std::memcmp(&portable[i], &expected, sizeof expected), 0) << "sample " << i;
                ASSERT_EQ(std::memcmp(&avx2[i], &expected, sizeof expected), 0) << "sample " << i;
            }
        }
    }
}

}  // namespace
