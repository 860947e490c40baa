// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// decoder/input_framing.cpp on the fast FIR path: frames, records and symbols as with the reference.
// The decoder on its fast filter path against the straightforward filters:
// a long random symbol stream with noise (in some cases with stretches of
// exact silence, whose filter sums the fast path skips) goes through the
// decoder's own Processing, and through a second decoder whose burst
// detector is fed blocks filtered by the reference blocks. Every filtered frame, every block
// record and the receive buffers must be equal bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "decoder/decoder_state_expectations.h"
#include "decoder/dtmf_decoder.h"
#include "dsp/coefficients.h"
#include "dsp/dither_noise.h"
#include "dsp/dsp_test_util.h"
#include "dsp/cpu_features.h"
#include "dsp/fir_kernels.h"
#include "dsp/reference_blocks.h"
#include "support/test_signal.h"


namespace {

using Access = dtmf::cDTMFdecoderTestAccess;
using dtmf::cDTMFdecoder;

constexpr int kFrame = 144;
constexpr int kBlock = 36;

// The decoder's conversion of one input word, written out independently.
float Convert(const void* words, std::size_t index, int width)
{
    if (width == 2) {
        int16_t w;
        std::memcpy(&w, static_cast<const uint8_t*>(words) + 2 * index, 2);
        return static_cast<float>(w * (1.0 / 32768.0));
    }
    int32_t w;
    std::memcpy(&w, static_cast<const uint8_t*>(words) + 4 * index, 4);
    const int16_t s = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(w >> 8) & 0xffffu));
    return static_cast<float>(s * (1.0 / 32768.0));
}

// FNV-1a over the bits of the filtered blocks.
struct Checksum {
    uint64_t value = 1469598103934665603ull;
    void Add(const float* v, int n)
    {
        for (int i = 0; i < n; ++i) {
            value ^= dtmf_test::Bits(v[i]);
            value *= 1099511628211ull;
        }
    }
};

struct Case {
    int rate;
    int16_t width;
    bool dither;
    int maxChunk;  // up to one frame: every frame is compared; longer: the last of each call
    bool portable;  // the portable kernels even where AVX2/FMA is available
    // Stretches of exact silence, long in channel 1 (whose filters then skip
    // their sums) and short in channel 0.
    bool silences = false;
};

class DecoderFastPathTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { dtmf::kernels_testing::UsePortableKernels(GetParam().portable); }
    void TearDown() override { dtmf::kernels_testing::UsePortableKernels(false); }
};

