// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// dsp/tone_estimation.cpp: frequency and amplitude, folding, normalisation, stream state, rejected calls, pairs.
#include "dsp/tone_estimation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/allocation.h"
#include "dsp/coefficients.h"
#include "dsp/dsp_test_util.h"

namespace {

using dtmf::cToneEstimation;
using dtmf_test::Bits;

// The shortest antisymmetric pair: Q(n) = sin(w) sin(w (n - 1)) against
// I(n) = cos(w (n - 1)), an exact quadrature pair at a quarter of the rate
// and an elliptical one elsewhere.
const float kShortHilbert[3] = {-0.5f, 0.0f, 0.5f};

// One call's measurements in a form both sides can fill: Read takes them from the library's
// estimator, ReferenceEstimator computes them, and ExpectSameBits compares the two.
struct Results {
    float amplitude, peak, frequency, crossIm, crossRe;
};

Results Read(const cToneEstimation& e)
{
    return {e.Amplitude(), e.PeakMagnitude(), e.NormFrequency(), e.CrossIm(), e.CrossRe()};
}

// Compares bit patterns, not float values: float equality would take 0.0 and -0.0 for the same and
// would fail two equal NaNs.
void ExpectSameBits(const Results& a, const Results& b)
{
    EXPECT_EQ(Bits(a.amplitude), Bits(b.amplitude));
    EXPECT_EQ(Bits(a.peak), Bits(b.peak));
    EXPECT_EQ(Bits(a.frequency), Bits(b.frequency));
    EXPECT_EQ(Bits(a.crossIm), Bits(b.crossIm));
    EXPECT_EQ(Bits(a.crossRe), Bits(b.crossRe));
}

// The estimator written out on a plain array, one call of the stream per
// entry of pieces.
class ReferenceEstimator {
public:
    // Keeps the pointer c and a reference to x without copying either, so both must outlive the
    // estimator.
    ReferenceEstimator(const float* c, int taps, int blockLength, const std::vector<float>& x)
        : m_c(c), m_taps(taps), m_block(blockLength), m_x(x)
    {
    }
    // Treats each sample as z = I + jQ and sums z(n) times the conjugate of z(n - 1). The
    // imaginary part is I'Q - Q'I and the real part Q'Q + I'I, with the primes marking the sample
    // before, so the angle of the sum is the mean phase advance per sample. The sum of squares
    // gives the amplitude.
    Results Measure(int count)
    {
        // The in-phase part waits for the middle of the filter, so that it lines up with Q: 5
        // samples for 11 taps, 32 for 65.
        const std::size_t delay = static_cast<std::size_t>((m_taps - 1) / 2);
        double im = 0, re = 0, qq = 0, ii = 0, peak = 0;
        // m_n is not reset between calls, so each call goes on in x where the last one ended.
        for (int k = 0; k < count; ++k, ++m_n) {
            const double q = dtmf_test::ReferenceFir(m_c, m_taps, m_x, m_n);
            // Samples before the start of the stream count as 0, as in a freshly cleared delay
            // line.
            const double i = m_n >= delay ? static_cast<double>(m_x[m_n - delay]) : 0.0;
            peak = std::max(peak, std::max(std::fabs(q), std::fabs(i)));
            im += static_cast<double>(m_prevI) * q - static_cast<double>(m_prevQ) * i;
            re += static_cast<double>(m_prevQ) * q + static_cast<double>(m_prevI) * i;
            qq += q * q;
            ii += i * i;
            // The pair is kept as float. Keeping q in double would give the next sample's products
            // other low bits, and the comparison bit for bit would fail.
            m_prevI = static_cast<float>(i);
            m_prevQ = static_cast<float>(q);
        }
        // The inverse is rounded to float before it is widened again. Since 1/36 is not exact in
        // binary, multiplying by it and dividing by 36 can differ in the last bits, so the choice
        // between the two below has to follow the estimator's.
        const double inv = static_cast<double>(static_cast<float>(1.0 / m_block));
        const double e = count == m_block ? (qq + ii) * inv : (qq + ii) / count;
        Results r;
        r.crossIm = static_cast<float>(count == m_block ? im * inv : im / count);
        r.crossRe = static_cast<float>(count == m_block ? re * inv : re / count);
        // The mean energy passes through float before the square root; this rounding is part of
        // the expected bits.
        r.amplitude = static_cast<float>(std::sqrt(static_cast<double>(static_cast<float>(e))));
        r.peak = static_cast<float>(peak);
        // The angle comes from the raw sums, since a common scale cancels in the quotient. A real
        // part of exactly 0 is replaced by a small positive number to keep the division defined.
        // The factor 0.15915494 is 1 / (2 pi) and turns radians into cycles per sample, which
        // leaves -0.25..0.25.
        double f = std::atan(im / (re == 0.0 ? static_cast<double>(1e-05f) : re)) *
                   static_cast<double>(0.15915494f);
        // The arc tangent cannot tell an angle from one half a turn away, so a negative result is
        // moved up by half a cycle: -0.2 becomes 0.3. Results then span 0 to 0.5.
        if (f < 0) f += 0.5;
        r.frequency = static_cast<float>(f);
        return r;
    }

private:
    const float* m_c;
    int m_taps, m_block;
    const std::vector<float>& m_x;
    std::size_t m_n = 0;
    float m_prevI = 0, m_prevQ = 0;
};

class ToneEstimationTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT leaves a test early, so an allocation failure armed in one test
    // cannot reach the next.
    void TearDown() override { dtmf::allocation_testing::Reset(); }
};

