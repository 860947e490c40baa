// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// params/dtmf_parameters.cpp: defaults, derived tables at both rates, validation bounds, settable fields.
#include "params/dtmf_parameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using dtmf::cDTMFparameters;

::cDTMFparameters HostDefaults()
{
    ::cDTMFparameters p;
    // Starting each case from a complete default record means that a test which changes one field
    // knows this field alone decides the outcome.
    DTMF_DefaultParameters(&p);
    return p;
}

TEST(ParametersTest, DefaultsValidate)
{
    // No CopyFrom comes first. Validate(1) puts the defaults in place before it checks, which
    // ValidationBounds shows on records that had just failed.
    dtmf::cDTMFparameters p;
    EXPECT_EQ(p.Validate(1), 1);
}

TEST(ParametersTest, NullSourceGivesTheDefaultsAndTheirDerivedValues)
{
    cDTMFparameters p;
    // This is an ASSERT because the values below mean nothing if the copy was refused.
    ASSERT_EQ(p.CopyFrom(nullptr), 1);
    EXPECT_EQ(p.m_bValid, 1);
    EXPECT_EQ(p.m_nSampleRate, 44100);
    EXPECT_EQ(p.m_nBytePerINSample, 2);
    EXPECT_EQ(p.m_nBytePerOUTSample, 2);
    EXPECT_EQ(p.m_nToneDuration, 40);
    EXPECT_EQ(p.m_nPauseDuration, 40);
    EXPECT_EQ(p.m_nSilenceDuration, 40);
    EXPECT_EQ(p.m_nMinToneDuration, 30);
    EXPECT_EQ(p.m_nMaxToneDuration, 50);
    EXPECT_EQ(p.m_nMinPauseDuration, 20);
    EXPECT_EQ(p.m_nMaxPauseDuration, 50);
    EXPECT_EQ(p.m_fToneLevel, -12.0f);
    EXPECT_EQ(p.m_fMinBurstLevel, -30.0f);
    EXPECT_EQ(p.m_fMinToneLevel, -40.0f);
    EXPECT_EQ(p.m_fMaxTwist, -10.0f);
    EXPECT_EQ(p.m_fSilenceLevel, -50.0f);
    EXPECT_EQ(p.m_fMaxFreqDeviation, 50.0f);
    EXPECT_EQ(p.m_fGoodFreqDeviation, 10.0f);
    EXPECT_EQ(p.m_fReserved, 30.0f);
    EXPECT_EQ(p.m_fValidBlockRatio, 0.625f);
    EXPECT_EQ(p.m_fMajorityRatio, 0.25f);
    EXPECT_EQ(p.m_fNoiseLevel, -100.0f);
    EXPECT_EQ(p.m_nDecimation, 4);
    EXPECT_EQ(p.m_nDecimatedSampleRate, 11025);
    // Entries 0 and 1 are the low and high tone of symbol 0. The quotient is formed in double and
    // rounded once to float, about 0.02134 for 941 / 44100, and the exact comparison holds the
    // library to the same rounding.
    EXPECT_EQ(p.m_NormFreq[0], static_cast<float>(941.0 / 44100.0));
    EXPECT_EQ(p.m_NormFreq[1], static_cast<float>(1336.0 / 44100.0));

    // The header's helper and the record's constructor agree on every
    // settable byte.
    const ::cDTMFparameters host = HostDefaults();
    cDTMFparameters fresh;
    // The range stops where m_bValid begins, so the validity flag and the derived values after it
    // are left out: only the constructed record has to agree in what a host can set. The cast
    // selects the base part that has the host's layout.
    EXPECT_EQ(std::memcmp(&host, static_cast<const ::cDTMFparameters*>(&fresh),
                          offsetof(::cDTMFparameters, m_bValid)),
              0);
}

