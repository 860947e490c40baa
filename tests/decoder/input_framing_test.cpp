// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// decoder/input_framing.cpp: framing, carry-over, buffer growth, bad arguments, conversion, dither, mono.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/allocation.h"
#include "decoder/decoder_state_expectations.h"
#include "decoder/dtmf_decoder.h"
#include "dsp/dither_noise.h"
#include "support/test_signal.h"
#include "support/trace_capture.h"

namespace {

using Access = dtmf::cDTMFdecoderTestAccess;
using dtmf::cDTMFdecoder;

::cDTMFparameters Record(int16_t bytesPerInput, float noiseLevel = -100.0f)
{
    ::cDTMFparameters p;
    DTMF_DefaultParameters(&p);
    p.m_nBytePerINSample = bytesPerInput;
    // The default of -100 dB gives a noise amplitude of 0, so a record made without a level adds
    // no dither.
    p.m_fNoiseLevel = noiseLevel;
    return p;
}

TEST(InputFramingTest, WholeFramesAreProcessedAndTheRestCarriedOver)
{
    // The carry is the running total modulo 144: 288 + 300 = 588 is four frames and 12 pairs,
    // while 1 + 1 + 142 fills one frame exactly and leaves nothing.
    const struct {
        std::vector<int32_t> calls;
        int32_t carried;
    } cases[] = {
        {{100}, 100}, {{100, 44}, 0}, {{288}, 0}, {{288, 300}, 12}, {{100, 20}, 120}, {{1, 1, 142}, 0},
    };
    // The length of a call is in pairs, so the buffer holds two words for each.
    const std::vector<int16_t> zeros(2 * 20000, 0);
    for (const auto& c : cases) {
        cDTMFdecoder decoder;
        ASSERT_EQ(decoder.Init(4, 0, nullptr), 1);
        for (int32_t n : c.calls) EXPECT_EQ(decoder.Processing(zeros.data(), n), 0);
        EXPECT_EQ(Access::SamplesInAuxBuffer(decoder), c.carried);
    }
}

// The order of the samples is checked on the converted channel buffers, which still hold the last
// frame after the call that completed it.
TEST(InputFramingTest, CarriedPairsComeFirstAndNothingBeyondTheChunkIsRead)
{
    // 100 pairs then 20: the 20 go after the 100; then 24 more complete a
    // frame whose channel 0 reads 0..143 in order.
    std::vector<int16_t> pairs(2 * 144);
    for (int i = 0; i < 144; ++i) {
        // Channel 0 rises in steps of 100 and channel 1 falls in steps of 1, so swapped channels
        // or a shifted pair give a wrong value. The largest word, 14300, fits in 16 bits.
        pairs[2 * i] = static_cast<int16_t>(i * 100);
        pairs[2 * i + 1] = static_cast<int16_t>(-i);
    }
    cDTMFdecoder decoder;
    ASSERT_EQ(decoder.Init(4, 0, nullptr), 1);
    // Each chunk is a vector of its own with just the words of its call: 200, 40 and 48 words for
    // 100, 20 and 24 pairs. A read past the chunk thus leaves the vector, where a sanitizer can
    // see it, instead of finding the next valid words.
    std::vector<int16_t> first(pairs.begin(), pairs.begin() + 200);
    std::vector<int16_t> second(pairs.begin() + 200, pairs.begin() + 240);
    std::vector<int16_t> third(pairs.begin() + 240, pairs.end());
    ASSERT_EQ(decoder.Processing(first.data(), 100), 0);
    ASSERT_EQ(decoder.Processing(second.data(), 20), 0);
    EXPECT_EQ(Access::SamplesInAuxBuffer(decoder), 120);
    ASSERT_EQ(decoder.Processing(third.data(), 24), 0);
    EXPECT_EQ(Access::SamplesInAuxBuffer(decoder), 0);
    for (int i = 0; i < 144; ++i) {
        // Exact equality is right here: a 16-bit integer divided by 32768, a power of two, has an
        // exact float value. AuxInputBuffer gives channel 0 and SilenceInputBuffer channel 1.
        EXPECT_EQ(Access::AuxInputBuffer(decoder)[i], static_cast<float>(i * 100) / 32768.0f);
        EXPECT_EQ(Access::SilenceInputBuffer(decoder)[i], static_cast<float>(-i) / 32768.0f);
    }
}

TEST(InputFramingTest, LargeChunkGrowsTheChannelBuffersForGood)
{
    const std::vector<int16_t> zeros(2 * 20000, 0);
    cDTMFdecoder decoder;
    ASSERT_EQ(decoder.Init(4, 0, nullptr), 1);
    // 20000 pairs are 138 frames (19872 pairs) and 128 left over. 19872 is more than the 18432
    // that Init provides, so the buffers grow to just the whole frames.
    EXPECT_EQ(decoder.Processing(zeros.data(), 20000), 0);
    EXPECT_EQ(Access::SamplesInAuxBuffer(decoder), 128);
    EXPECT_EQ(Access::InputFramesCapacity(decoder), 19872);
    // 128 carried and 144 new pairs make one frame; such a small need must not shrink the buffers.
    EXPECT_EQ(decoder.Processing(zeros.data(), 144), 0);
    EXPECT_EQ(Access::InputFramesCapacity(decoder), 19872);
}

TEST(InputFramingTest, BadArgumentsAreRejectedWithTheCarryOverKept)
{
    const std::vector<int16_t> zeros(2 * 144, 0);
    cDTMFdecoder decoder;
    ASSERT_EQ(decoder.Init(4, 0, nullptr), 1);
    // Leaves 100 pairs in the carry-over, which the rejected calls must not touch and which the
    // overflow row below needs.
    ASSERT_EQ(decoder.Processing(zeros.data(), 100), 0);
    const std::vector<std::string> expected = {"cDTMFdecoder::Processing Error",
                                               " Object not initialized or error in input parameters"};
    // Zero and negative lengths, a null pointer and a length too large to add to: the maximum of
    // int32_t plus the 100 carried pairs does not fit in 32 bits.
    const struct {
        const void* samples;
        int32_t pairs;
    } cases[] = {{zeros.data(), 0}, {zeros.data(), -5}, {nullptr, 10},
                 {zeros.data(), std::numeric_limits<int32_t>::max()}};  // overflows with the carried pairs
    for (const auto& c : cases) {
        // A capture for each row, so that the lines compared are those of this call alone.
        dtmf_test::TraceCapture trace;
        EXPECT_EQ(decoder.Processing(c.samples, c.pairs), -1);
        EXPECT_EQ(trace.Lines(), expected);
        EXPECT_EQ(Access::SamplesInAuxBuffer(decoder), 100);
    }
    // A decoder on which Init was never called gives the same result and the same two lines as a
    // bad argument.
    cDTMFdecoder idle;
    dtmf_test::TraceCapture trace;
    EXPECT_EQ(idle.Processing(zeros.data(), 10), -1);
    EXPECT_EQ(trace.Lines(), expected);
}

TEST(InputFramingTest, ChannelBuffersThatCannotGrowDropTheChunkWithMinusOne)
{
    const std::vector<int16_t> zeros(2 * 20000, 0);
    cDTMFdecoder decoder;
    ASSERT_EQ(decoder.Init(4, 0, nullptr), 1);
    // Puts 10 pairs in the carry-over, so that the checks below can tell whether the failed call
    // changed it.
    ASSERT_EQ(decoder.Processing(zeros.data(), 10), 0);
    dtmf_test::TraceCapture trace;
    // 10 + 20000 pairs hold 138 whole frames, 19872 samples, more than the 18432 available, so the
    // next call has to allocate and its first attempt fails.
    dtmf::allocation_testing::FailAllocationNumber(1);
    EXPECT_EQ(decoder.Processing(zeros.data(), 20000), -1);
    dtmf::allocation_testing::Reset();
    EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"cDTMFdecoder::Processing Error",
                                                       " !AllocateInputFramesForProcessing()"}));
    // The 10 old pairs survive and none of the 20000 new ones is added. The channel buffers are
    // gone, though, which the capacity of 0 records.
    EXPECT_EQ(Access::SamplesInAuxBuffer(decoder), 10);
    EXPECT_EQ(Access::InputFramesCapacity(decoder), 0);
    // 134 pairs complete the 10 carried ones to one frame, so the decoder works on without a new
    // Init, with buffers for just that frame.
    EXPECT_EQ(decoder.Processing(zeros.data(), 134), 0);  // allocates again
    EXPECT_EQ(Access::InputFramesCapacity(decoder), 144);
    EXPECT_EQ(Access::SamplesInAuxBuffer(decoder), 0);
}