TEST_F(ToneEstimationTest, MatchesThePlainEstimatorBitForBit)
{
    // Random taps and input: any slip in alignment, carry-over or
    // normalisation shows in the bits. The last call is not a whole block.
    const std::vector<float> taps = dtmf_test::Noise(11, 21);
    const std::vector<float> x = dtmf_test::Noise(36 * 6 + 17, 22);
    cToneEstimation e;
    ASSERT_EQ(e.Init(11, taps.data(), 36), 1);
    ReferenceEstimator ref(taps.data(), 11, 36, x);
    for (int block = 0; block < 7; ++block) {
        // The seventh call has 17 samples, which takes the division by count in place of the
        // stored inverse.
        const int count = block < 6 ? 36 : 17;
        ASSERT_EQ(e.Processing(nullptr, nullptr, x.data() + 36 * block, static_cast<int16_t>(count)), 1);
        ExpectSameBits(Read(e), ref.Measure(count));
    }
}

TEST_F(ToneEstimationTest, PairMeasuresAsTwoSingleCalls)
{
    // The decoder's set on two random bands, in calls of whole blocks,
    // short ones and ones longer than a kernel pass: the paired call gives
    // each estimator the results and the state two single calls give.
    const std::vector<float> low = dtmf_test::Noise(36 * 12, 26);
    const std::vector<float> high = dtmf_test::Noise(low.size(), 27);
    cToneEstimation pairLow, pairHigh, singleLow, singleHigh;
    for (cToneEstimation* e : {&pairLow, &pairHigh, &singleLow, &singleHigh})
        ASSERT_EQ(e->Init(dtmf::kHilbertTaps, dtmf::HilbertCoefficients, 36), 1);
    std::size_t at = 0;
    // The 5, 100 and 1 take the division by count. They also shift the later calls of 36, which
    // start at samples 177 and 214, away from multiples of 36.
    for (int count : {36, 36, 5, 100, 36, 1, 36}) {
        SCOPED_TRACE(testing::Message() << "call of " << count << " at " << at);
        const auto n = static_cast<int16_t>(count);
        ASSERT_TRUE(cToneEstimation::ProcessingPair(pairLow, low.data() + at, pairHigh, high.data() + at, n));
        ASSERT_EQ(singleLow.Processing(nullptr, nullptr, low.data() + at, n), 1);
        ASSERT_EQ(singleHigh.Processing(nullptr, nullptr, high.data() + at, n), 1);
        ExpectSameBits(Read(pairLow), Read(singleLow));
        ExpectSameBits(Read(pairHigh), Read(singleHigh));
        EXPECT_EQ(pairLow.WritePos(), singleLow.WritePos());
        EXPECT_EQ(pairHigh.DelayedPos(), singleHigh.DelayedPos());
        at += static_cast<std::size_t>(count);
    }
}

