// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The tool's own µ-law and A-law decoding, which reads headerless telephone
// audio without libsndfile, gives what libsndfile gives for every code.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sndfile.h>
#include <unistd.h>

#include "g711.h"

namespace {

// libsndfile's 16-bit samples of the 256 codes in headerless form.
std::vector<int16_t> LibsndfileSamples(int subformat)
{
    char path[] = "/tmp/dtmf_g711_test.XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    std::vector<uint8_t> codes(256);
    for (int i = 0; i < 256; ++i) codes[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i);
    const bool written = write(fd, codes.data(), codes.size()) == static_cast<ssize_t>(codes.size());
    close(fd);
    std::vector<int16_t> samples(256, 0);
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_RAW | subformat;
    SNDFILE* file = written ? sf_open(path, SFM_READ, &info) : nullptr;
    if (file == nullptr || sf_read_short(file, samples.data(), 256) != 256) samples.clear();
    if (file != nullptr) sf_close(file);
    unlink(path);
    return samples;
}

TEST(G711, EveryCodeDecodesAsLibsndfileDecodesIt)
{
    const std::vector<int16_t> ulaw = LibsndfileSamples(SF_FORMAT_ULAW);
    const std::vector<int16_t> alaw = LibsndfileSamples(SF_FORMAT_ALAW);
    ASSERT_EQ(ulaw.size(), 256u);
    ASSERT_EQ(alaw.size(), 256u);
    for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(dtmf::tool::UlawToLinear(static_cast<uint8_t>(code)), ulaw[static_cast<std::size_t>(code)]) << code;
        EXPECT_EQ(dtmf::tool::AlawToLinear(static_cast<uint8_t>(code)), alaw[static_cast<std::size_t>(code)]) << code;
    }
    // The ends of each scale, and silence.
    EXPECT_EQ(dtmf::tool::UlawToLinear(0x00), -32124);
    EXPECT_EQ(dtmf::tool::UlawToLinear(0xff), 0);
    EXPECT_EQ(dtmf::tool::AlawToLinear(0xaa), 32256);
}

}  // namespace
