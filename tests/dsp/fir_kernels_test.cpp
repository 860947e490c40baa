// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// dsp/fir_kernels.cpp: portable and AVX2/FMA sums, and every FIR block, bit for bit with the reference.
// The fast filter kernels against the straightforward sum: the kernels
// alone (the portable variant, and what the dispatch runs: the AVX2/FMA
// variant where the processor has it) on random histories, and every FIR
// block on long random streams cut into random calls, compared bit for bit
// with the reference blocks of reference_blocks.h.
#include "dsp/fir_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "dsp/coefficients.h"
#include "dsp/dsp_test_util.h"
#include "dsp/fir_complementary.h"
#include "dsp/fir_decimator.h"
#include "dsp/fir_filter.h"
#include "dsp/fir_kernel_variants.h"
#include "dsp/reference_blocks.h"
#include "dsp/tone_estimation.h"

namespace {

using dtmf_test::SameBits;

// A stream that exercises what the decoder meets: stretches of noise at
// levels from full scale down to the 16-bit step, exact silence, and 16-bit
// sample values.
std::vector<float> MixedStream(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_int_distribution<int> stretch(1, 400);
    std::uniform_int_distribution<int> word(-32768, 32767);
    std::vector<float> v;
    v.reserve(n);
    while (v.size() < n) {
        const int k = kind(gen);
        const float level = std::ldexp(1.0f, -static_cast<int>(gen() % 16));
        for (int i = stretch(gen); i > 0 && v.size() < n; --i) {
            switch (k) {
            case 0: v.push_back(noise(gen)); break;
            case 1: v.push_back(level * noise(gen)); break;
            case 2: v.push_back(0.0f); break;
            default: v.push_back(static_cast<float>(word(gen)) / 32768.0f); break;
            }
        }
    }
    return v;
}

std::vector<float> RandomTaps(int n, unsigned seed)
{
    std::vector<float> c = dtmf_test::Noise(static_cast<std::size_t>(n), seed);
    for (int j = 0; j < n; j += 7) c[static_cast<std::size_t>(j)] *= 1e-4f;  // a spread of magnitudes
    return c;
}

TEST(FirKernelsTest, BothVariantsGiveTheFirSumOfEveryOutput)
{
    // A polyphase history filled at random; every output's sum written out
    // with FirSum on the equivalent plain stream.
    std::mt19937 gen(11);
    for (int trial = 0; trial < 400; ++trial) {
        const int taps = 1 + static_cast<int>(gen() % 200);
        const int factor = 1 + static_cast<int>(gen() % 5);
        const int count = 1 + static_cast<int>(gen() % 130);
        const std::vector<float> c = RandomTaps(taps, static_cast<unsigned>(trial));
        const int history = (taps - 1 + factor - 1) / factor;
        const int column = history + static_cast<int>(gen() % 5);
        const int length = column + dtmf::FirPaddedCount(count) + 3;
        const std::ptrdiff_t stride = dtmf::FirRowDoubles(length);
        // Stream sample t = factor * k + r lives in row r, column k.
        const int samples = length * factor;
        const std::vector<float> stream = MixedStream(static_cast<std::size_t>(samples), static_cast<unsigned>(trial));
        std::vector<double> storage(dtmf::FirAllocation(stride * factor));
        double* const rows = dtmf::FirAlign(storage.data());
        for (int r = 0; r < factor; ++r)
            dtmf::FirWrite(rows + r * stride, stream.data() + r, length, factor);

        std::vector<double> portable(static_cast<std::size_t>(dtmf::FirPaddedCount(count)));
        std::vector<double> avx2(portable.size());
        dtmf::fir_kernels::PolyphasePortable(c.data(), taps, factor, rows, stride, column, count, portable.data());
        // What the dispatch runs here (the AVX2/FMA variant where the
        // processor has it), from floats and from coefficients already in
        // doubles.
        dtmf::FirSumsPolyphase(c.data(), taps, factor, rows, stride, column, count, avx2.data());
        const std::vector<double> cd(c.begin(), c.end());
        std::vector<double> fromDoubles(portable.size());
        dtmf::FirSumsPolyphase(cd.data(), taps, factor, rows, stride, column, count, fromDoubles.data());
        std::vector<double> portableFromDoubles(portable.size());
        dtmf::fir_kernels::PolyphasePortable(cd.data(), taps, factor, rows, stride, column, count,
                                             portableFromDoubles.data());
        for (int m = 0; m < count; ++m) {
            // FirSum over a circular line holding exactly the taps samples
            // that end at the output's input, newest in the last slot.
            const int newest = factor * (column + m);
            std::vector<float> line(static_cast<std::size_t>(taps));
            for (int j = 0; j < taps; ++j)
                line[static_cast<std::size_t>(taps - 1 - j)] = stream[static_cast<std::size_t>(newest - j)];
            const double expected =
                dtmf_test::FirSum(c.data(), line.data(), static_cast<int16_t>(taps), static_cast<int16_t>(taps - 1));
            const std::size_t k = static_cast<std::size_t>(m);
            ASSERT_EQ(portable[k], expected) << "trial " << trial << " output " << m;
            ASSERT_EQ(std::signbit(portable[k]), std::signbit(expected));
            ASSERT_EQ(avx2[k], expected) << "trial " << trial << " output " << m;
            ASSERT_EQ(std::signbit(avx2[k]), std::signbit(expected));
            ASSERT_EQ(fromDoubles[k], expected) << "trial " << trial << " output " << m;
            ASSERT_EQ(std::signbit(fromDoubles[k]), std::signbit(expected));
            ASSERT_EQ(portableFromDoubles[k], expected) << "trial " << trial << " output " << m;
            ASSERT_EQ(std::signbit(portableFromDoubles[k]), std::signbit(expected));
        }
    }
}

TEST(FirKernelsTest, PairedGroupsAtTheEdgesOfTheirLead)
{
    // Rows at factors 1 and 4 take the kernels that run the
    // odd group of each pair kFirLanes * factor taps ahead: filters just
    // shorter than that lead (the plain kernels), exactly as long, one tap
    // longer, and the decoder's lengths, for group counts odd and even and
    // calls of several passes, against the portable sums (themselves held
    // to the plain sum above).
    for (int factor : {1, 4}) {
        const int lead = dtmf::kFirLanes * factor;
        for (int taps : {lead - 1, lead, lead + 1, 2 * lead + 3, 64, 65, 181}) {
            for (int count : {1, 5, 8, 9, 36, 48, 49, 100}) {
                SCOPED_TRACE(testing::Message() << "factor " << factor << " taps " << taps << " count " << count);
                const std::vector<float> c = RandomTaps(taps, static_cast<unsigned>(taps + count));
                const int column = (taps - 1 + factor - 1) / factor;
                const int length = column + dtmf::FirPaddedCount(count) + 1;
                const std::ptrdiff_t stride = dtmf::FirRowDoubles(length);
                const std::vector<float> stream =
                    MixedStream(static_cast<std::size_t>(length * factor), static_cast<unsigned>(count));
                std::vector<double> storage(dtmf::FirAllocation(stride * factor));
                double* const rows = dtmf::FirAlign(storage.data());
                for (int r = 0; r < factor; ++r) dtmf::FirWrite(rows + r * stride, stream.data() + r, length, factor);
                std::vector<double> expected(static_cast<std::size_t>(dtmf::FirPaddedCount(count)));
                std::vector<double> fast(expected.size());
                dtmf::fir_kernels::PolyphasePortable(c.data(), taps, factor, rows, stride, column, count,
                                                     expected.data());
                dtmf::FirSumsPolyphase(c.data(), taps, factor, rows, stride, column, count, fast.data());
                for (int m = 0; m < count; ++m) {
                    const std::size_t k = static_cast<std::size_t>(m);
                    ASSERT_EQ(fast[k], expected[k]) << "output " << m;
                    ASSERT_EQ(std::signbit(fast[k]), std::signbit(expected[k])) << "output " << m;
                }
            }
        }
    }
}

TEST(FirKernelsTest, DoubleCoefficientsOnlyForTheBuiltInTables)
{
    // The built-in tables are constant and get shared doubles; a caller's
    // table must stay borrowed (converted at each call) so that changes to
    // it take effect.
    const struct {
        const float* table;
        int taps;
    } builtIn[] = {
        {dtmf::DecimatorCoefficients, dtmf::kDecimatorTaps},
        {dtmf::BandpassCoefficients, dtmf::kBandpassTaps},
        {dtmf::ComplementaryCoefficients, dtmf::kComplementaryTaps},
        {dtmf::ComplementaryCoefficients12000, dtmf::kComplementaryTaps},
        {dtmf::HilbertCoefficients, dtmf::kHilbertTaps},
    };
    for (const auto& t : builtIn) {
        const double* d = dtmf::FirDoubleCoefficients(t.table, t.taps);
        ASSERT_NE(d, nullptr);
        for (int j = 0; j < t.taps; ++j) ASSERT_EQ(d[j], static_cast<double>(t.table[j]));
        EXPECT_EQ(dtmf::FirDoubleCoefficients(t.table, t.taps - 1), d);  // a shorter filter on the same table
        EXPECT_EQ(dtmf::FirDoubleCoefficients(t.table, t.taps + 1), nullptr);  // would read past the table
    }
    const std::vector<float> copy(dtmf::BandpassCoefficients, dtmf::BandpassCoefficients + dtmf::kBandpassTaps);
    EXPECT_EQ(dtmf::FirDoubleCoefficients(copy.data(), dtmf::kBandpassTaps), nullptr);
}

TEST(FirKernelsTest, ReportsTheVectorPath)
{
    // Informational: which kernel this machine runs.
    std::cout << "[          ] AVX2/FMA kernels " << (dtmf::UseAvx2FmaKernels() ? "in use" : "not available")
              << std::endl;
#if defined(__x86_64__) || defined(__i386__)
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) {
        EXPECT_FALSE(dtmf::UseAvx2FmaKernels());
    }
#endif
#if !DTMF_HAVE_AVX2_FMA_KERNELS
    EXPECT_FALSE(dtmf::UseAvx2FmaKernels());
#endif
}