// Every derived entry, at both rates, against quotients formed here.
TEST(ParametersTest, DerivedTablesAtBothRates)
{
    for (int32_t rate : {44100, 48000}) {
        SCOPED_TRACE(rate);
        ::cDTMFparameters host = HostDefaults();
        host.m_nSampleRate = rate;
        cDTMFparameters p;
        // A new record for each rate keeps derived values of the previous rate from hiding a table
        // that was not rebuilt.
        ASSERT_EQ(p.CopyFrom(&host), 1);
        EXPECT_EQ(p.m_nDecimation, 4);
        EXPECT_EQ(p.m_nDecimatedSampleRate, rate / 4);
        for (int code = 0; code < dtmf::kSymbolCount; ++code) {
            for (int k = 0; k < 2; ++k) {
                const double f = dtmf::g_fSymbolFreq[code][k];
                // Entries lie in pairs per symbol, low tone first, so the high tone of symbol 5 is
                // at 2 * 5 + 1 = 11.
                EXPECT_EQ(p.m_NormFreq[2 * code + k], static_cast<float>(f / rate));
                // The integer division is exact at both rates, giving 11025 and 12000. A decimated
                // entry is thus four times its full-rate one: 941 Hz gives about 0.0853 instead of
                // 0.0213.
                EXPECT_EQ(p.m_NormFreqDecimated[2 * code + k], static_cast<float>(f / (rate / 4)));
            }
        }
    }
    cDTMFparameters at48;
    ::cDTMFparameters host = HostDefaults();
    host.m_nSampleRate = 48000;
    ASSERT_EQ(at48.CopyFrom(&host), 1);
    // The loop forms its expected rate by the same division by 4; this literal pins the result
    // independently.
    EXPECT_EQ(at48.m_nDecimatedSampleRate, 12000);
}

// The keypad: each code's tones, the row/column tables and the key map are
// one consistent picture.
TEST(ParametersTest, FrequencyTablesAreTheKeypad)
{
    // A symbol's code is its position in this string, so 'A' is 10, '*' is 14 and '#' is 15. The
    // keypad rows below show the same symbols by place.
    const char* const symbols = "0123456789ABCD*#";
    const char* const keypad[4] = {"123A", "456B", "789C", "*0#D"};
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            const int32_t code = dtmf::g_nKeyMap[row][col];
            // This has to stop the test, since the code is used as an index into symbols and
            // g_fSymbolFreq on the next lines.
            ASSERT_TRUE(dtmf::IsToneSymbol(code));
            EXPECT_EQ(symbols[code], keypad[row][col]);
            EXPECT_EQ(dtmf::g_fSymbolFreq[code][0], dtmf::g_fLowGroupFreq[row]);
            EXPECT_EQ(dtmf::g_fSymbolFreq[code][1], dtmf::g_fHighGroupFreq[col]);
        }
    }
    const float low[4] = {697, 770, 852, 941};
    const float high[4] = {1209, 1336, 1477, 1633};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(dtmf::g_fLowGroupFreq[i], low[i]);
        EXPECT_EQ(dtmf::g_fHighGroupFreq[i], high[i]);
    }
    // The valid codes are 0 to 15, so the checks take both neighbours of the range and its upper
    // end.
    EXPECT_FALSE(dtmf::IsToneSymbol(-1));
    EXPECT_FALSE(dtmf::IsToneSymbol(16));
    EXPECT_TRUE(dtmf::IsToneSymbol(15));
}

// One change to a default record, with the result that both CopyFrom and m_bValid must then show:
// 1 for accepted, 0 for refused.
struct ValidationCase {
    const char* name;
    std::function<void(::cDTMFparameters&)> change;
    int expected;
};

