// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The decoder (decoder/*.cpp) through the exports: rendered or synthesised symbols come back in order.
// Round trips through the exports: symbols rendered by the library's coder
// or synthesised in the test, fed as interleaved pairs, come back in order.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dtmf.h"
#include "support/module_fixture.h"
#include "support/test_signal.h"

namespace {

using dtmf_test::ToneShape;

// The terminating zero ends the loop that walks this string symbol by symbol. Since '5' is among
// them, that loop also sends "55", the same key twice, which has to come back as two symbols.
const char kAllSymbols[] = "0123456789ABCD*#";

::cDTMFparameters Record(int32_t rate, int16_t bytesPerWord)
{
    ::cDTMFparameters p;
    // The defaults come first because the record starts uninitialised and the fields set
    // afterwards must override them.
    DTMF_DefaultParameters(&p);
    p.m_nSampleRate = rate;
    // Both directions get the same width: ThroughCoder reads the coder's samples at the output
    // width and gives them to a decoder created from the same record, with no conversion between.
    p.m_nBytePerINSample = bytesPerWord;
    p.m_nBytePerOUTSample = bytesPerWord;
    return p;
}

struct Format {
    int32_t rate;
    int16_t bytes;
};
const Format kFormats[] = {{44100, 2}, {44100, 4}, {48000, 2}, {48000, 4}};

// Each helper sends one stream through a new decoder and returns what it received, so no state
// passes from one call to the next.
class RoundTripTest : public dtmf_test::ModuleTest {
protected:
    // Renders the symbols with the coder, adds 200 ms of silence and decodes
    // them with channel 1 silent.
    std::string ThroughCoder(const std::string& symbols, const ::cDTMFparameters& p, int32_t options = 0,
                             std::vector<int32_t> chunks = {1000})
    {
        const std::vector<int32_t> codes = dtmf_test::SymbolCodes(symbols);
        // The coder takes no options, so those given to ThroughCoder act on the decoder alone.
        const int32_t coder = DTMF_CreateCoder(static_cast<int32_t>(codes.size()), codes.data(), &p);
        EXPECT_NE(coder, 0);
        const void* pcm = DTMF_GenerateSignal(coder);
        // The buffer size is in bytes: 88200 bytes of 2-byte samples are 44100 samples.
        const std::size_t samples = static_cast<std::size_t>(DTMF_GetOutputBufferSize(coder)) / p.m_nBytePerOUTSample;
        // A fifth of a second is 8820 samples at 44100 Hz and 9600 at 48000 Hz. The last burst is
        // analysed only after a trailing pause, so without this silence the last symbol could be
        // missing.
        const std::size_t tail = static_cast<std::size_t>(p.m_nSampleRate / 5);
        std::string received;
        const int32_t decoder = DTMF_CreateDecoder(64, options, &p);
        EXPECT_NE(decoder, 0);
        // The width decides how the coder's buffer is read; any width but 2 is taken as 4 bytes.
        if (p.m_nBytePerOUTSample == 2) {
            std::vector<int16_t> mono(static_cast<const int16_t*>(pcm), static_cast<const int16_t*>(pcm) + samples);
            mono.resize(samples + tail, 0);
            const std::vector<int16_t> pairs = dtmf_test::WithSilentChannel(mono.data(), mono.size());
            // The length counts pairs, not single values, so it is the mono length although the
            // data holds two channels.
            received = dtmf_test::DecodePairs(decoder, pairs.data(), mono.size(), 2, chunks);
        } else {
            std::vector<int32_t> mono(static_cast<const int32_t*>(pcm), static_cast<const int32_t*>(pcm) + samples);
            mono.resize(samples + tail, 0);
            const std::vector<int32_t> pairs = dtmf_test::WithSilentChannel(mono.data(), mono.size());
            received = dtmf_test::DecodePairs(decoder, pairs.data(), mono.size(), 4, chunks);
        }
        // The coder is deleted only after its samples have been copied out.
        DTMF_DeleteObject(coder);
        DTMF_DeleteObject(decoder);
        return received;
    }