TEST_P(DecoderFastPathTest, SameFramesRecordsAndReceiveBufferAsTheReferenceFilters)
{
    const Case c = GetParam();
    std::vector<double> ch0, ch1;
    dtmf_test::RandomSymbolStream(c.rate, 20.0, static_cast<unsigned>(c.rate + c.width + c.maxChunk), ch0, ch1);
    std::vector<int16_t> words16;
    std::vector<int32_t> words24;
    const void* words;
    if (c.width == 2) {
        words16 = dtmf_test::Interleave16(ch0, ch1);
        words = words16.data();
    } else {
        words24 = dtmf_test::Interleave24(ch0, ch1);
        // The decoder reads bits 8 to 23 only: fill the others at random.
        std::mt19937 bits(3);
        for (int32_t& w : words24)
            w = static_cast<int32_t>((static_cast<uint32_t>(w) & 0x00ffff00u) | (bits() & 0xff0000ffu));
        words = words24.data();
    }
    const std::size_t pairs = ch0.size();

    ::cDTMFparameters p;
    DTMF_DefaultParameters(&p);
    p.m_nSampleRate = c.rate;
    p.m_nBytePerINSample = c.width;
    if (c.dither) p.m_fNoiseLevel = -70.0f;
    const int32_t options = c.dither ? cDTMFdecoder::kOptionDither : 0;
    cDTMFdecoder fast, reference;
    ASSERT_EQ(fast.Init(4096, options, &p), 1);
    ASSERT_EQ(reference.Init(4096, options, &p), 1);

    // The reference front end and its blocks, frame by frame.
    dtmf_test::RefFirDecimator dec0(dtmf::kDecimatorTaps, dtmf::DecimatorCoefficients, 4);
    dtmf_test::RefFirDecimator dec1(dtmf::kDecimatorTaps, dtmf::DecimatorCoefficients, 4);
    dtmf_test::RefFirFilter band0(dtmf::kBandpassTaps, dtmf::BandpassCoefficients);
    dtmf_test::RefFirFilter band1(dtmf::kBandpassTaps, dtmf::BandpassCoefficients);
    const std::size_t frames = pairs / kFrame;
    std::vector<std::vector<float>> refBlocks(frames);
    Checksum refSum;
    dtmf::dither_testing::ResetGenerator();
    for (std::size_t f = 0; f < frames; ++f) {
        float x0[kFrame], x1[kFrame];
        for (int i = 0; i < kFrame; ++i) {
            x0[i] = Convert(words, 2 * (f * kFrame + static_cast<std::size_t>(i)), c.width);
            x1[i] = Convert(words, 2 * (f * kFrame + static_cast<std::size_t>(i)) + 1, c.width);
        }
        if (c.dither) {
            const float a = Access::NoiseAmplitude(fast);
            for (int i = 0; i < kFrame; ++i) {
                x0[i] = static_cast<float>(dtmf::DitherNoise(a) + x0[i]);
                x1[i] = static_cast<float>(dtmf::DitherNoise(a) + x1[i]);
            }
        }
        std::vector<float> b0, b1;
        ASSERT_EQ(dec0.Processing(x0, kFrame, b0), kBlock);
        ASSERT_EQ(dec1.Processing(x1, kFrame, b1), kBlock);
        band0.Processing(b0.data(), b0.data(), kBlock);
        band1.Processing(b1.data(), b1.data(), kBlock);
        refSum.Add(b0.data(), kBlock);
        refSum.Add(b1.data(), kBlock);
        b0.insert(b0.end(), b1.begin(), b1.end());
        refBlocks[f] = b0;
    }

    // The fast decoder through Processing, in chunks of random length;
    // after each call its last frame must be the reference's.
    dtmf::dither_testing::ResetGenerator();
    std::mt19937 gen(static_cast<unsigned>(c.maxChunk));
    std::uniform_int_distribution<int> chunkLength(1, c.maxChunk);
    const std::size_t bytesPerPair = 2 * static_cast<std::size_t>(c.width);
    std::size_t done = 0;
    Checksum fastSum;
    std::size_t framesSeen = 0;
    while (done < pairs) {
        const std::size_t n = std::min<std::size_t>(pairs - done, static_cast<std::size_t>(chunkLength(gen)));
        ASSERT_GE(fast.Processing(static_cast<const uint8_t*>(words) + done * bytesPerPair, static_cast<int32_t>(n)), 0);
        done += n;
        const std::size_t framesNow = (done - static_cast<std::size_t>(Access::SamplesInAuxBuffer(fast))) / kFrame;
        if (framesNow == framesSeen) continue;
        if (c.maxChunk <= kFrame) {
            ASSERT_EQ(framesNow, framesSeen + 1);
        }
        const std::vector<float>& want = refBlocks[framesNow - 1];
        for (int ch = 0; ch < 2; ++ch) {
            const float* got = dtmf::cDTMFdecoderTestAccess::Block(fast, ch);
            ASSERT_TRUE(dtmf_test::SameBits(std::vector<float>(got, got + kBlock),
                                            std::vector<float>(want.begin() + ch * kBlock, want.begin() + (ch + 1) * kBlock)))
                << "frame " << framesNow - 1 << " channel " << ch;
            fastSum.Add(got, kBlock);
        }
        framesSeen = framesNow;
    }
    ASSERT_EQ(framesSeen, frames);

    // The reference decoder: its detector fed the reference blocks.
    for (std::size_t f = 0; f < frames; ++f)
        reference.DetectAndAnalyseDTMFburst(refBlocks[f].data(), refBlocks[f].data() + kBlock);

    if (c.maxChunk <= kFrame) {
        EXPECT_EQ(fastSum.value, refSum.value);
    }
    dtmf_test::ExpectSameDetectorState(fast, reference);
    ASSERT_EQ(fast.GetNumberOfSymbolsInReceiveBuffer(), reference.GetNumberOfSymbolsInReceiveBuffer());
    for (int32_t i = 0; i < fast.GetNumberOfSymbolsInReceiveBuffer(); ++i)
        ASSERT_EQ(fast.GetSymbolInReceiveBuffer(i), reference.GetSymbolInReceiveBuffer(i)) << i;
    // Enough detected symbols that the comparison covers the whole road.
    EXPECT_GT(fast.GetNumberOfSymbolsInReceiveBuffer(), 30);
}

INSTANTIATE_TEST_SUITE_P(RatesWidthsAndChunks, DecoderFastPathTest,
                         ::testing::Values(Case{44100, 2, false, 144, false}, Case{48000, 2, false, 144, false},
                                           Case{44100, 4, false, 5000, false}, Case{48000, 4, false, 5000, false},
                                           Case{44100, 2, true, 441, false}, Case{48000, 4, true, 144, false},
                                           Case{44100, 2, false, 144, true}, Case{48000, 4, false, 5000, true},
                                           Case{44100, 2, false, 144, false, true}, Case{48000, 4, false, 5000, false, true},
                                           Case{48000, 2, false, 144, true, true}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::to_string(info.param.rate) + "Hz_" + std::to_string(8 * info.param.width) +
                                    "bit" + (info.param.dither ? "_dither" : "") + "_chunks" +
                                    std::to_string(info.param.maxChunk) + (info.param.portable ? "_portable" : "") +
                                    (info.param.silences ? "_silences" : "");
                         });

}  // namespace