// The cuts of a stream into calls: random lengths up to maxPiece, which
// also covers calls longer than one kernel pass.
std::vector<int> Cuts(std::size_t total, int maxPiece, unsigned seed)
{
    return dtmf_test::RandomPieces(static_cast<int>(total), maxPiece, seed);
}

// Every block test runs on the kernels this machine dispatches to and on
// the portable ones.
class FirBlocksFastPathTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { dtmf::kernels_testing::UsePortableKernels(GetParam()); }
    void TearDown() override { dtmf::kernels_testing::UsePortableKernels(false); }
};

struct FilterCase {
    const char* name;
    const float* taps;
    int16_t count;
};

std::vector<FilterCase> SingleRateCases(const std::vector<float>& odd)
{
    return {
        {"band-pass 64", dtmf::BandpassCoefficients, dtmf::kBandpassTaps},
        {"decimator set 64", dtmf::DecimatorCoefficients, dtmf::kDecimatorTaps},
        {"splitter 181 at 11025", dtmf::ComplementaryCoefficients, dtmf::kComplementaryTaps},
        {"splitter 181 at 12000", dtmf::ComplementaryCoefficients12000, dtmf::kComplementaryTaps},
        {"Hilbert 65", dtmf::HilbertCoefficients, dtmf::kHilbertTaps},
        {"2 taps", odd.data(), 2},
        {"37 taps", odd.data(), 37},
        {"300 taps", odd.data(), 300},
    };
}