TEST_F(ToneEstimationTest, PairWithARejectedHalfStillMeasuresTheOther)
{
    // Each half is then a single call: the rejected one changes nothing,
    // the other measures; the pair reports the failure. The same estimator
    // twice is two calls one after the other.
    const std::vector<float> x = dtmf_test::Noise(72, 28);
    cToneEstimation reference, e, empty;
    ASSERT_EQ(reference.Init(3, kShortHilbert, 36), 1);
    ASSERT_EQ(e.Init(3, kShortHilbert, 36), 1);
    ASSERT_EQ(reference.Processing(nullptr, nullptr, x.data(), 36), 1);
    // empty has had no Init, so its half is rejected while e measures the first 36 samples, as
    // reference did.
    EXPECT_FALSE(cToneEstimation::ProcessingPair(empty, x.data(), e, x.data(), 36));
    // Here both halves fail, one for its null input and one for the missing Init, so e must still
    // show its earlier results.
    EXPECT_FALSE(cToneEstimation::ProcessingPair(e, nullptr, empty, x.data(), 36));
    ExpectSameBits(Read(e), Read(reference));
    EXPECT_FALSE(cToneEstimation::ProcessingPair(e, x.data(), e, x.data() + 36, 0));
    ExpectSameBits(Read(e), Read(reference));

    // The reference takes the first block a second time and then the second block, which is the
    // order the pair must give the two halves when both are e.
    ASSERT_EQ(reference.Processing(nullptr, nullptr, x.data(), 36), 1);
    ASSERT_EQ(reference.Processing(nullptr, nullptr, x.data() + 36, 36), 1);
    EXPECT_TRUE(cToneEstimation::ProcessingPair(e, x.data(), e, x.data() + 36, 36));
    ExpectSameBits(Read(e), Read(reference));
    EXPECT_EQ(empty.Amplitude(), 0.0f);
}

