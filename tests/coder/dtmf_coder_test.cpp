// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// coder/dtmf_coder.cpp: sizing, creation failures, the tone's envelope and levels, pauses, clipping.
#include "coder/dtmf_coder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "common/allocation.h"
#include "support/coder_test_access.h"

namespace {

using Access = dtmf::cDTMFcoderTestAccess;
using dtmf::cDTMFcoder;

// Checks the coder by creating it with chosen parameter records, rendering its output and
// comparing the samples with figures worked out here. The tests run in three stages: MakeCoder
// applies a change to the default record and calls Create, Render calls GenerateSignal and turns
// the bytes into integers, and the test measures the result. Internal counts and the stored record
// are read through Access. The allocation tests share the hooks in allocation_testing, whose state
// outlives a coder, so they reset it when they finish. The synthesis tests rely on ModelTone for
// exact shape and on a Goertzel search for frequency and level.
constexpr double kPi = 3.14159265358979323846;

// The keypad's tone pairs, code by code, written out independently of the
// library's tables.
constexpr double kTones[16][2] = {
    {941, 1336}, {697, 1209}, {697, 1336}, {697, 1477}, {770, 1209}, {770, 1336},
    {770, 1477}, {852, 1209}, {852, 1336}, {852, 1477}, {697, 1633}, {770, 1633},
    {852, 1633}, {941, 1633}, {941, 1209}, {941, 1477},
};

::cDTMFparameters Defaults()
{
    ::cDTMFparameters p;
    DTMF_DefaultParameters(&p);
    return p;
}

using Change = std::function<void(::cDTMFparameters&)>;

// Returns null when Create does not report 1, so callers assert on the pointer before using it.
// Both the parameter record and a braced code list passed as an argument are gone by the time a
// test renders, so later GenerateSignal calls depend on Create having taken its own copies.
std::unique_ptr<cDTMFcoder> MakeCoder(const std::vector<int32_t>& codes, const Change& change = {})
{
    ::cDTMFparameters p = Defaults();
    // An empty std::function throws when called; this check is what lets an omitted change stand
    // for the plain defaults.
    if (change) change(p);
    auto coder = std::make_unique<cDTMFcoder>();
    if (coder->Create(static_cast<int32_t>(codes.size()), codes.data(), &p) != 1) return nullptr;
    return coder;
}

// The rendered samples, decoded from little-endian words.
std::vector<int32_t> Render(cDTMFcoder& coder)
{
    // A null result gives an empty vector, the same as a coder whose output is zero bytes long.
    // Tests that must tell the two apart check the pointer themselves.
    const uint8_t* out = coder.GenerateSignal();
    std::vector<int32_t> samples;
    if (out == nullptr) return samples;
    // The word width comes from the coder's stored record, not from the caller, so the decoding
    // follows whatever Create accepted.
    const int width = Access::Params(coder).m_nBytePerOUTSample;
    const int32_t bytes = coder.GetOutputBufferSize();
    // Adding the width before comparing keeps the reads inside the buffer even if the byte count
    // were not a multiple of the width.
    for (int32_t i = 0; i + width <= bytes; i += width) {
        if (width == 2) {
            // The bytes are joined as an int and then narrowed, which restores the sign: 0xFF,
            // 0xFF gives 65535, and as int16_t that is -1.
            samples.push_back(static_cast<int16_t>(out[i] | (out[i + 1] << 8)));
        } else {
            // Each byte is widened to unsigned first, because a top byte of 0x80 or more shifted
            // left by 24 would not fit a signed int.
            const uint32_t w = static_cast<uint32_t>(out[i]) | (static_cast<uint32_t>(out[i + 1]) << 8) |
                               (static_cast<uint32_t>(out[i + 2]) << 16) |
                               (static_cast<uint32_t>(out[i + 3]) << 24);
            samples.push_back(static_cast<int32_t>(w));
        }
    }
    return samples;
}

// Amplitude of one of the two sines, with full scale as 1. Each gets half, so at 0 dB their sum
// can just reach full scale; at -12 dB the result is 0.5 x 0.2511886 = 0.1255943.
double Amplitude(float db) { return 0.5 * std::pow(10.0, db / 20.0); }

// --- Sizing --------------------------------------------------------------

struct SizeCase {
    const char* name;
    std::vector<int32_t> codes;
    // Left empty for the default record.
    Change change;
    int32_t bytes;
};

// Each symbol takes its tone or silence plus one pause. For 5,16,5 with 100 ms silence that is 2 x
// (1764 + 1764) + (4410 + 1764) = 13230 samples, or 26460 bytes at two bytes each. Codes outside 0
// to 15, negative ones included, are sized as pause codes.
TEST(CoderSizingTest, OutputSizes)
{
    const auto silence100 = [](::cDTMFparameters& p) { p.m_nSilenceDuration = 100; };
    const std::vector<SizeCase> cases = {
        {"1,2,3", {1, 2, 3}, {}, 21168},
        {"5,16,5", {5, 16, 5}, {}, 21168},
        {"5,16,5 with 100 ms silence", {5, 16, 5}, silence100, 26460},
        {"5,-1,5 with 100 ms silence", {5, -1, 5}, silence100, 26460},
        {"5,255,5 with 100 ms silence", {5, 255, 5}, silence100, 26460},
        {"5,-2147483648,5 with 100 ms silence", {5, std::numeric_limits<int32_t>::min(), 5}, silence100, 26460},
        {"1,2,3 in 4-byte words", {1, 2, 3}, [](auto& p) { p.m_nBytePerOUTSample = 4; }, 42336},
        {"5,16,5 with 100 ms silence in 4-byte words", {5, 16, 5},
         [](auto& p) { p.m_nSilenceDuration = 100; p.m_nBytePerOUTSample = 4; }, 52920},
        {"1,2,3 at 48000", {1, 2, 3}, [](auto& p) { p.m_nSampleRate = 48000; }, 2 * 6 * 1920},
        {"all durations 0", {1, 16, 2},
         [](auto& p) { p.m_nToneDuration = p.m_nPauseDuration = p.m_nSilenceDuration = 0; }, 0},
        {"tone 0 ms only", {1, 2}, [](auto& p) { p.m_nToneDuration = 0; }, 2 * 2 * 1764},
        {"pause code with 0 ms silence", {16}, [](auto& p) { p.m_nSilenceDuration = 0; }, 2 * 1764},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto coder = MakeCoder(c.codes, c.change);
        ASSERT_NE(coder, nullptr);
        EXPECT_EQ(coder->GetOutputBufferSize(), c.bytes);
        // The rendering writes exactly the counted samples and no more.
        EXPECT_EQ(Render(*coder).size() * Access::Params(*coder).m_nBytePerOUTSample,
                  static_cast<std::size_t>(c.bytes));
    }
}

// One tone duration at one rate, with the sample count and release ramp expected from it.
struct CountCase {
    int32_t rate;
    int16_t toneMs;
    int32_t toneSamples;
    int32_t ramp;
};

// Durations turn into whole samples by rounding down: 18 ms at 44100 Hz is 793.8, hence 793. The
// expected ramp is a twentieth of the tone, at least 1, while the tone is under 800 samples, and
// 400 from there on. So 18 ms gives 793 / 20 = 39, but 19 ms gives 837 samples and a ramp of 400.
TEST(CoderSizingTest, SampleCountsAndReleaseRamp)
{
    const std::vector<CountCase> cases = {
        {44100, 40, 1764, 400}, {48000, 40, 1920, 400}, {44100, 1, 44, 2},    {48000, 1, 48, 2},
        {44100, 18, 793, 39},   {44100, 19, 837, 400},  {44100, 0, 0, 1},      {48000, 0, 0, 1},
        {44100, 2, 88, 4},      {44100, 32767, 1445024, 400}, {48000, 32767, 1572816, 400},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.toneMs) + " ms");
        auto coder = MakeCoder({1}, [&](auto& p) {
            p.m_nSampleRate = c.rate;
            p.m_nToneDuration = c.toneMs;
            // Pause and silence get lengths of their own, so that a count taken from the wrong
            // duration shows up.
            p.m_nPauseDuration = 1;
            p.m_nSilenceDuration = 7;
        });
        ASSERT_NE(coder, nullptr);
        EXPECT_EQ(Access::ToneSamples(*coder), c.toneSamples);
        EXPECT_EQ(Access::RampDownSamples(*coder), c.ramp);
        EXPECT_EQ(Access::PauseSamples(*coder), c.rate / 1000);
        // 7 ms is 308.7 samples at 44100 Hz, cut to 308, and exactly 336 at 48000 Hz.
        EXPECT_EQ(Access::SilenceSamples(*coder), c.rate == 44100 ? 308 : 336);
    }
    // The jump at 800 samples.
    EXPECT_EQ(dtmf::RampDownSamplesFor(799), 39);
    // At 800 samples the ramp leaves the one-twentieth rule, which would give 40. The lines below
    // pin the floor of 1 and the rounding down.
    EXPECT_EQ(dtmf::RampDownSamplesFor(800), 400);
    EXPECT_EQ(dtmf::RampDownSamplesFor(19), 1);
    EXPECT_EQ(dtmf::RampDownSamplesFor(20), 1);
    EXPECT_EQ(dtmf::RampDownSamplesFor(40), 2);
}