TEST_P(FirBlocksFastPathTest, FilterMatchesTheReferenceOnLongStreams)
{
    const std::vector<float> odd = RandomTaps(300, 5);
    const std::vector<float> in = MixedStream(60000, 1);
    unsigned seed = 100;
    for (const FilterCase& fc : SingleRateCases(odd)) {
        SCOPED_TRACE(fc.name);
        for (int maxPiece : {36, 200, 3000}) {
            dtmf::cFirFilter fast;
            ASSERT_EQ(fast.Init(fc.count, fc.taps), 1);
            dtmf_test::RefFirFilter ref(fc.count, fc.taps);
            std::vector<float> got(in.size()), want(in.size());
            std::size_t at = 0;
            for (int piece : Cuts(in.size(), maxPiece, seed++)) {
                // In place half of the time, as the decoder runs it.
                if (piece % 2 == 0) {
                    std::copy(in.begin() + static_cast<std::ptrdiff_t>(at), in.begin() + static_cast<std::ptrdiff_t>(at) + piece,
                              got.begin() + static_cast<std::ptrdiff_t>(at));
                    ASSERT_EQ(fast.Processing(got.data() + at, got.data() + at, static_cast<int16_t>(piece)), 1);
                } else {
                    ASSERT_EQ(fast.Processing(got.data() + at, in.data() + at, static_cast<int16_t>(piece)), 1);
                }
                ref.Processing(want.data() + at, in.data() + at, piece);
                at += static_cast<std::size_t>(piece);
                ASSERT_EQ(fast.WritePos(), ref.WritePos());
            }
            ASSERT_TRUE(SameBits(got, want)) << "calls up to " << maxPiece;
        }
    }
}