TEST_F(ToneEstimationTest, ExactQuadratureAtAQuarterOfTheRate)
{
    // Three blocks are run and the last one is read, because the first still contains the zeros
    // the filter starts with.
    const std::vector<float> x = dtmf_test::Cosine(36 * 3, 0.25, 1.0, 0.5);
    cToneEstimation e;
    ASSERT_EQ(e.Init(3, kShortHilbert, 36), 1);
    for (int block = 0; block < 3; ++block)
        ASSERT_EQ(e.Processing(nullptr, nullptr, x.data() + 36 * block, 36), 1);
    EXPECT_NEAR(e.Amplitude(), 0.5f, 1e-6);
    // The real part is close to 0 here and rounding may give it either sign. Both lead to the same
    // answer: a quotient near plus infinity gives 0.25, one near minus infinity gives -0.25, which
    // is folded to 0.25.
    EXPECT_NEAR(e.NormFrequency(), 0.25f, 1e-6);
    EXPECT_NEAR(e.CrossIm(), 0.25f, 1e-6);  // a^2 sin(w)
    EXPECT_NEAR(e.CrossRe(), 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(e.PeakMagnitude(), 0.5f);
}

TEST_F(ToneEstimationTest, AdvanceAboveAQuarterTurnIsFoldedBack)
{
    // 0.3 cycles per sample: the arc tangent alone gives about -0.2.
    const std::vector<float> x = dtmf_test::Cosine(36 * 3, 0.3, 1.0);
    cToneEstimation e;
    ASSERT_EQ(e.Init(3, kShortHilbert, 36), 1);
    for (int block = 0; block < 3; ++block)
        ASSERT_EQ(e.Processing(nullptr, nullptr, x.data() + 36 * block, 36), 1);
    // The tolerance is wide because the short pair is elliptical at this frequency: Q has only
    // sin(108 degrees) = 0.951 of the amplitude of I.
    EXPECT_NEAR(e.NormFrequency(), 0.3f, 0.005);
    // An advance of 108 degrees has a negative cosine, which makes the arc tangent negative and
    // brings the fold into play.
    EXPECT_LT(e.CrossRe(), 0.0f);
}

// The decoder's estimator: 65-tap Hilbert set, 36-sample blocks, measured
// on a steady cosine once the filter memory is full.
struct Measured {
    // The starting extremes lie far outside the amplitudes expected, so the first block counted
    // replaces both.
    double minAmplitude = 1e9, maxAmplitude = -1e9, maxFrequencyError = 0;
};

Measured MeasureTone(double frequency, double rate)
{
    const int blocks = 12;
    const std::vector<float> x = dtmf_test::Cosine(36 * blocks, frequency, rate);
    cToneEstimation e;
    // EXPECT is used here since the ASSERT macros return without a value and work only in
    // functions returning void.
    EXPECT_EQ(e.Init(dtmf::kHilbertTaps, dtmf::HilbertCoefficients, 36), 1);
    Measured m;
    for (int block = 0; block < blocks; ++block) {
        EXPECT_EQ(e.Processing(nullptr, nullptr, x.data() + 36 * block, 36), 1);
        if (block < 2) continue;  // 65 taps and the lag: full after 72 samples
        // The extremes are kept over ten blocks, so a ripple from block to block shows where a
        // mean would hide it.
        m.minAmplitude = std::min(m.minAmplitude, static_cast<double>(e.Amplitude()));
        m.maxAmplitude = std::max(m.maxAmplitude, static_cast<double>(e.Amplitude()));
        const double hz = static_cast<double>(e.NormFrequency()) * rate;
        m.maxFrequencyError = std::max(m.maxFrequencyError, std::fabs(hz - frequency));
    }
    return m;
}

TEST_F(ToneEstimationTest, MeasuresEveryDtmfToneAtBothRates)
{
    // The highest, 1633 Hz at 11025, is 0.148 cycles per sample, so none of these tones needs the
    // fold.
    const double tones[8] = {697, 770, 852, 941, 1209, 1336, 1477, 1633};
    for (double rate : {11025.0, 12000.0}) {
        for (double tone : tones) {
            const Measured m = MeasureTone(tone, rate);
            EXPECT_NEAR(m.minAmplitude, 1.0, 0.001) << tone << " Hz at " << rate;
            EXPECT_NEAR(m.maxAmplitude, 1.0, 0.001) << tone << " Hz at " << rate;
            EXPECT_LT(m.maxFrequencyError, 0.05) << tone << " Hz at " << rate;
        }
    }
}

TEST_F(ToneEstimationTest, ThreeKilohertzIsFoldedBackToItself)
{
    // 0.2721 cycles per sample: the arc tangent alone gives -0.2279.
    const Measured m = MeasureTone(3000.0, 11025.0);
    EXPECT_LT(m.maxFrequencyError, 0.05);
    EXPECT_NEAR(m.minAmplitude, 1.0, 0.001);
}

TEST_F(ToneEstimationTest, DecoderSetDelaysTheInPhasePartBy32)
{
    cToneEstimation e;
    ASSERT_EQ(e.Init(dtmf::kHilbertTaps, dtmf::HilbertCoefficients, 36), 1);
    // Sample n is written to slot n and read from slot n + 33, which modulo 65 is the slot written
    // 32 samples earlier.
    EXPECT_EQ(e.DelayedPos(), 33);
    EXPECT_EQ(e.InvBlockLength(), 1.0f / 36.0f);
}

TEST_F(ToneEstimationTest, SilenceAfterInitMeasuresZero)
{
    cToneEstimation e;
    ASSERT_EQ(e.Init(3, kShortHilbert, 36), 1);
    const std::vector<float> zeros(36, 0.0f);
    ASSERT_EQ(e.Processing(nullptr, nullptr, zeros.data(), 36), 1);
    EXPECT_EQ(e.Amplitude(), 0.0f);
    // All sums are 0 here; without a replacement for the zero real part the quotient 0 / 0 would
    // be NaN.
    EXPECT_EQ(e.NormFrequency(), 0.0f);
    EXPECT_EQ(e.CrossIm(), 0.0f);
    EXPECT_EQ(e.CrossRe(), 0.0f);
    EXPECT_EQ(e.PeakMagnitude(), 0.0f);
}

TEST_F(ToneEstimationTest, PeakSpansTheWholeCall)
{
    std::vector<float> x(36, 0.0f);
    x[5] = -3.0f;
    cToneEstimation e;
    ASSERT_EQ(e.Init(3, kShortHilbert, 36), 1);
    ASSERT_EQ(e.Processing(nullptr, nullptr, x.data(), 36), 1);
    EXPECT_EQ(e.PeakMagnitude(), 3.0f);  // |I| one sample later; the last sample is 0
}

TEST_F(ToneEstimationTest, ShortCallIsNormalisedByItsCount)
{
    const std::vector<float> x = dtmf_test::Cosine(36 * 2 + 18, 0.25, 1.0);
    cToneEstimation e;
    ASSERT_EQ(e.Init(3, kShortHilbert, 36), 1);
    ASSERT_EQ(e.Processing(nullptr, nullptr, x.data(), 36), 1);
    ASSERT_EQ(e.Processing(nullptr, nullptr, x.data() + 36, 36), 1);
    const float crossIm36 = e.CrossIm();
    ASSERT_EQ(e.Processing(nullptr, nullptr, x.data() + 72, 18), 1);
    EXPECT_NEAR(e.Amplitude(), 1.0f, 1e-6);
    // Dividing by the block length of 36 would give 0.5 here.
    EXPECT_NEAR(e.CrossIm(), 1.0f, 1e-6);  // a mean over 18 products, not 36
    EXPECT_NEAR(crossIm36, 1.0f, 1e-6);
}

TEST_F(ToneEstimationTest, InverseBlockLength)
{
    struct Case {
        int16_t length;
        float inverse;
    };
    // A block length of 0 or less is accepted by Init and counts as 1.
    for (const Case& c : {Case{36, 1.0f / 36.0f}, Case{2, 0.5f}, Case{1, 1.0f}, Case{0, 1.0f},
                          Case{-7, 1.0f}}) {
        cToneEstimation e;
        ASSERT_EQ(e.Init(3, kShortHilbert, c.length), 1);
        EXPECT_EQ(e.InvBlockLength(), c.inverse) << c.length;
    }
}

TEST_F(ToneEstimationTest, StreamStateCarriesAcrossCallsBitForBit)
{
    // Whatever the cut of the history, the next block measures the same.
    const std::vector<float> taps = dtmf_test::Noise(65, 23);
    const std::vector<float> x = dtmf_test::Noise(1000 + 36, 24);
    cToneEstimation one;
    ASSERT_EQ(one.Init(65, taps.data(), 36), 1);
    ASSERT_EQ(one.Processing(nullptr, nullptr, x.data(), 1000), 1);
    ASSERT_EQ(one.Processing(nullptr, nullptr, x.data() + 1000, 36), 1);
    const Results expected = Read(one);
    for (unsigned seed = 0; seed < 4; ++seed) {
        cToneEstimation e;
        ASSERT_EQ(e.Init(65, taps.data(), 36), 1);
        std::size_t at = 0;
        for (int piece : dtmf_test::RandomPieces(1000, 70, seed)) {
            ASSERT_EQ(e.Processing(nullptr, nullptr, x.data() + at, static_cast<int16_t>(piece)), 1);
            at += static_cast<std::size_t>(piece);
        }
        ASSERT_EQ(e.Processing(nullptr, nullptr, x.data() + 1000, 36), 1);
        ExpectSameBits(Read(e), expected);
    }
}

TEST_F(ToneEstimationTest, RejectedCallsChangeNothing)
{
    const std::vector<float> x = dtmf_test::Noise(72, 25);
    cToneEstimation reference;
    ASSERT_EQ(reference.Init(3, kShortHilbert, 36), 1);
    ASSERT_EQ(reference.Processing(nullptr, nullptr, x.data(), 36), 1);
    ASSERT_EQ(reference.Processing(nullptr, nullptr, x.data() + 36, 36), 1);

    cToneEstimation e;
    float dummy = 0;
    EXPECT_EQ(e.Processing(nullptr, nullptr, x.data(), 36), 0);  // before Init
    ASSERT_EQ(e.Init(3, kShortHilbert, 36), 1);
    // dummy is a single float against a call of 36 samples, so this call relies on the estimator
    // leaving its output pointers unwritten.
    ASSERT_EQ(e.Processing(&dummy, &dummy, x.data(), 36), 1);
    const Results first = Read(e);
    EXPECT_EQ(e.Processing(nullptr, nullptr, nullptr, 36), 0);
    EXPECT_EQ(e.Processing(nullptr, nullptr, x.data(), 0), 0);
    // An Init refused for its arguments keeps the configuration, results and stream; one that
    // fails to allocate clears them, as the next test shows.
    EXPECT_EQ(e.Init(0, kShortHilbert, 36), 0);
    EXPECT_EQ(e.Init(3, nullptr, 36), 0);
    ExpectSameBits(Read(e), first);
    EXPECT_EQ(e.Taps(), 3);
    // The stream goes on from the first block as if the rejected calls had not been made, so the
    // result equals two calls in a row.
    ASSERT_EQ(e.Processing(nullptr, nullptr, x.data() + 36, 36), 1);
    ExpectSameBits(Read(e), Read(reference));
}

TEST_F(ToneEstimationTest, AllocationFailureLeavesAnEstimatorThatCannotMeasure)
{
    const std::vector<float> x = dtmf_test::Cosine(36, 0.25, 1.0);
    cToneEstimation e;
    ASSERT_EQ(e.Init(3, kShortHilbert, 36), 1);
    // Gives the estimator a nonzero amplitude first, so that the 0 expected after the failed Init
    // shows a reset.
    ASSERT_EQ(e.Processing(nullptr, nullptr, x.data(), 36), 1);
    dtmf::allocation_testing::FailAllocationNumber(1);
    EXPECT_EQ(e.Init(3, kShortHilbert, 36), 0);
    dtmf::allocation_testing::Reset();
    EXPECT_FALSE(e.HasDelayLine());
    EXPECT_EQ(e.Taps(), 0);
    EXPECT_EQ(e.Amplitude(), 0.0f);
    EXPECT_EQ(e.Processing(nullptr, nullptr, x.data(), 36), 0);
}

TEST_F(ToneEstimationTest, WorksThroughTheSplitterInterface)
{
    // The decoder may hold either block by the base class.
    const std::vector<float> x = dtmf_test::Cosine(72, 0.25, 1.0);
    cToneEstimation e;
    ASSERT_EQ(e.Init(3, kShortHilbert, 36), 1);
    ASSERT_EQ(e.Processing(nullptr, nullptr, x.data(), 36), 1);  // fill the filter
    dtmf::cFirComplementary& base = e;
    EXPECT_EQ(base.Processing(nullptr, nullptr, x.data() + 36, 36), 1);
    // The first block starts with an empty filter and has a mean energy of 35.25 / 36, an
    // amplitude of about 0.9895. The value 1 within 1e-6 therefore shows that the call through the
    // base class measured the second block.
    EXPECT_NEAR(e.Amplitude(), 1.0f, 1e-6);
}

}  // namespace