TEST(InputFramingTest, WordsConvertToFullScaleFloats)
{
    // A 4-byte word counts by its bits 8 to 23: 8388352 is 0x7FFF00 and gives 32767, and so does
    // 8388607, 0x7FFFFF, because the low byte is dropped. For the same reason 255 gives 0, while
    // -256 gives -1.
    const struct {
        int16_t width;
        int32_t word;
        float value;
    } cases[] = {
        {2, -32768, -1.0f}, {2, 0, 0.0f},         {2, 32767, 32767.0f / 32768.0f},
        {4, 8388352, 32767.0f / 32768.0f},        {4, -256, -1.0f / 32768.0f},
        {4, 255, 0.0f},     {4, -8388608, -1.0f}, {4, 8388607, 32767.0f / 32768.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const ::cDTMFparameters p = Record(c.width);
        cDTMFdecoder decoder;
        ASSERT_EQ(decoder.Init(4, 0, &p), 1);
        // In the 4-byte rows this cast cuts the word to 16 bits, which does no harm, as only
        // words32 is passed on there.
        std::vector<int16_t> words16(2 * 144, static_cast<int16_t>(c.word));
        std::vector<int32_t> words32(2 * 144, c.word);
        // The cast gives both branches a common type; pointers to int16_t and to int32_t have none
        // of their own.
        const void* data = c.width == 2 ? static_cast<const void*>(words16.data()) : words32.data();
        ASSERT_EQ(decoder.Processing(data, 144), 0);
        // The first sample of channel 0 and the last of channel 1 are checked, so both channels
        // and both ends of the frame are covered.
        EXPECT_EQ(Access::AuxInputBuffer(decoder)[0], c.value);
        EXPECT_EQ(Access::SilenceInputBuffer(decoder)[143], c.value);
    }
}

TEST(InputFramingTest, DitherIsDrawnOnlyWithTheOptionAndANoiseLevel)
{
    const std::vector<int16_t> zeros(2 * 144, 0);
    // Option 2 switches dither on, but a level of -100 dB has amplitude 0, so the first row draws
    // nothing either. Only the last row meets both conditions.
    const struct {
        int32_t options;
        float noiseLevel;
        bool drawn;
    } cases[] = {{2, -100.0f, false}, {0, -60.0f, false}, {2, -60.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const ::cDTMFparameters p = Record(2, c.noiseLevel);
        cDTMFdecoder decoder;
        ASSERT_EQ(decoder.Init(4, c.options, &p), 1);
        // All decoders share one generator; from its reset state the draws are known, and the
        // first is -0.843231201171875.
        dtmf::dither_testing::ResetGenerator();
        ASSERT_EQ(decoder.Processing(zeros.data(), 144), 0);
        if (!c.drawn) {
            EXPECT_EQ(Access::AuxInputBuffer(decoder)[0], 0.0f);
            EXPECT_EQ(dtmf::DitherNoise(1.0f), -0.843231201171875);  // the generator did not move
            continue;
        }
        // Channel 0 takes the first draw of each pair, channel 1 the second.
        const float a = Access::NoiseAmplitude(decoder);
        // The input is zero, so the buffers hold the noise alone. The third draw lands in sample 1
        // of channel 0, which shows that the draws alternate between the channels and do not fill
        // one channel first.
        EXPECT_EQ(Access::AuxInputBuffer(decoder)[0], static_cast<float>(-0.843231201171875 * a));
        EXPECT_EQ(Access::SilenceInputBuffer(decoder)[0], static_cast<float>(-0.38330078125 * a));
        EXPECT_EQ(Access::AuxInputBuffer(decoder)[1], static_cast<float>(-0.038238525390625 * a));
    }
}

// Mono input against the same words fed as pairs with a silent channel 1:
// a random stream (with stretches of exact silence) in random chunks, every
// frame's filtered blocks, the detector state, the carry-over and the
// receive buffer equal bit for bit. With dither each decoder starts from the
// same state of the shared generator.
TEST(InputFramingTest, MonoInputEqualsPairsWithASilentChannel1)
{
    const struct {
        int32_t rate;
        int16_t width;
        bool dither;
    } cases[] = {{44100, 2, false}, {48000, 4, false}, {44100, 4, true}, {48000, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(8 * c.width) + " bits" +
                     (c.dither ? ", dither" : ""));
        std::vector<double> ch0, ch1;
        // The seed differs from row to row, so each row gets a stream of its own. ch1 is filled as
        // well but takes no part in the comparison.
        dtmf_test::RandomSymbolStream(c.rate, 12.0, static_cast<unsigned>(c.rate + c.width), ch0, ch1);
        dtmf_test::SilenceStretches(5, 0.2, 3000, ch0);
        const std::vector<double> silent(ch0.size(), 0.0);
        std::vector<uint8_t> mono, pairs;
        const auto bytesOf = [](const auto& v) {
            const auto* b = reinterpret_cast<const uint8_t*>(v.data());
            return std::vector<uint8_t>(b, b + v.size() * sizeof(v[0]));
        };
        if (c.width == 2) {
            pairs = bytesOf(dtmf_test::Interleave16(ch0, silent));
            std::vector<int16_t> w(ch0.size());
            // A 16-bit pair takes 4 bytes and channel 0 comes first, so the word of sample i
            // starts at byte 4 * i. memcpy reads it from the byte vector without breaking the
            // alignment and aliasing rules.
            for (std::size_t i = 0; i < w.size(); ++i) std::memcpy(&w[i], &pairs[4 * i], 2);
            mono = bytesOf(w);
        } else {
            // The low and high bytes the decoder ignores are random in both.
            std::vector<int32_t> w = dtmf_test::Interleave24(ch0, silent);
            std::mt19937 bits(9);
            // The step of 2 changes the words of channel 0 only; those of channel 1 stay as they
            // were interleaved.
            for (std::size_t i = 0; i < w.size(); i += 2)
                w[i] = static_cast<int32_t>((static_cast<uint32_t>(w[i]) & 0x00ffff00u) | (bits() & 0xff0000ffu));
            pairs = bytesOf(w);
            std::vector<int32_t> m(ch0.size());
            // Copied after the random bits went in, so both decoders get identical words for
            // channel 0, ignored bytes included.
            for (std::size_t i = 0; i < m.size(); ++i) m[i] = w[2 * i];
            mono = bytesOf(m);
        }
        ::cDTMFparameters p = Record(c.width, c.dither ? -70.0f : -100.0f);
        p.m_nSampleRate = c.rate;
        const int32_t dither = c.dither ? cDTMFdecoder::kOptionDither : 0;
        cDTMFdecoder pairDecoder, monoDecoder;
        ASSERT_EQ(pairDecoder.Init(4096, dither, &p), 1);
        // With dither the mono decoder must still take a draw for its missing channel 1; without
        // it, the later samples of channel 0 would get other noise than in the pair decoder.
        ASSERT_EQ(monoDecoder.Init(4096, dither | cDTMFdecoder::kOptionMono, &p), 1);

        // Chunks of 1 to 144 frames complete at most one frame a call, so
        // every frame's blocks are seen.
        const std::size_t count = ch0.size();
        // Feeds one decoder the whole stream and appends the filtered blocks of both channels
        // after each completed frame. frameBytes is the size of one sample time: for 16-bit words
        // 4 bytes as pairs, 2 as mono.
        const auto run = [&](cDTMFdecoder& d, const std::vector<uint8_t>& words, std::size_t frameBytes,
                             unsigned seed, std::vector<float>& blocks) {
            // Without this the second run would start where the first left the shared generator,
            // and the dithered rows could not match.
            dtmf::dither_testing::ResetGenerator();
            std::mt19937 gen(seed);
            std::uniform_int_distribution<int> chunkLength(1, 144);
            std::size_t seen = 0;
            for (std::size_t done = 0; done < count;) {
                const std::size_t n = std::min<std::size_t>(count - done, static_cast<std::size_t>(chunkLength(gen)));
                ASSERT_GE(d.Processing(words.data() + done * frameBytes, static_cast<int32_t>(n)), 0);
                done += n;
                const std::size_t frames = (done - static_cast<std::size_t>(Access::SamplesInAuxBuffer(d))) / 144;
                // No frame was completed, so the blocks are still those of the previous frame and
                // must not be appended twice.
                if (frames == seen) continue;
                ASSERT_EQ(frames, seen + 1);
                for (int ch = 0; ch < 2; ++ch) {
                    const float* b = dtmf::cDTMFdecoderTestAccess::Block(d, ch);
                    blocks.insert(blocks.end(), b, b + 36);
                }
                seen = frames;
            }
        };
        std::vector<float> pairBlocks, monoBlocks;
        // The seeds 1 and 2 cut the same stream into different chunks, so the results must not
        // depend on the chunk lengths either.
        run(pairDecoder, pairs, 2 * static_cast<std::size_t>(c.width), 1, pairBlocks);
        run(monoDecoder, mono, static_cast<std::size_t>(c.width), 2, monoBlocks);
        // 72 values per frame, 36 for each channel. A failed ASSERT inside the lambda only leaves
        // the lambda; the missing blocks then show here.
        ASSERT_EQ(pairBlocks.size(), 72 * (count / 144));
        // Compares bits and not values, as == would take 0.0 and -0.0 for equal.
        ASSERT_TRUE(dtmf_test::SameBits(pairBlocks, monoBlocks));
        dtmf_test::ExpectSameDetectorState(pairDecoder, monoDecoder);
        EXPECT_EQ(Access::SamplesInAuxBuffer(monoDecoder), Access::SamplesInAuxBuffer(pairDecoder));
        EXPECT_EQ(monoDecoder.GetNumberOfSymbolsInReceiveBuffer(), pairDecoder.GetNumberOfSymbolsInReceiveBuffer());
        for (int32_t i = 0; i < pairDecoder.GetNumberOfSymbolsInReceiveBuffer(); ++i)
            ASSERT_EQ(monoDecoder.GetSymbolInReceiveBuffer(i), pairDecoder.GetSymbolInReceiveBuffer(i)) << i;
        // Guards against an empty comparison: two decoders that found nothing would agree as well.
        EXPECT_GT(pairDecoder.GetNumberOfSymbolsInReceiveBuffer(), 15);
    }
}

TEST(InputFramingTest, MonoInputAfterALiveChannel1FiltersItsZerosUntilTheHistoryIsSilent)
{
    // Frames fed through ProcessingFrames leave channel 1's filters with a
    // live history; the mono frames after them must filter channel 1's
    // zeros until it has gone silent, as pairs with a zero channel 1 do.
    std::mt19937 gen(4);
    std::uniform_int_distribution<int32_t> noise(-3000, 3000);
    std::vector<int32_t> ch0(3 * 144), ch1(3 * 144);
    for (std::size_t i = 0; i < ch0.size(); ++i) {
        ch0[i] = noise(gen);
        ch1[i] = noise(gen);
    }
    std::vector<int16_t> mono(6 * 144), pairs(2 * 6 * 144, 0);
    // One random word goes to both inputs. The odd words of pairs keep their initial 0, which
    // makes channel 1 silent for the pair decoder.
    for (std::size_t i = 0; i < mono.size(); ++i) pairs[2 * i] = mono[i] = static_cast<int16_t>(noise(gen));
    cDTMFdecoder pairDecoder, monoDecoder;
    ASSERT_EQ(pairDecoder.Init(4, 0, nullptr), 1);
    ASSERT_EQ(monoDecoder.Init(4, cDTMFdecoder::kOptionMono, nullptr), 1);
    for (std::size_t f = 0; f < 3; ++f) {
        ASSERT_GE(pairDecoder.ProcessingFrames(ch0.data() + 144 * f, ch1.data() + 144 * f), 0);
        // ProcessingFrames takes both channels separately, even on a decoder set to mono, which is
        // how its channel 1 gets a history that is not silent.
        ASSERT_GE(monoDecoder.ProcessingFrames(ch0.data() + 144 * f, ch1.data() + 144 * f), 0);
    }
    for (std::size_t f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        // Both calls pass 144 sample times; the pair decoder moves on by 288 words a frame, the
        // mono decoder by 144.
        ASSERT_GE(pairDecoder.Processing(pairs.data() + 2 * 144 * f, 144), 0);
        ASSERT_GE(monoDecoder.Processing(mono.data() + 144 * f, 144), 0);
        for (int ch = 0; ch < 2; ++ch) {
            const float* a = dtmf::cDTMFdecoderTestAccess::Block(pairDecoder, ch);
            const float* b = dtmf::cDTMFdecoderTestAccess::Block(monoDecoder, ch);
            EXPECT_TRUE(dtmf_test::SameBits(std::vector<float>(a, a + 36), std::vector<float>(b, b + 36))) << ch;
        }
        // The band-pass output of channel 1 is live for the first frame.
        if (f == 0) {
            // Shows that the case is real: from a silent history, zero input would give 0 here,
            // and the comparison above would prove little.
            EXPECT_NE(dtmf::cDTMFdecoderTestAccess::Block(monoDecoder, 1)[0], 0.0f);
        }
    }
    dtmf_test::ExpectSameDetectorState(pairDecoder, monoDecoder);
}

TEST(InputFramingTest, MonoCarryOverCountsWords)
{
    // 100 words then 20 then 24: one frame of 144 words whose channel 0
    // reads them in order; channel 1 is silent.
    std::vector<int16_t> words(144);
    // The words run from -7000 to 7300 and differ from one another, so a lost, repeated or moved
    // word changes a value.
    for (int i = 0; i < 144; ++i) words[i] = static_cast<int16_t>(i * 100 - 7000);
    cDTMFdecoder decoder;
    ASSERT_EQ(decoder.Init(4, cDTMFdecoder::kOptionMono, nullptr), 1);
    // In mono the length counts single words, so 100 words are 100 samples; counted as halves of
    // pairs they would be 50.
    ASSERT_EQ(decoder.Processing(words.data(), 100), 0);
    ASSERT_EQ(decoder.Processing(words.data() + 100, 20), 0);
    EXPECT_EQ(Access::SamplesInAuxBuffer(decoder), 120);
    ASSERT_EQ(decoder.Processing(words.data() + 120, 24), 0);
    EXPECT_EQ(Access::SamplesInAuxBuffer(decoder), 0);
    for (int i = 0; i < 144; ++i) {
        EXPECT_EQ(Access::AuxInputBuffer(decoder)[i], static_cast<float>(i * 100 - 7000) / 32768.0f);
        // Channel 1 must be written as exact zeros over the whole frame, although the input has no
        // words for it.
        EXPECT_EQ(Access::SilenceInputBuffer(decoder)[i], 0.0f);
    }
}

}  // namespace