// Only the low 16 bits of the count matter, read as a signed number, and the result must be
// positive. 65538 becomes 2 and succeeds with two symbols; 98304 becomes -32768, 65535 becomes -1
// and 65536 becomes 0, and all three fail.
TEST(CoderSizingTest, CountIsTakenAsSixteenBits)
{
    // Long enough that a count of 32768 would still lie inside the array if it were taken at face
    // value.
    std::vector<int32_t> codes(40000, 1);
    const ::cDTMFparameters p = Defaults();
    struct {
        int32_t count;
        int expected;
        int32_t bytes;
    } const cases[] = {
        {1, 1, 7056},  {65537, 1, 7056}, {65538, 1, 2 * 7056}, {98304, 0, 0},
        {0, 0, 0},     {-1, 0, 0},       {-2, 0, 0},           {32768, 0, 0}, {65535, 0, 0},
        {65536, 0, 0}, {std::numeric_limits<int32_t>::min(), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        cDTMFcoder coder;
        EXPECT_EQ(coder.Create(c.count, codes.data(), &p), c.expected);
        EXPECT_EQ(Access::IsInitialized(coder), c.expected);
        EXPECT_EQ(coder.GetOutputBufferSize(), c.bytes);
    }
    cDTMFcoder coder;
    // A null code array is refused even though the count and the record are valid.
    EXPECT_EQ(coder.Create(3, nullptr, &p), 0);
    EXPECT_EQ(coder.GenerateSignal(), nullptr);
}

// Create checks the whole record, so a bad value in a field meant for decoding also stops a coder
// from being set up. MakeCoder reports each refusal as null.
TEST(CoderSizingTest, InvalidRecordFails)
{
    for (const Change& change : std::vector<Change>{
             [](auto& p) { p.m_nSampleRate = 22050; },
             [](auto& p) { p.m_nBytePerOUTSample = 3; },
             [](auto& p) { p.m_nBytePerINSample = 1; },  // not the coder's field, still checked
             [](auto& p) { p.m_nMinToneDuration = 19; },
         }) {
        EXPECT_EQ(MakeCoder({1}, change), nullptr);
    }
}

// Negative sample counts and sizes past 32 bits fail before the output
// buffer is requested: only the symbol list has been allocated.
TEST(CoderSizingTest, UnrepresentableSizesFailWithoutAllocatingTheOutput)
{
    // 32767 is the largest count that survives the 16-bit reading, which gives the size arithmetic
    // its largest multiplier.
    std::vector<int32_t> codes(32767, 1);
    codes[0] = 16;  // one pause code, so that the silence counts too
    const std::vector<std::pair<const char*, Change>> cases = {
        {"tone -1 ms", [](auto& p) { p.m_nToneDuration = -1; }},
        {"pause -1 ms", [](auto& p) { p.m_nPauseDuration = -1; }},
        {"silence -1 ms", [](auto& p) { p.m_nSilenceDuration = -1; }},
        {"tone -32768 ms", [](auto& p) { p.m_nToneDuration = -32768; }},
        {"32767 long symbols in 4-byte words",
         [](auto& p) {
             // At 48000 Hz each duration is 1572816 samples, so the total is 4 x 32767 x 2 x
             // 1572816 bytes, about 4.1e11 and far past 32 bits.
             p.m_nSampleRate = 48000;
             p.m_nBytePerOUTSample = 4;
             p.m_nToneDuration = p.m_nPauseDuration = p.m_nSilenceDuration = 32767;
         }},
        {"32767 symbols of 2 x 1 s", [](auto& p) { p.m_nToneDuration = p.m_nPauseDuration = 1000; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        ::cDTMFparameters p = Defaults();
        c.second(p);
        cDTMFcoder coder;
        // The count must start from zero for each case, since the check after Create expects
        // exactly one request.
        dtmf::allocation_testing::Reset();
        EXPECT_EQ(coder.Create(static_cast<int32_t>(codes.size()), codes.data(), &p), 0);
        // One request means Create stopped after the symbol list. A second would mean the output
        // buffer was asked for before the size had been checked.
        EXPECT_EQ(dtmf::allocation_testing::AllocationCount(), 1);
        EXPECT_EQ(Access::IsInitialized(coder), 0);
        EXPECT_EQ(coder.GetOutputBufferSize(), 0);
        EXPECT_EQ(coder.GenerateSignal(), nullptr);
    }
    // Leaves the shared allocation hooks clear for the tests that follow.
    dtmf::allocation_testing::Reset();
}

// 4 bytes x count x (1445024 + 1445024) samples: 185 symbols still fit in
// 32 bits (2138635520 bytes), 186 do not. The output request is made to fail
// so that nothing of that size is allocated.
TEST(CoderSizingTest, SizeLimitIsThirtyTwoBits)
{
    ::cDTMFparameters p = Defaults();
    p.m_nBytePerOUTSample = 4;
    p.m_nToneDuration = p.m_nPauseDuration = 32767;
    const std::vector<int32_t> codes(186, 1);
    for (int32_t count : {185, 186}) {
        SCOPED_TRACE(count);
        cDTMFcoder coder;
        // The second request in Create is the output buffer, the first being the symbol list.
        // Failing it lets 185 symbols pass the size check without reserving about 2 GB.
        dtmf::allocation_testing::FailAllocationNumber(2);
        EXPECT_EQ(coder.Create(count, codes.data(), &p), 0);
        // Create returns 0 for both counts, so only the number of requests tells them apart. 185
        // gets as far as the output request, which is counted although it fails; 186 needs
        // 2150195712 bytes, above 2147483647, and stops after the symbol list.
        EXPECT_EQ(dtmf::allocation_testing::AllocationCount(), count == 185 ? 2 : 1);
    }
    dtmf::allocation_testing::Reset();
}

// Fails each of Create's two allocations in turn. Whichever one is refused, the object must look
// as if it had never been set up and must still accept a later Create.
TEST(CoderSizingTest, AllocationFailuresLeaveTheCoderUninitialised)
{
    const ::cDTMFparameters p = Defaults();
    const int32_t codes[] = {1, 2};
    for (long n : {1, 2}) {
        SCOPED_TRACE(n);
        cDTMFcoder coder;
        dtmf::allocation_testing::FailAllocationNumber(n);
        EXPECT_EQ(coder.Create(2, codes, &p), 0);
        // Has to come before the second Create below, which needs its allocations to succeed.
        dtmf::allocation_testing::Reset();
        EXPECT_EQ(Access::IsInitialized(coder), 0);
        EXPECT_EQ(coder.GetOutputBufferSize(), 0);
        EXPECT_EQ(coder.GenerateSignal(), nullptr);
        // The same object can be set up once memory is there again.
        EXPECT_EQ(coder.Create(2, codes, &p), 1);
        // Two symbols of tone plus pause make 4 x 1764 samples, at two bytes each.
        EXPECT_EQ(coder.GetOutputBufferSize(), 4 * 1764 * 2);
    }
}

// The host's array is overwritten and its storage given up between Create and the first rendering.
// A coder that had kept the pointer would render code 9 or read released memory, and so differ
// from the reference.
TEST(CoderSizingTest, HostArrayIsCopied)
{
    std::vector<int32_t> codes = {1, 16, 2};
    auto copy = std::make_unique<cDTMFcoder>();
    const ::cDTMFparameters p = Defaults();
    ASSERT_EQ(copy->Create(3, codes.data(), &p), 1);
    auto reference = MakeCoder({1, 16, 2});
    std::fill(codes.begin(), codes.end(), 9);
    codes.clear();
    codes.shrink_to_fit();
    EXPECT_EQ(Render(*copy), Render(*reference));
}

// Free must undo both Create and a finished rendering: the symbol position goes back to 0 as well
// as the size and the initialised flag. A second Free and a coder that was never created are held
// to the same empty state.
TEST(CoderSizingTest, FreeReturnsToTheEmptyState)
{
    auto coder = MakeCoder({1, 2});
    ASSERT_NE(coder, nullptr);
    ASSERT_NE(coder->GenerateSignal(), nullptr);
    // The position has moved past both symbols, which shows the rendering ran and gives Free
    // something to reset.
    EXPECT_EQ(Access::CurrentSymbol(*coder), 2);
    coder->Free();
    EXPECT_EQ(Access::IsInitialized(*coder), 0);
    EXPECT_EQ(Access::CurrentSymbol(*coder), 0);
    EXPECT_EQ(coder->GetOutputBufferSize(), 0);
    EXPECT_EQ(coder->GenerateSignal(), nullptr);
    coder->Free();  // twice is harmless
    cDTMFcoder fresh;
    EXPECT_EQ(Access::IsInitialized(fresh), 0);
    EXPECT_EQ(fresh.GenerateSignal(), nullptr);
    // The record inside a coder is already marked valid before any Create.
    EXPECT_EQ(Access::Params(fresh).m_bValid, 1);
}

// --- Synthesis -----------------------------------------------------------

// The tone of code at level a (unit full scale) as the coder's rule gives
// it: an envelope from a/100 rising by 1.098 per sample up to a over samples
// 0..50, falling by 0.981 over the ramp and by 0.5 over its last ten
// samples, applied to two sines that start at phase 0.
std::vector<double> ModelTone(int code, int32_t n, int32_t ramp, int32_t rate, double a)
{
    // A negative count is raised to zero first, since converting it to size_t would ask for an
    // enormous vector.
    std::vector<double> s(static_cast<std::size_t>(std::max(n, 0)));
    double h = a * 0.01;
    for (int32_t j = 0; j < n; ++j) {
        // The attack is tested first, so it wins wherever it overlaps the release: a tone of 44
        // samples never leaves this branch. The factor is applied before the sample is made, so
        // sample 48 has 0.01 x 1.098^49, about 0.976 of a, and sample 49 reaches the cap. Samples
        // between attack and release keep h unchanged. With 144 samples and a ramp of 7, the
        // release starts inside the last ten samples and uses 0.5 throughout.
        if (j <= 50)
            h = std::min(h * 1.098, a);
        else if (j >= n - ramp)
            h *= j < n - 10 ? 0.981 : 0.5;
        const double t = static_cast<double>(j) / rate;
        s[j] = h * (std::sin(2 * kPi * kTones[code][0] * t) + std::sin(2 * kPi * kTones[code][1] * t));
    }
    return s;
}

// One tone to compare with ModelTone; the width also decides the full-scale factor and the
// tolerance.
struct ShapeCase {
    const char* name;
    int32_t rate;
    int16_t toneMs;
    int16_t width;
    float level;
    int code;
};

// Sample by sample against the model, within the rounding of the library's
// single-precision phases (a few units of the last place).
TEST(CoderSynthesisTest, ToneFollowsTheEnvelopeSampleBySample)
{
    const std::vector<ShapeCase> cases = {
        {"defaults, 1", 44100, 40, 2, -12.0f, 1},
        {"48000 Hz, #", 48000, 40, 2, -12.0f, 15},
        {"1 ms: attack only", 44100, 1, 2, -12.0f, 5},
        {"18 ms: ramp 39", 44100, 18, 2, -12.0f, 0},
        {"19 ms: ramp 400", 44100, 19, 2, -12.0f, 13},
        {"3 ms: ramp shorter than 10", 48000, 3, 2, -3.0f, 9},
        {"4-byte words, D", 44100, 40, 4, -12.0f, 13},
        {"4-byte words at 48000, -30 dB", 48000, 60, 4, -30.0f, 7},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto coder = MakeCoder({c.code}, [&](auto& p) {
            p.m_nSampleRate = c.rate;
            p.m_nToneDuration = c.toneMs;
            p.m_nBytePerOUTSample = c.width;
            p.m_fToneLevel = c.level;
        });
        ASSERT_NE(coder, nullptr);
        const std::vector<int32_t> x = Render(*coder);
        const int32_t n = Access::ToneSamples(*coder);
        // A single symbol is its tone followed by one pause, with nothing before or after.
        ASSERT_EQ(x.size(), static_cast<std::size_t>(n + Access::PauseSamples(*coder)));
        const double scale = c.width == 2 ? 32767.0 : 8388607.0;
        const std::vector<double> model =
            ModelTone(c.code, n, Access::RampDownSamples(*coder), c.rate, Amplitude(c.level));
        // Three units of a 16-bit word. The 4-byte scale is about 256 times finer, so the same
        // relative error is 768 units there.
        const double tolerance = 3.0 * (c.width == 2 ? 1.0 : 256.0);
        double worst = 0;
        for (int32_t j = 0; j < n; ++j) worst = std::max(worst, std::fabs(x[j] - model[j] * scale));
        EXPECT_LE(worst, tolerance);
        // Both sines start at phase 0, so the first sample is zero whatever the level.
        EXPECT_EQ(x[0], 0);
        for (std::size_t j = n; j < x.size(); ++j) ASSERT_EQ(x[j], 0) << "pause sample " << j;
    }
}

// The figures quoted for the default tone: 1764 samples, peak below
// 2 x 0.1255943 x 32767, full amplitude from sample 49 to 1363, decay from
// 1364, near silence at the end.
TEST(CoderSynthesisTest, DefaultToneFigures)
{
    auto coder = MakeCoder({1});
    ASSERT_NE(coder, nullptr);
    const std::vector<int32_t> x = Render(*coder);
    ASSERT_EQ(x.size(), 2u * 1764);
    EXPECT_EQ(x[0], 0);
    int32_t peak = 0;
    for (int32_t v : x) peak = std::max(peak, std::abs(v));
    EXPECT_LT(peak, 8231);
    EXPECT_GT(peak, 7800);
    for (int j = 1754; j < 1764; ++j) EXPECT_LE(std::abs(x[j]), 1) << j;
    for (int j = 1764; j < 3528; ++j) ASSERT_EQ(x[j], 0) << j;

    // The envelope as seen through the known sines, where they are not
    // close to cancelling.
    const double a = 0.1255943 * 32767;
    // Divides a sample by the sum of the two unit sines to recover the envelope. It returns false
    // where that sum is under 0.5, because there the lost fraction of a truncated sample would be
    // magnified more than twofold.
    auto envelope = [&](int j, double* value) {
        const double t = j / 44100.0;
        const double d = std::sin(2 * kPi * 697 * t) + std::sin(2 * kPi * 1209 * t);
        if (std::fabs(d) < 0.5) return false;
        *value = x[j] / d;
        return true;
    };
    double e = 0;
    int checked = 0;
    // Ends at 1753, the last sample before the final ten, where the factor changes to 0.5.
    for (int j = 20; j <= 1753; ++j) {
        if (!envelope(j, &e)) continue;
        ++checked;
        if (j <= 48) {
            EXPECT_LT(e, 0.985 * a) << j;  // still rising
        } else if (j <= 1363) {
            EXPECT_NEAR(e, a, 0.004 * a) << j;  // holding
        } else {
            // The first decaying sample is at 0.981 of a, just under this bound.
            EXPECT_LT(e, 0.9815 * a) << j;  // decaying
        }
    }
    // Makes sure the filter in envelope did not skip so many samples that the loop proved little.
    EXPECT_GT(checked, 800);
}

// The 4-byte encoding carries the same signal, scaled by 8388607.
TEST(CoderSynthesisTest, FourByteWordsAreTheSameSignalScaled)
{
    const std::vector<int32_t> codes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    for (int32_t rate : {44100, 48000}) {
        SCOPED_TRACE(rate);
        auto narrow = MakeCoder(codes, [&](auto& p) { p.m_nSampleRate = rate; });
        auto wide = MakeCoder(codes, [&](auto& p) {
            p.m_nSampleRate = rate;
            p.m_nBytePerOUTSample = 4;
        });
        ASSERT_NE(narrow, nullptr);
        ASSERT_NE(wide, nullptr);
        // Same number of samples, twice the bytes per sample.
        EXPECT_EQ(wide->GetOutputBufferSize(), 2 * narrow->GetOutputBufferSize());
        const std::vector<int32_t> x16 = Render(*narrow);
        const std::vector<int32_t> x32 = Render(*wide);
        ASSERT_EQ(x16.size(), x32.size());
        int32_t peak = 0;
        for (std::size_t i = 0; i < x16.size(); ++i) {
            // Both words truncate the same s. The 32-bit word puts
            // s x 8388607 in [lo, hi]; the 16-bit word must then be the
            // truncation of s x 32767 for some s in there.
            const double lo = x32[i] > 0 ? x32[i] : x32[i] - 1.0;
            // Truncation goes towards zero, so a positive word stands for [x, x + 1], a negative
            // one for [x - 1, x] and zero for [-1, 1]. For a 32-bit word of 2560 the scaled bounds
            // are 9.9997 and 10.0036, so the 16-bit word may be 9 or 10.
            const double hi = x32[i] < 0 ? x32[i] : x32[i] + 1.0;
            const double r = 32767.0 / 8388607.0;
            ASSERT_GE(x16[i], std::trunc(lo * r)) << i;
            ASSERT_LE(x16[i], std::trunc(hi * r)) << i;
            peak = std::max(peak, std::abs(x32[i]));
        }
        EXPECT_LT(peak, 0x800000);  // a 24-bit sample, not shifted up
        EXPECT_GT(peak, 0x800000 / 5);
    }
}

// Amplitude and frequency of the strongest component of x[begin, end)
// between lo and hi Hz: a Hann-windowed Goertzel evaluation, searched on a
// 2 Hz grid and refined by golden-section search.
struct Component {
    double frequency;
    // In the units of the samples passed in, not as a fraction of full scale.
    double amplitude;
};

// Runs the Goertzel recurrence over samples that are already windowed and returns the size of
// their Fourier sum at f. The frequency need not fall on a bin, which is what lets the caller
// search between grid points.
double WindowedMagnitude(const std::vector<double>& w, double f, int32_t rate)
{
    const double omega = 2 * kPi * f / rate;
    const double coeff = 2 * std::cos(omega);
    double s1 = 0, s2 = 0;
    for (std::size_t n = 0; n < w.size(); ++n) {
        const double s0 = w[n] + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    // Rounding can leave a tiny negative power when the component is almost absent, and its square
    // root would be NaN.
    return std::sqrt(std::max(power, 0.0));
}

// The range must hold at least two samples, since the window divides by n - 1. A strongest point
// at lo or hi is still refined on both sides, so the frequency returned can lie up to 2 Hz outside
// the range.
Component StrongestComponent(const std::vector<int32_t>& x, int32_t begin, int32_t end, int32_t rate,
                             double lo, double hi)
{
    const int32_t n = end - begin;
    std::vector<double> w(static_cast<std::size_t>(n));
    double wsum = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2 * kPi * i / (n - 1));
        // The window is applied once here, as the search below evaluates the same data at many
        // frequencies.
        w[i] = hann * x[begin + i];
        wsum += hann;
    }
    double best = lo, bestMag = -1;
    for (double f = lo; f <= hi; f += 2.0) {
        const double m = WindowedMagnitude(w, f, rate);
        if (m > bestMag) bestMag = m, best = f;
    }
    // The grid step is 2 Hz, so the peak is looked for between the neighbours of the best grid
    // point.
    double a = best - 2, b = best + 2;
    const double g = (std::sqrt(5.0) - 1) / 2;
    // Each pass keeps about 0.618 of the bracket, so forty passes shrink 4 Hz to roughly 2e-8 Hz,
    // far finer than the 0.2 Hz the test allows.
    for (int it = 0; it < 40; ++it) {
        const double c = b - g * (b - a), d = a + g * (b - a);
        if (WindowedMagnitude(w, c, rate) > WindowedMagnitude(w, d, rate))
            b = d;
        else
            a = c;
    }
    const double f = (a + b) / 2;
    // A sine of amplitude A gives a windowed sum of about A x wsum / 2; this turns it back into A.
    return {f, 2 * WindowedMagnitude(w, f, rate) / wsum};
}

// Every symbol at both rates: one low-group and one high-group tone, each at
// the frequency of the keypad and at amplitude a, the other group members
// absent.
TEST(CoderSynthesisTest, EverySymbolHasItsTwoTonesAtTheLevel)
{
    std::vector<int32_t> codes(16);
    for (int i = 0; i < 16; ++i) codes[i] = i;
    const double lowGroup[4] = {697, 770, 852, 941};
    const double highGroup[4] = {1209, 1336, 1477, 1633};
    for (int32_t rate : {44100, 48000}) {
        auto coder = MakeCoder(codes, [&](auto& p) {
            p.m_nSampleRate = rate;
            // The longer tone leaves about 90 ms of steady signal. That keeps the window's main
            // lobe to some 22 Hz either side, well inside the 73 Hz between the closest tones of a
            // group.
            p.m_nToneDuration = 100;
            p.m_fToneLevel = -6.0f;
        });
        ASSERT_NE(coder, nullptr);
        const std::vector<int32_t> x = Render(*coder);
        const int32_t tone = Access::ToneSamples(*coder);
        const int32_t step = tone + Access::PauseSamples(*coder);
        ASSERT_EQ(x.size(), static_cast<std::size_t>(16 * step));
        const double expected = Amplitude(-6.0f) * 32767;
        for (int code = 0; code < 16; ++code) {
            SCOPED_TRACE(std::to_string(rate) + " Hz, code " + std::to_string(code));
            // The steady part of the tone, clear of attack and release.
            const int32_t begin = code * step + 60;
            const int32_t end = code * step + tone - 400;
            const Component low = StrongestComponent(x, begin, end, rate, 600, 1000);
            const Component high = StrongestComponent(x, begin, end, rate, 1150, 1700);
            EXPECT_NEAR(low.frequency, kTones[code][0], 0.2);
            EXPECT_NEAR(high.frequency, kTones[code][1], 0.2);
            EXPECT_NEAR(20 * std::log10(low.amplitude / expected), 0.0, 0.02);
            EXPECT_NEAR(20 * std::log10(high.amplitude / expected), 0.0, 0.02);
            for (const double* group : {lowGroup, highGroup}) {
                for (int k = 0; k < 4; ++k) {
                    const double f = group[k];
                    // Exact comparison works because both tables hold the same whole numbers.
                    if (f == kTones[code][0] || f == kTones[code][1]) continue;
                    const Component other = StrongestComponent(x, begin, end, rate, f - 4, f + 4);
                    EXPECT_LT(other.amplitude, expected * 3e-3) << f << " Hz";  // -50 dB
                }
            }
            for (int32_t j = code * step + tone; j < (code + 1) * step; ++j)
                ASSERT_EQ(x[j], 0) << "pause sample " << j;
        }
    }
}

// Rendering happens once: later calls return the same buffer as the host
// left it.
TEST(CoderSynthesisTest, SecondCallReturnsTheBufferUntouched)
{
    auto coder = MakeCoder({1, 2});
    ASSERT_NE(coder, nullptr);
    uint8_t* first = coder->GenerateSignal();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Access::CurrentSymbol(*coder), 2);
    const int32_t bytes = coder->GetOutputBufferSize();
    // The host scribbles over a tone and a pause.
    std::memset(first + 100, 0x7f, 50);
    // The first pause starts at byte 3528, so this lands inside it, while the write above falls
    // within the first tone.
    std::memset(first + 2 * 1764 + 10, 0x11, 8);
    // The snapshot is taken after the damage, so a second rendering would restore the signal and
    // fail the comparison.
    const std::vector<uint8_t> rendered(first, first + bytes);
    EXPECT_EQ(coder->GenerateSignal(), first);
    EXPECT_EQ(std::vector<uint8_t>(first, first + bytes), rendered);
    EXPECT_EQ(Access::CurrentSymbol(*coder), 2);
}

// Codes outside the keypad's 0 to 15 all sound as silence, with the silence duration followed by
// the usual pause. 25 ms is 1102.5 samples at 44100 Hz, cut to 1102.
TEST(CoderSynthesisTest, PauseCodesRenderAsSilence)
{
    auto coder = MakeCoder({16, -1, 255, std::numeric_limits<int32_t>::max()},
                           [](auto& p) { p.m_nSilenceDuration = 25; });
    ASSERT_NE(coder, nullptr);
    const std::vector<int32_t> x = Render(*coder);
    EXPECT_EQ(x.size(), 4u * (1102 + 1764));
    EXPECT_TRUE(std::all_of(x.begin(), x.end(), [](int32_t v) { return v == 0; }));

    // Between tones, a pause code is silence + pause: the second tone starts
    // exactly where the layout puts it.
    auto mixed = MakeCoder({1, -1, 1}, [](auto& p) { p.m_nSilenceDuration = 25; });
    auto plain = MakeCoder({1});
    ASSERT_NE(mixed, nullptr);
    ASSERT_NE(plain, nullptr);
    const std::vector<int32_t> m = Render(*mixed);
    const std::vector<int32_t> one = Render(*plain);
    ASSERT_EQ(m.size(), 2 * one.size() + 1102 + 1764);
    // One whole symbol, 3528 samples, then silence and pause, 2866 more, puts the second tone at
    // sample 6394. It must equal the first exactly, so phase and envelope start afresh with each
    // tone.
    const std::size_t second = one.size() + 1102 + 1764;
    EXPECT_TRUE(std::equal(one.begin(), one.end(), m.begin()));
    EXPECT_TRUE(std::all_of(m.begin() + one.size(), m.begin() + second, [](int32_t v) { return v == 0; }));
    EXPECT_TRUE(std::equal(one.begin(), one.end(), m.begin() + second));
}

// An initialised coder with nothing to write still returns a buffer and walks through its symbols,
// so a null pointer is not the sign of an empty output.
TEST(CoderSynthesisTest, ZeroLengthOutputRenders)
{
    auto coder = MakeCoder({1, 16}, [](auto& p) {
        p.m_nToneDuration = p.m_nPauseDuration = p.m_nSilenceDuration = 0;
    });
    ASSERT_NE(coder, nullptr);
    EXPECT_EQ(coder->GetOutputBufferSize(), 0);
    EXPECT_NE(coder->GenerateSignal(), nullptr);
    EXPECT_EQ(Access::CurrentSymbol(*coder), 2);
}

// At 0 dB the two sines peak together close to full scale.
TEST(CoderSynthesisTest, ZeroDecibelsReachesFullScale)
{
    // All sixteen pairs are rendered because how closely the two crests coincide depends on the
    // frequencies.
    std::vector<int32_t> codes(16);
    for (int i = 0; i < 16; ++i) codes[i] = i;
    auto coder = MakeCoder(codes, [](auto& p) { p.m_fToneLevel = 0.0f; });
    ASSERT_NE(coder, nullptr);
    const std::vector<int32_t> x = Render(*coder);
    int32_t peak = 0;
    for (int32_t v : x) peak = std::max(peak, std::abs(v));
    EXPECT_LE(peak, 32767);
    EXPECT_GE(peak, 32400);
}

// Above 0 dB the 16-bit words clip at +-32767 rather than folding over; the
// 32-bit words keep the level up to the int32 range and saturate there.
TEST(CoderSynthesisTest, LevelsAboveFullScaleClip)
{
    const std::vector<int32_t> codes = {1, 5, 9, 15};
    for (int16_t width : {2, 4}) {
        SCOPED_TRACE(width);
        const double limitHigh = width == 2 ? 32767.0 : 2147483647.0;
        const double limitLow = width == 2 ? -32767.0 : -2147483648.0;
        // 6 dB nearly doubles the 16-bit signal. The 4-byte words have far more headroom, so 60 dB
        // is used: a sum of 1000 times 8388607 is well past the int32 range.
        const float level = width == 2 ? 6.0f : 60.0f;
        // Rendered at 0 dB in 4-byte words, this is unclipped and fine enough to predict the loud
        // signal in either width.
        auto reference = MakeCoder(codes, [&](auto& p) {
            p.m_fToneLevel = 0.0f;
            p.m_nBytePerOUTSample = 4;
        });
        auto loud = MakeCoder(codes, [&](auto& p) {
            p.m_fToneLevel = level;
            p.m_nBytePerOUTSample = width;
        });
        ASSERT_NE(reference, nullptr);
        ASSERT_NE(loud, nullptr);
        const std::vector<int32_t> r = Render(*reference);
        const std::vector<int32_t> x = Render(*loud);
        ASSERT_EQ(r.size(), x.size());
        // Covers both the change of level and the change of word scale. It is 1000 for 4-byte
        // words at 60 dB, and about 0.0078 for 16-bit words at 6 dB.
        const double gain = Amplitude(level) / 0.5 * (width == 2 ? 32767.0 : 8388607.0) / 8388607.0;
        int clippedHigh = 0, clippedLow = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double expected = std::min(limitHigh, std::max(limitLow, r[i] * gain));
            // A reference word can be off by almost one unit from truncation, which a gain of 1000
            // turns into almost 1000 units; the fixed 2e3 allows for that and the relative part
            // for single-precision rounding.
            ASSERT_NEAR(x[i], expected, width == 2 ? 2.0 : 2e-6 * std::fabs(expected) + 2e3) << i;
            clippedHigh += x[i] == limitHigh;
            clippedLow += x[i] == limitLow;
        }
        // Requires real clipping on both sides; without it the comparison above could pass on a
        // signal that stayed within range.
        EXPECT_GT(clippedHigh, 100);
        EXPECT_GT(clippedLow, 100);
    }
}