    // Synthesises the symbols in the test and decodes them from ch0 - ch1.
    std::string ThroughSynthesis(const std::string& symbols, const ::cDTMFparameters& p, const ToneShape& shape,
                                 const std::vector<double>& channel1 = {})
    {
        std::vector<double> ch0 = dtmf_test::SynthesizeDtmf(symbols, p.m_nSampleRate, shape);
        ch0.resize(ch0.size() + static_cast<std::size_t>(p.m_nSampleRate / 5), 0.0);
        const int32_t decoder = DTMF_CreateDecoder(64, 0, &p);
        EXPECT_NE(decoder, 0);
        std::string received;
        if (p.m_nBytePerINSample == 2) {
            const std::vector<int16_t> pairs = dtmf_test::Interleave16(ch0, channel1);
            // Calls of 777 pairs do not line up with the decoder's blocks: at 44100 Hz a block of
            // 36 decimated samples takes 144 pairs, and 777 is 5 x 144 + 57.
            received = dtmf_test::DecodePairs(decoder, pairs.data(), pairs.size() / 2, 2, {777});
        } else {
            const std::vector<int32_t> pairs = dtmf_test::Interleave24(ch0, channel1);
            received = dtmf_test::DecodePairs(decoder, pairs.data(), pairs.size() / 2, 4, {777});
        }
        DTMF_DeleteObject(decoder);
        return received;
    }
};

TEST_F(RoundTripTest, AllSymbolsFromTheCoderAtBothRatesAndWidths)
{
    for (const Format& f : kFormats) {
        SCOPED_TRACE(testing::Message() << f.rate << " Hz, " << f.bytes << " bytes");
        // The whole string is compared, so a lost, doubled or swapped symbol fails as well as a
        // wrong one.
        EXPECT_EQ(ThroughCoder(kAllSymbols, Record(f.rate, f.bytes)), kAllSymbols);
    }
}

TEST_F(RoundTripTest, EverySymbolAsTheLastOfItsStream)
{
    for (const Format& f : kFormats) {
        for (const char* s = kAllSymbols; *s != '\0'; ++s) {
            SCOPED_TRACE(testing::Message() << f.rate << " Hz, " << f.bytes << " bytes, symbol " << *s);
            const std::string one(1, *s);
            EXPECT_EQ(ThroughCoder("5" + one, Record(f.rate, f.bytes)), "5" + one);
        }
    }
}

TEST_F(RoundTripTest, CoderLevelsAndPausesDecode)
{
    for (int32_t rate : {44100, 48000}) {
        for (float level : {-3.0f, -12.0f, -24.0f}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, " << level << " dB");
            ::cDTMFparameters p = Record(rate, 2);
            p.m_fToneLevel = level;
            // A comma gives a pause and no symbol, so seven characters come back as four, also
            // where two commas follow each other.
            EXPECT_EQ(ThroughCoder("1,9#,,0", p), "19#0");
            // At high levels B and C leave their last blocks on the tone: the
            // run is judged once the pause outlasts the longest pause.
            EXPECT_EQ(ThroughCoder("B", p), "B");
            EXPECT_EQ(ThroughCoder("C", p), "C");
        }
    }
}

TEST_F(RoundTripTest, AllSymbolsSynthesisedInTheTest)
{
    ToneShape shape;
    for (const Format& f : kFormats) {
        SCOPED_TRACE(testing::Message() << f.rate << " Hz, " << f.bytes << " bytes");
        // These tones do not come from the library's coder, so an error that coder and decoder had
        // in common would show here.
        EXPECT_EQ(ThroughSynthesis(kAllSymbols, Record(f.rate, f.bytes), shape), kAllSymbols);
    }
}

TEST_F(RoundTripTest, DifferenceOfTheChannelsCarriesTheTone)
{
    const ::cDTMFparameters p = Record(44100, 2);
    ToneShape shape;
    const std::vector<double> same = dtmf_test::SynthesizeDtmf("147", 44100, shape);
    // The same tones on both channels cancel; another channel's tones do not mask channel 0.
    std::vector<double> ch0 = same;
    // The 200 ms of silence would let a burst finish, so an empty result means that none was
    // found, not that one is still open.
    ch0.resize(ch0.size() + 8820, 0.0);
    const int32_t decoder = DTMF_CreateDecoder(16, 0, &p);
    const std::vector<int16_t> pairs = dtmf_test::Interleave16(ch0, ch0);
    EXPECT_EQ(dtmf_test::DecodePairs(decoder, pairs.data(), pairs.size() / 2, 2, {512}), "");
    DTMF_DeleteObject(decoder);
}

TEST_F(RoundTripTest, DitherLeavesTheSymbolsIntact)
{
    for (int32_t rate : {44100, 48000}) {
        SCOPED_TRACE(rate);
        ::cDTMFparameters p = Record(rate, 2);
        // The noise level is in the record that coder and decoder share; the dither option reaches
        // only the decoder.
        p.m_fNoiseLevel = -70.0f;
        EXPECT_EQ(ThroughCoder(kAllSymbols, p, DTMF_OPTION_DITHER), kAllSymbols);
    }
}

TEST_F(RoundTripTest, ChunkingDoesNotChangeTheReceiveBuffer)
{
    for (const Format& f : kFormats) {
        SCOPED_TRACE(testing::Message() << f.rate << " Hz, " << f.bytes << " bytes");
        const ::cDTMFparameters p = Record(f.rate, f.bytes);
        // The seed differs by format, 44102 for the first and 48004 for the last, and is fixed, so
        // a failure can be repeated.
        std::mt19937 random(f.rate + f.bytes);
        std::vector<int32_t> randomChunks;
        for (int i = 0; i < 200; ++i) randomChunks.push_back(std::uniform_int_distribution<int32_t>(1, 5000)(random));
        const std::string whole = ThroughCoder("159D*0#", p, 0, {1 << 30});  // one call, far above 18432 pairs
        // The single call is checked against the known text first; otherwise chunked runs with the
        // same wrong result would pass.
        EXPECT_EQ(whole, "159D*0#");
        EXPECT_EQ(ThroughCoder("159D*0#", p, 0, randomChunks), whole);
        // The sizes lie around the 144 pairs of a block at 44100 Hz. Their running totals are 1,
        // 144, 288, 433 and 440, so calls end inside a block, exactly on its edge and one pair
        // past it.
        EXPECT_EQ(ThroughCoder("159D*0#", p, 0, {1, 143, 144, 145, 7}), whole);
    }
}

TEST_F(RoundTripTest, KeyPressesLongerThanOneSplitterCallDecode)
{
    // Tones of 3.5 s give bursts of about 38600 decimated samples, more than
    // the splitter takes in one call.
    for (int32_t rate : {44100, 48000}) {
        SCOPED_TRACE(rate);
        ::cDTMFparameters p = Record(rate, 2);
        p.m_nMinToneDuration = 40;
        // The longest tone must exceed the 3500 ms sent, since a longer tone resets the detector
        // and gives no symbol. The 500 ms pause likewise lies between its limits of 40 and 1000
        // ms.
        p.m_nMaxToneDuration = 5000;
        p.m_nMinPauseDuration = 40;
        p.m_nMaxPauseDuration = 1000;
        ToneShape shape;
        shape.toneMs = 3500.0;
        shape.pauseMs = 500.0;
        EXPECT_EQ(ThroughSynthesis("8#", p, shape), "8#");
    }
}

}  // namespace