TEST_P(FirBlocksFastPathTest, FilterWritingAheadOfItsInputKeepsTheReadWriteOrder)
{
    // Output one sample after the input: each output overwrites the next
    // input before it is read, as one read and one write per sample do.
    const std::vector<float> in = MixedStream(500, 2);
    std::vector<float> fastBuffer(in.size() + 1), refBuffer(in.size() + 1);
    std::copy(in.begin(), in.end(), fastBuffer.begin());
    std::copy(in.begin(), in.end(), refBuffer.begin());
    dtmf::cFirFilter fast;
    ASSERT_EQ(fast.Init(dtmf::kBandpassTaps, dtmf::BandpassCoefficients), 1);
    dtmf_test::RefFirFilter ref(dtmf::kBandpassTaps, dtmf::BandpassCoefficients);
    ASSERT_EQ(fast.Processing(fastBuffer.data() + 1, fastBuffer.data(), 500), 1);
    ref.Processing(refBuffer.data() + 1, refBuffer.data(), 500);
    EXPECT_TRUE(SameBits(fastBuffer, refBuffer));
}

TEST_P(FirBlocksFastPathTest, DecimatorMatchesTheReferenceAtAnyPhase)
{
    const std::vector<float> odd = RandomTaps(300, 6);
    const std::vector<float> in = MixedStream(60000, 3);
    const struct {
        const char* name;
        const float* taps;
        int16_t count, factor, maxInput;
    } cases[] = {
        {"front end 64 / 4", dtmf::DecimatorCoefficients, dtmf::kDecimatorTaps, 4, 144},
        {"64 / 4, long calls", dtmf::DecimatorCoefficients, dtmf::kDecimatorTaps, 4, 5000},
        {"2 taps / 1", odd.data(), 2, 1, 300},
        {"37 taps / 3", odd.data(), 37, 3, 100},
        {"300 taps / 5", odd.data(), 300, 5, 700},
        {"5 taps / 8", odd.data(), 5, 8, 50},
    };
    unsigned seed = 200;
    for (const auto& dc : cases) {
        SCOPED_TRACE(dc.name);
        dtmf::cFirDecimator fast;
        ASSERT_EQ(fast.Init(dc.count, dc.taps, dc.factor, dc.maxInput), 1);
        dtmf_test::RefFirDecimator ref(dc.count, dc.taps, dc.factor);
        std::vector<float> got, want;
        std::size_t at = 0;
        // Whole frames first (phase 0 at every call), then any lengths.
        std::vector<int> cuts(10, dc.maxInput);
        for (int piece : Cuts(in.size() - 10 * static_cast<std::size_t>(dc.maxInput), dc.maxInput, seed++))
            cuts.push_back(piece);
        for (int piece : cuts) {
            const int16_t n = fast.Processing(in.data() + at, static_cast<int16_t>(piece));
            got.insert(got.end(), fast.Output(), fast.Output() + n);
            ASSERT_EQ(n, ref.Processing(in.data() + at, piece, want));
            ASSERT_EQ(fast.Phase(), ref.Phase());
            ASSERT_EQ(fast.WritePos(), ref.WritePos());
            at += static_cast<std::size_t>(piece);
        }
        ASSERT_TRUE(SameBits(got, want));
    }
}

TEST_P(FirBlocksFastPathTest, SplitterMatchesTheReferenceOnLongStreams)
{
    const std::vector<float> odd = RandomTaps(300, 7);
    const std::vector<float> in = MixedStream(60000, 4);
    std::vector<FilterCase> cases = SingleRateCases(odd);
    cases.push_back({"1 tap", odd.data(), 1});
    unsigned seed = 300;
    for (const FilterCase& fc : cases) {
        SCOPED_TRACE(fc.name);
        dtmf::cFirComplementary fast;
        ASSERT_EQ(fast.Init(fc.count, fc.taps, 36), 1);
        dtmf_test::RefFirComplementary ref(fc.count, fc.taps);
        std::vector<float> low(in.size()), high(in.size()), refLow(in.size()), refHigh(in.size());
        std::size_t at = 0;
        for (int piece : Cuts(in.size(), 5000, seed++)) {
            ASSERT_EQ(fast.Processing(low.data() + at, high.data() + at, in.data() + at, static_cast<int16_t>(piece)), 1);
            ref.Processing(refLow.data() + at, refHigh.data() + at, in.data() + at, piece);
            at += static_cast<std::size_t>(piece);
            ASSERT_EQ(fast.WritePos(), ref.WritePos());
            ASSERT_EQ(fast.DelayedPos(), ref.DelayedPos());
        }
        ASSERT_TRUE(SameBits(low, refLow));
        ASSERT_TRUE(SameBits(high, refHigh));
    }
}