// A NaN or infinite level passes validation. A NaN yields silence, an
// infinite level words at the limits; no conversion of a non-finite value
// takes place (the sanitizer build checks that).
TEST(CoderSynthesisTest, NonFiniteLevelsRenderWithinRange)
{
    for (int16_t width : {2, 4}) {
        for (float level : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
            auto coder = MakeCoder({1, 2}, [&](auto& p) {
                p.m_fToneLevel = level;
                p.m_nBytePerOUTSample = width;
            });
            ASSERT_NE(coder, nullptr);
            const std::vector<int32_t> x = Render(*coder);
            ASSERT_EQ(x.size(), 4u * 1764);
            // Zero is accepted below for an infinite level because the pauses are part of the
            // output.
            const int32_t limit = width == 2 ? 32767 : std::numeric_limits<int32_t>::max();
            for (int32_t v : x) {
                if (std::isnan(level))
                    ASSERT_EQ(v, 0);
                else
                    ASSERT_TRUE(v == 0 || v == limit || v == -limit || v == -limit - 1) << v;
            }
        }
    }
}

// Two coders given the same record must store the same bytes and render the same samples, so
// nothing carries over between objects. The code list includes a pause code so that silence is
// covered too.
TEST(CoderSynthesisTest, SameRecordSameSignal)
{
    ::cDTMFparameters p = Defaults();
    p.m_nSampleRate = 48000;
    p.m_fToneLevel = -3.5f;
    const int32_t codes[] = {3, 14, 16, 0};
    cDTMFcoder one, two;
    ASSERT_EQ(one.Create(4, codes, &p), 1);
    ASSERT_EQ(two.Create(4, codes, &p), 1);
    EXPECT_EQ(std::memcmp(&Access::Params(one), &Access::Params(two), sizeof(::cDTMFparameters)), 0);
    EXPECT_EQ(Render(one), Render(two));
    // A null record is the defaults.
    cDTMFcoder byNull, byDefaults;
    // Passed explicitly to one coder while the other gets null, and the two renderings must match.
    const ::cDTMFparameters d = Defaults();
    ASSERT_EQ(byNull.Create(4, codes, nullptr), 1);
    ASSERT_EQ(byDefaults.Create(4, codes, &d), 1);
    EXPECT_EQ(Render(byNull), Render(byDefaults));
}

}  // namespace