// Limits are pinned by neighbouring values: a minimum tone of 20 passes and 19 fails, a maximum of
// 5000 passes and 5001 fails. Cases that change one end of a range rely on the default at the
// other end, so 51 fails as a minimum tone because the default maximum is 50. A change to those
// defaults means revisiting these cases.
TEST(ParametersTest, ValidationBounds)
{
    // The lambdas capture this by value, so the stored functions do not depend on the local
    // variable.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<ValidationCase> cases = {
        {"rate 48000", [](auto& p) { p.m_nSampleRate = 48000; }, 1},
        {"rate 44101", [](auto& p) { p.m_nSampleRate = 44101; }, 0},
        {"rate 8000", [](auto& p) { p.m_nSampleRate = 8000; }, 0},
        {"rate 96000", [](auto& p) { p.m_nSampleRate = 96000; }, 0},
        {"rate 0", [](auto& p) { p.m_nSampleRate = 0; }, 0},
        {"in width 4", [](auto& p) { p.m_nBytePerINSample = 4; }, 1},
        {"in width 1", [](auto& p) { p.m_nBytePerINSample = 1; }, 0},
        {"in width 3", [](auto& p) { p.m_nBytePerINSample = 3; }, 0},
        {"in width 8", [](auto& p) { p.m_nBytePerINSample = 8; }, 0},
        {"out width 4", [](auto& p) { p.m_nBytePerOUTSample = 4; }, 1},
        {"out width 1", [](auto& p) { p.m_nBytePerOUTSample = 1; }, 0},
        {"out width 3", [](auto& p) { p.m_nBytePerOUTSample = 3; }, 0},
        {"out width 8", [](auto& p) { p.m_nBytePerOUTSample = 8; }, 0},
        {"min tone 19", [](auto& p) { p.m_nMinToneDuration = 19; }, 0},
        {"min tone 20", [](auto& p) { p.m_nMinToneDuration = 20; }, 1},
        {"min tone = max tone", [](auto& p) { p.m_nMinToneDuration = p.m_nMaxToneDuration = 50; }, 1},
        {"min tone > max tone", [](auto& p) { p.m_nMinToneDuration = 51; }, 0},
        {"max tone 5000", [](auto& p) { p.m_nMaxToneDuration = 5000; }, 1},
        {"max tone 5001", [](auto& p) { p.m_nMaxToneDuration = 5001; }, 0},
        {"max tone -32768", [](auto& p) { p.m_nMaxToneDuration = -32768; }, 0},
        {"min pause -1", [](auto& p) { p.m_nMinPauseDuration = -1; }, 0},
        {"min pause 0", [](auto& p) { p.m_nMinPauseDuration = 0; }, 1},
        {"min pause = max pause", [](auto& p) { p.m_nMinPauseDuration = p.m_nMaxPauseDuration = 0; }, 1},
        {"min pause > max pause", [](auto& p) { p.m_nMinPauseDuration = 51; }, 0},
        {"max pause 5000", [](auto& p) { p.m_nMaxPauseDuration = 5000; }, 1},
        {"max pause 5001", [](auto& p) { p.m_nMaxPauseDuration = 5001; }, 0},
        // The coder's durations and the float fields are not checked.
        {"tone 0 ms", [](auto& p) { p.m_nToneDuration = 0; }, 1},
        {"tone -1 ms", [](auto& p) { p.m_nToneDuration = -1; }, 1},
        {"pause -32768 ms", [](auto& p) { p.m_nPauseDuration = -32768; }, 1},
        {"silence 32767 ms", [](auto& p) { p.m_nSilenceDuration = 32767; }, 1},
        {"level +20 dB", [](auto& p) { p.m_fToneLevel = 20.0f; }, 1},
        {"level NaN", [nan](auto& p) { p.m_fToneLevel = nan; }, 1},
        {"every float NaN",
         [nan](auto& p) {
             // Together these three statements cover all eleven float fields. NaN makes every
             // ordered comparison false, so it exposes a range check that accepts only values
             // proved to be inside.
             p.m_fToneLevel = p.m_fMinBurstLevel = p.m_fMinToneLevel = p.m_fMaxTwist = nan;
             p.m_fSilenceLevel = p.m_fMaxFreqDeviation = p.m_fGoodFreqDeviation = nan;
             p.m_fReserved = p.m_fValidBlockRatio = p.m_fMajorityRatio = p.m_fNoiseLevel = nan;
         },
         1},
    };
    for (const ValidationCase& c : cases) {
        SCOPED_TRACE(c.name);
        ::cDTMFparameters host = HostDefaults();
        c.change(host);
        cDTMFparameters p;
        // The failure is not fatal, so the remaining cases still run, and the trace above names
        // the one that failed.
        EXPECT_EQ(p.CopyFrom(&host), c.expected);
        EXPECT_EQ(p.m_bValid, c.expected);
        // The record validates what it holds, with or without a copy.
        EXPECT_EQ(p.Validate(0), c.expected);
        // Validate(1) replaces the held fields with the defaults, so it passes even after a
        // refused case. It must follow Validate(0), which would otherwise check the defaults and
        // not the case. The rate is 44100 afterwards even where the case had set an accepted
        // 48000.
        EXPECT_EQ(p.Validate(1), 1);
        EXPECT_EQ(p.m_nSampleRate, 44100);
    }
}