TEST(FirKernelsTest, EstimatorPeakPassesOverNaNsAsTheReferenceDoes)
{
    // The peak is kept as separate maxima of the two parts: with NaNs and
    // infinities in the stream it must still be the reference's fmax of all.
    std::vector<float> in = MixedStream(4000, 9);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (std::size_t i = 300; i < in.size(); i += 517) in[i] = nan;
    in[1000] = inf;
    in[2500] = -inf;
    dtmf::cToneEstimation fast;
    ASSERT_EQ(fast.Init(dtmf::kHilbertTaps, dtmf::HilbertCoefficients, 36), 1);
    dtmf_test::RefToneEstimation ref(dtmf::kHilbertTaps, dtmf::HilbertCoefficients, 36);
    for (std::size_t at = 0; at + 36 <= in.size(); at += 36) {
        ASSERT_EQ(fast.Processing(nullptr, nullptr, in.data() + at, 36), 1);
        const dtmf_test::ToneResult r = ref.Processing(in.data() + at, 36);
        ASSERT_EQ(dtmf_test::Bits(fast.PeakMagnitude()), dtmf_test::Bits(r.peak)) << "at " << at;
    }
}

TEST_P(FirBlocksFastPathTest, EstimatorMatchesTheReferenceBlockByBlock)
{
    const std::vector<float> odd = RandomTaps(300, 8);
    const std::vector<float> in = MixedStream(40000, 5);
    const std::vector<FilterCase> cases = {
        {"Hilbert 65", dtmf::HilbertCoefficients, dtmf::kHilbertTaps},
        {"splitter 181", dtmf::ComplementaryCoefficients, dtmf::kComplementaryTaps},
        {"37 taps", odd.data(), 37},
    };
    for (const FilterCase& fc : cases) {
        SCOPED_TRACE(fc.name);
        dtmf::cToneEstimation fast;
        ASSERT_EQ(fast.Init(fc.count, fc.taps, 36), 1);
        dtmf_test::RefToneEstimation ref(fc.count, fc.taps, 36);
        std::size_t at = 0;
        int call = 0;
        // Mostly whole blocks, as the decoder calls it; now and then a call
        // of another length (normalised by its count), up to several passes.
        std::mt19937 gen(fc.count);
        while (at + 200 < in.size()) {
            const int n = (call % 5 == 4) ? 1 + static_cast<int>(gen() % 200) : 36;
            ASSERT_EQ(fast.Processing(nullptr, nullptr, in.data() + at, static_cast<int16_t>(n)), 1);
            const dtmf_test::ToneResult r = ref.Processing(in.data() + at, n);
            ASSERT_EQ(dtmf_test::Bits(fast.Amplitude()), dtmf_test::Bits(r.amplitude)) << "call " << call;
            ASSERT_EQ(dtmf_test::Bits(fast.PeakMagnitude()), dtmf_test::Bits(r.peak)) << "call " << call;
            ASSERT_EQ(dtmf_test::Bits(fast.NormFrequency()), dtmf_test::Bits(r.frequency)) << "call " << call;
            ASSERT_EQ(dtmf_test::Bits(fast.CrossIm()), dtmf_test::Bits(r.crossIm)) << "call " << call;
            ASSERT_EQ(dtmf_test::Bits(fast.CrossRe()), dtmf_test::Bits(r.crossRe)) << "call " << call;
            ASSERT_EQ(fast.WritePos(), ref.WritePos());
            ASSERT_EQ(fast.DelayedPos(), ref.DelayedPos());
            at += static_cast<std::size_t>(n);
            ++call;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, FirBlocksFastPathTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Portable" : "Dispatched");
                         });

}  // namespace
