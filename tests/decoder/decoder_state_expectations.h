// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The comparison of two decoders' detector state, bit for bit, through the
// test door (support/decoder_test_access.h), which it also makes available.
#ifndef DTMF_TESTS_DECODER_DECODER_STATE_EXPECTATIONS_H
#define DTMF_TESTS_DECODER_DECODER_STATE_EXPECTATIONS_H

#include <gtest/gtest.h>

#include "decoder/dtmf_decoder.h"
#include "dsp/dsp_test_util.h"
#include "support/decoder_test_access.h"

namespace dtmf_test {
// The block records, merged count, envelopes and burst state of two
// decoders, bit for bit.
inline void ExpectSameDetectorState(const dtmf::cDTMFdecoder& a, const dtmf::cDTMFdecoder& b)
{
    using Access = dtmf::cDTMFdecoderTestAccess;
    ASSERT_EQ(Access::PrimaryBufferCount(a), Access::PrimaryBufferCount(b));
    for (int i = 0; i < Access::PrimaryBufferCount(a); ++i) {
        const dtmf::cSymbolInfo& x = Access::PrimarySymbols(a)[i];
        const dtmf::cSymbolInfo& y = Access::PrimarySymbols(b)[i];
        ASSERT_EQ(x.m_nSymbol, y.m_nSymbol) << i;
        ASSERT_EQ(x.m_nBlocks, y.m_nBlocks) << i;
        ASSERT_EQ(x.m_nGoodBlocks, y.m_nGoodBlocks) << i;
        for (const auto field : {&dtmf::cSymbolInfo::m_fLevel, &dtmf::cSymbolInfo::m_fPeak,
                                 &dtmf::cSymbolInfo::m_fFreqLF, &dtmf::cSymbolInfo::m_fFreqHF,
                                 &dtmf::cSymbolInfo::m_fCrossImLF, &dtmf::cSymbolInfo::m_fCrossReLF,
                                 &dtmf::cSymbolInfo::m_fCrossImHF, &dtmf::cSymbolInfo::m_fCrossReHF})
            ASSERT_EQ(dtmf_test::Bits(x.*field), dtmf_test::Bits(y.*field)) << i;
    }
    ASSERT_EQ(Access::MergedCount(a), Access::MergedCount(b));
    ASSERT_EQ(dtmf_test::Bits(Access::EnvelopeMax(a).Value()), dtmf_test::Bits(Access::EnvelopeMax(b).Value()));
    ASSERT_EQ(dtmf_test::Bits(Access::EnvelopeDiff(a).Value()), dtmf_test::Bits(Access::EnvelopeDiff(b).Value()));
    ASSERT_EQ(Access::BurstState(a), Access::BurstState(b));
    ASSERT_EQ(Access::BurstSamples(a), Access::BurstSamples(b));
}
}  // namespace dtmf_test

#endif
