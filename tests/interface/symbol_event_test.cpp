// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// interface/exports.cpp, DTMF_PopSymbolEvent: both receivers' events, their timing and levels.
// DTMF_PopSymbolEvent: every receive-buffer entry of both receivers carries
// where its tone lay and how loud its two tones were, and popping an event
// is popping a symbol.
#include "dtmf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/module_fixture.h"
#include "support/test_signal.h"

namespace {

using dtmf_test::Interleave16;
using dtmf_test::SynthesizeDtmf;
using dtmf_test::ToneShape;

class SymbolEventTest : public dtmf_test::ModuleTest {};

struct Receiver {
    const char* name;
    int32_t options;
    int rate;
    double edgeMs;   // how closely the receiver places a tone's edges
    double levelDb;  // and measures its levels
};

// The standard receiver resolves a tone to its 3 ms blocks and its
// filters lose up to 2 dB at the edges of their bands; the
// telephone receiver to its 2.5 ms blocks.
const Receiver kReceivers[] = {
    {"standard 44100", 0, 44100, 3.5, 2.0},
    {"standard 48000", 0, 48000, 3.5, 2.0},
    {"telephone 8000", DTMF_OPTION_TELEPHONE, 8000, 3.5, 0.5},
    {"telephone 44100", DTMF_OPTION_TELEPHONE, 44100, 3.5, 0.5},
    {"telephone 16000 mono", DTMF_OPTION_TELEPHONE | DTMF_OPTION_MONO, 16000, 3.5, 0.5},
};

int32_t Create(const Receiver& r)
{
    cDTMFparameters p;
    if ((r.options & DTMF_OPTION_TELEPHONE) != 0)
        DTMF_TelephoneParameters(&p);
    else
        DTMF_DefaultParameters(&p);
    p.m_nSampleRate = r.rate;
    return DTMF_CreateDecoder(16, r.options, &p);
}

// Feeds the tones of symbols, spaced as shape says, and a closing silence.
void Feed(int32_t handle, const Receiver& r, const std::string& symbols, const ToneShape& shape)
{
    std::vector<double> ch0 = SynthesizeDtmf(symbols, r.rate, shape);
    ch0.resize(ch0.size() + static_cast<std::size_t>(r.rate / 5), 0.0);
    const int32_t frames = static_cast<int32_t>(ch0.size());
    if ((r.options & DTMF_OPTION_MONO) != 0) {
        std::vector<int16_t> words(ch0.size());
        for (std::size_t i = 0; i < ch0.size(); ++i) words[i] = static_cast<int16_t>(ch0[i] * 32767.0);
        ASSERT_GE(DTMF_Decoder(handle, words.data(), frames), 0);
    } else {
        const std::vector<int16_t> pairs = Interleave16(ch0, std::vector<double>(ch0.size(), 0.0));
        ASSERT_GE(DTMF_Decoder(handle, pairs.data(), frames), 0);
    }
}

DTMF_SymbolEvent EmptyEvent()
{
    DTMF_SymbolEvent e{};
    e.m_nSize = sizeof e;
    e.m_nSymbol = -7;
    return e;
}

TEST_F(SymbolEventTest, EachToneIsPlacedAndMeasured)
{
    const std::string symbols = "159D";
    for (const Receiver& r : kReceivers) {
        for (const double level : {-12.0, -24.0}) {
            SCOPED_TRACE(std::string(r.name) + " at " + std::to_string(level) + " dB");
            ToneShape shape;
            shape.toneMs = 40.0;
            shape.pauseMs = 60.0;
            shape.leadMs = 100.0;
            shape.levelDb = level;
            const int32_t h = Create(r);
            ASSERT_GT(h, 0);
            Feed(h, r, symbols, shape);
            // The two tones share the sum's peak: each is 6.02 dB below it.
            const double toneLevel = level - 6.0206;
            for (std::size_t k = 0; k < symbols.size(); ++k) {
                DTMF_SymbolEvent e = EmptyEvent();
                ASSERT_EQ(DTMF_PopSymbolEvent(h, &e), dtmf_test::SymbolCode(symbols[k])) << k;
                EXPECT_EQ(e.m_nSymbol, dtmf_test::SymbolCode(symbols[k]));
                EXPECT_EQ(e.m_nSize, static_cast<int32_t>(sizeof e)) << "the size is the host's";
                const double start = 1000.0 * static_cast<double>(e.m_nStartFrame) / r.rate;
                const double end = 1000.0 * static_cast<double>(e.m_nEndFrame) / r.rate;
                const double expected = shape.leadMs + static_cast<double>(k) * (shape.toneMs + shape.pauseMs);
                EXPECT_NEAR(start, expected, r.edgeMs) << k;
                EXPECT_NEAR(end, expected + shape.toneMs, r.edgeMs) << k;
                EXPECT_NEAR(e.m_fLowLevel, toneLevel, r.levelDb) << k;
                EXPECT_NEAR(e.m_fHighLevel, toneLevel, r.levelDb) << k;
            }
            DTMF_SymbolEvent e = EmptyEvent();
            EXPECT_EQ(DTMF_PopSymbolEvent(h, &e), -1);
            EXPECT_EQ(e.m_nSymbol, -7) << "written on an empty buffer";
            DTMF_DeleteObject(h);
        }
    }
}

TEST_F(SymbolEventTest, EventsAndSymbolsPopFromTheOneBuffer)
{
    // Popped either way, in any mix, the entries come out in order; a
    // refused record costs no entry.
    for (const Receiver& r : kReceivers) {
        SCOPED_TRACE(r.name);
        ToneShape shape;
        shape.pauseMs = 60.0;
        const int32_t h = Create(r);
        ASSERT_GT(h, 0);
        Feed(h, r, "2468", shape);
        ASSERT_EQ(DTMF_GetNumberOfSymbolsInReceiveBuffer(h), 4);

        DTMF_SymbolEvent small = EmptyEvent();
        small.m_nSize = DTMF_SYMBOL_EVENT_SIZE_V1 - 1;
        EXPECT_EQ(DTMF_PopSymbolEvent(h, &small), -1);
        EXPECT_EQ(small.m_nSymbol, -7);
        EXPECT_EQ(DTMF_PopSymbolEvent(h, nullptr), -1);
        EXPECT_EQ(DTMF_GetNumberOfSymbolsInReceiveBuffer(h), 4);

        DTMF_SymbolEvent first = EmptyEvent();
        EXPECT_EQ(DTMF_PopSymbolEvent(h, &first), 2);
        int32_t remaining = -1;
        EXPECT_EQ(DTMF_PopSymbolFromReceiveBuffer(h, &remaining), 4);
        EXPECT_EQ(remaining, 2);
        EXPECT_EQ(DTMF_GetSymbolInReceiveBuffer(h, 0), 6);
        DTMF_SymbolEvent third = EmptyEvent();
        EXPECT_EQ(DTMF_PopSymbolEvent(h, &third), 6);
        EXPECT_GT(third.m_nStartFrame, first.m_nEndFrame) << "the third tone's own edges";
        EXPECT_EQ(DTMF_PopSymbolFromReceiveBuffer(h, nullptr), 8);
        EXPECT_EQ(DTMF_GetSymbolInReceiveBuffer(h, 0), -1);
        DTMF_DeleteObject(h);
    }
}

}  // namespace