// A failed validation keeps the copied fields and the derived values of the
// last one that passed.
TEST(ParametersTest, FailedValidationKeepsEarlierDerivedValues)
{
    ::cDTMFparameters host = HostDefaults();
    host.m_nSampleRate = 48000;
    // The same record takes both copies; a new one for the second would have no earlier derived
    // values to keep.
    cDTMFparameters p;
    ASSERT_EQ(p.CopyFrom(&host), 1);
    host.m_nSampleRate = 8000;
    // This field is acceptable in itself and shows that the refused copy still brings over the
    // fields besides the bad one.
    host.m_nToneDuration = 123;
    EXPECT_EQ(p.CopyFrom(&host), 0);
    EXPECT_EQ(p.m_bValid, 0);
    EXPECT_EQ(p.m_nSampleRate, 8000);
    EXPECT_EQ(p.m_nToneDuration, 123);
    // Derived from the first copy: 48000 / 4 = 12000, where 8000 would have given 2000. After a
    // refusal the rate and the derived values disagree, and m_bValid is what tells a reader so.
    EXPECT_EQ(p.m_nDecimatedSampleRate, 12000);
    EXPECT_EQ(p.m_NormFreq[0], static_cast<float>(941.0 / 48000.0));
}

// Bytes 22..23 and 68..331 of a host's record are never read, and the host's
// record is never written.
TEST(ParametersTest, HostBytesOutsideTheSettableFieldsHaveNoEffect)
{
    const ::cDTMFparameters clean = HostDefaults();
    for (unsigned char fill : {0x00, 0x5a, 0xff}) {
        SCOPED_TRACE(static_cast<int>(fill));
        ::cDTMFparameters dirty;
        std::memset(&dirty, fill, sizeof(dirty));
        std::memcpy(&dirty, &clean, offsetof(::cDTMFparameters, m_bValid));
        auto* bytes = reinterpret_cast<unsigned char*>(&dirty);
        // This has to follow the memcpy, which overwrites bytes 22 and 23 with the clean record's.
        // The XOR makes them differ from the fill: 0x00 gives 0xa5, 0x5a gives 0xff and 0xff gives
        // 0x5a.
        bytes[22] = bytes[23] = static_cast<unsigned char>(fill ^ 0xa5);
        ::cDTMFparameters before;
        // Copying bytes keeps padding too, which a plain assignment need not do, so the later
        // comparison can cover the whole record.
        std::memcpy(&before, &dirty, sizeof(dirty));

        cDTMFparameters fromClean;
        cDTMFparameters fromDirty;
        ASSERT_EQ(fromClean.CopyFrom(&clean), 1);
        ASSERT_EQ(fromDirty.CopyFrom(&dirty), 1);
        // The comparison spans the entire base record, derived tables included, so a stray host
        // byte that reached the copy would show up here.
        EXPECT_EQ(std::memcmp(static_cast<const ::cDTMFparameters*>(&fromClean),
                              static_cast<const ::cDTMFparameters*>(&fromDirty), sizeof(clean)),
                  0);
        EXPECT_EQ(std::memcmp(&before, &dirty, sizeof(dirty)), 0);
    }
}

}  // namespace
