// Read access to the decoder's filtered blocks for the tests that compare
// them frame by frame (one definition for every test file), and the
// comparison of two decoders' detector state.
#ifndef DTMF_TESTS_DECODER_DECODER_TEST_ACCESS_H
#define DTMF_TESTS_DECODER_DECODER_TEST_ACCESS_H

#include <gtest/gtest.h>

#include "decoder/dtmf_decoder.h"
#include "dsp/dsp_test_util.h"

namespace dtmf {
class cDTMFdecoderTestAccess {
public:
    // The filtered 36-sample block of the last frame, channel 0 or 1.
    static const float* Block(const cDTMFdecoder& d, int channel) { return d.FilteredBlock(channel); }
};
}  // namespace dtmf

namespace dtmf_test {
// The block records, merged count, envelopes and burst state of two
// decoders, bit for bit.
inline void ExpectSameDetectorState(const dtmf::cDTMFdecoder& a, const dtmf::cDTMFdecoder& b)
{
    ASSERT_EQ(a.PrimaryBufferCount(), b.PrimaryBufferCount());
    for (int i = 0; i < a.PrimaryBufferCount(); ++i) {
        const dtmf::cSymbolInfo& x = a.PrimarySymbols()[i];
        const dtmf::cSymbolInfo& y = b.PrimarySymbols()[i];
        ASSERT_EQ(x.m_nSymbol, y.m_nSymbol) << i;
        ASSERT_EQ(x.m_nBlocks, y.m_nBlocks) << i;
        ASSERT_EQ(x.m_nGoodBlocks, y.m_nGoodBlocks) << i;
        for (const auto field : {&dtmf::cSymbolInfo::m_fLevel, &dtmf::cSymbolInfo::m_fPeak,
                                 &dtmf::cSymbolInfo::m_fFreqLF, &dtmf::cSymbolInfo::m_fFreqHF,
                                 &dtmf::cSymbolInfo::m_fCrossImLF, &dtmf::cSymbolInfo::m_fCrossReLF,
                                 &dtmf::cSymbolInfo::m_fCrossImHF, &dtmf::cSymbolInfo::m_fCrossReHF})
            ASSERT_EQ(dtmf_test::Bits(x.*field), dtmf_test::Bits(y.*field)) << i;
    }
    ASSERT_EQ(a.MergedCount(), b.MergedCount());
    ASSERT_EQ(dtmf_test::Bits(a.EnvelopeMax().Value()), dtmf_test::Bits(b.EnvelopeMax().Value()));
    ASSERT_EQ(dtmf_test::Bits(a.EnvelopeDiff().Value()), dtmf_test::Bits(b.EnvelopeDiff().Value()));
    ASSERT_EQ(a.BurstState(), b.BurstState());
    ASSERT_EQ(a.BurstSamples(), b.BurstSamples());
}
}  // namespace dtmf_test

#endif
