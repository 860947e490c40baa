// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// dsp/coefficients.cpp: symmetry, tap sums, reference taps and responses of the stored sets.
// Checks the stored coefficient sets against their design figures: exact
// symmetry, tap sums, the reference taps, and the zero-phase amplitude
// computed here in double precision from the stored floats.
#include "dsp/coefficients.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
const double kDtmfFrequencies[8] = {697, 770, 852, 941, 1209, 1336, 1477, 1633};

enum class Symmetry { kSymmetric, kAntisymmetric };

struct CoefficientSet {
    const char* name;
    const float* taps;
    int count;
    Symmetry symmetry;
};

const CoefficientSet kDecimator{"Decimator", dtmf::DecimatorCoefficients, dtmf::kDecimatorTaps,
                                Symmetry::kSymmetric};
const CoefficientSet kBandpass{"Bandpass", dtmf::BandpassCoefficients, dtmf::kBandpassTaps,
                               Symmetry::kSymmetric};
const CoefficientSet kSplitter{"Complementary", dtmf::ComplementaryCoefficients,
                               dtmf::kComplementaryTaps, Symmetry::kSymmetric};
const CoefficientSet kSplitter12000{"Complementary12000", dtmf::ComplementaryCoefficients12000,
                                    dtmf::kComplementaryTaps, Symmetry::kSymmetric};
const CoefficientSet kHilbert{"Hilbert", dtmf::HilbertCoefficients, dtmf::kHilbertTaps,
                              Symmetry::kAntisymmetric};
const CoefficientSet* const kAllSets[] = {&kDecimator, &kBandpass, &kSplitter, &kSplitter12000,
                                          &kHilbert};

// Amplitude of the zero-phase part of the response at normFreq cycles per
// sample: the response with the set's delay of (N-1)/2 samples taken out.
// For the antisymmetric set the sign is that of sin(w(n - delay)) for an
// input cos(wn).
double Amplitude(const CoefficientSet& set, double normFreq)
{
    const double w = 2.0 * kPi * normFreq;
    const double centre = (set.count - 1) / 2.0;
    double sum = 0.0;
    for (int k = 0; k < set.count; ++k) {
        const double offset = k - centre;
        if (set.symmetry == Symmetry::kSymmetric) {
            sum += set.taps[k] * std::cos(w * offset);
        } else {
            sum += set.taps[k] * std::sin(w * offset);
        }
    }
    return sum;
}

double Db(double amplitude) { return 20.0 * std::log10(std::fabs(amplitude)); }

// Which output a figure describes: the set itself, or the splitter's high
// band, whose amplitude is one minus the low-pass's.
enum class Band { kSet, kHigh };

double BandAmplitude(const CoefficientSet& set, Band band, double hz, double rate)
{
    const double a = Amplitude(set, hz / rate);
    return band == Band::kHigh ? 1.0 - a : a;
}

struct Extremes {
    double min;
    double max;
};

// Extremes over [f1, f2] Hz on a quarter-hertz grid (far finer than any
// ripple of these sets).
Extremes BandExtremes(const CoefficientSet& set, Band band, double rate, double f1, double f2,
                      bool inDb)
{
    Extremes e{HUGE_VAL, -HUGE_VAL};
    const int steps = static_cast<int>(std::ceil((f2 - f1) / 0.25));
    for (int i = 0; i <= steps; ++i) {
        const double hz = f1 + (f2 - f1) * i / steps;
        const double a = BandAmplitude(set, band, hz, rate);
        const double v = inDb ? Db(a) : a;
        e.min = std::min(e.min, v);
        e.max = std::max(e.max, v);
    }
    return e;
}

// The frequency in (lo, hi) Hz where the band's amplitude crosses level;
// the amplitude must be monotonic over the bracket.
double Crossing(const CoefficientSet& set, Band band, double rate, double level, double lo,
                double hi)
{
    const bool risingAtLo = BandAmplitude(set, band, lo, rate) < level;
    for (int i = 0; i < 100; ++i) {
        const double mid = 0.5 * (lo + hi);
        if ((BandAmplitude(set, band, mid, rate) < level) == risingAtLo) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return 0.5 * (lo + hi);
}

// A figure as quoted, with its precision: half a unit of its last digit.
struct Quoted {
    double value;
    double tolerance;
};

Quoted Quote(const char* text)
{
    const char* point = std::strchr(text, '.');
    int decimals = 0;
    if (point != nullptr) {
        decimals = static_cast<int>(std::strlen(point + 1));
    }
    return Quoted{std::strtod(text, nullptr), 0.5 * std::pow(10.0, -decimals)};
}

double TapSum(const CoefficientSet& set)
{
    double sum = 0.0;
    for (int k = 0; k < set.count; ++k) {
        sum += set.taps[k];
    }
    return sum;
}

TEST(CoefficientsTest, EverySetIsExactlySymmetricTapForTap)
{
    for (const CoefficientSet* set : kAllSets) {
        SCOPED_TRACE(set->name);
        const int n = set->count;
        for (int k = 0; k < n; ++k) {
            const float mirror = set->taps[n - 1 - k];
            if (set->symmetry == Symmetry::kSymmetric) {
                EXPECT_EQ(set->taps[k], mirror) << "tap " << k;
            } else {
                EXPECT_EQ(set->taps[k], -mirror) << "tap " << k;
            }
        }
    }
    EXPECT_EQ(dtmf::HilbertCoefficients[32], 0.0f);
    EXPECT_EQ(dtmf::HilbertCoefficients[0], 0.0f);
    EXPECT_EQ(dtmf::HilbertCoefficients[64], 0.0f);
}

TEST(CoefficientsTest, TapSums)
{
    struct Case {
        const CoefficientSet* set;
        double sum;
    };
    const Case cases[] = {
        {&kDecimator, 0.998300736},
        {&kBandpass, -0.00628594876},
        {&kSplitter, 0.998807082},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set->name);
        EXPECT_NEAR(TapSum(*c.set), c.sum, 1e-6 * std::fabs(c.sum));
    }
    // The antisymmetric pairs cancel exactly: no response at 0 Hz.
    EXPECT_EQ(TapSum(kHilbert), 0.0);
}

TEST(CoefficientsTest, ReferenceTaps)
{
    struct Case {
        const CoefficientSet* set;
        int index;
        double value;
    };
    const Case cases[] = {
        {&kDecimator, 0, 2.20671463e-05},
        {&kDecimator, 1, 6.26426408e-05},
        {&kDecimator, 2, 0.000124624421},
        {&kDecimator, 29, 0.118571565},
        {&kDecimator, 30, 0.144222498},
        {&kDecimator, 31, 0.158277079},
        {&kBandpass, 0, -0.000287083123},
        {&kBandpass, 1, -0.00368790422},
        {&kBandpass, 29, 0.000821818365},
        {&kBandpass, 30, 0.126404151},
        {&kBandpass, 31, 0.213059828},
        {&kSplitter, 0, 0.00395092973},
        {&kSplitter, 1, -0.00324389734},
        {&kSplitter, 88, 0.150317833},
        {&kSplitter, 89, 0.18466197},
        {&kSplitter, 90, 0.197039217},
        {&kHilbert, 33, 0.634611189},
        {&kHilbert, 35, 0.206246793},
        {&kHilbert, 37, 0.117605701},
        {&kHilbert, 39, 0.0777769014},
        {&kHilbert, 41, 0.0545202009},
        {&kHilbert, 61, 0.000688500004},
        {&kHilbert, 62, 0.000327099988},
        {&kHilbert, 63, -3.00000011e-07},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.set->taps[c.index], c.value, 1e-4 * std::fabs(c.value))
            << c.set->name << "[" << c.index << "]";
    }
    // The centre taps are the largest.
    for (const CoefficientSet* set : {&kDecimator, &kBandpass, &kSplitter}) {
        const float* largest = std::max_element(set->taps, set->taps + set->count);
        EXPECT_EQ(largest - set->taps, (set->count - 1) / 2) << set->name;
    }
}

TEST(CoefficientsTest, HilbertTapsAtEvenDistanceAreNegligibleAndOddOnesFallSteadily)
{
    const float* c = dtmf::HilbertCoefficients + 32;  // c[m]: distance m from the centre
    for (int m = 2; m <= 28; m += 2) {
        EXPECT_LE(std::fabs(static_cast<double>(c[m])), 2.1e-6) << "m = " << m;
    }
    for (int m = 1; m + 2 <= 29; m += 2) {
        EXPECT_LT(c[m + 2], c[m]) << "m = " << m;
        EXPECT_GT(c[m + 2], 0.0f) << "m = " << m;
    }
}

// Bounds on the amplitude over a band: every value in [lower, upper].
struct BandCase {
    const char* figure;
    const CoefficientSet* set;
    Band band;
    double rate;
    double f1, f2;  // Hz
    bool inDb;
    double lower, upper;
};

// Scales an edge chosen at 11025 Hz to 12000 Hz, as the band-pass set's
// edges scale with the rate.
constexpr double At12000(double hz) { return hz * 12000.0 / 11025.0; }

const BandCase kBandCases[] = {
    // The decimator's flat band ends at 2200 Hz (0.0499 of the rate); at
    // 0.05 of the rate exactly it is already 0.0165 dB down.
    {"decimator passband 44100", &kDecimator, Band::kSet, 44100, 0, 2200, true, -0.0155, 0.0155},
    {"decimator passband 48000", &kDecimator, Band::kSet, 48000, 0, 2200 * 48000.0 / 44100, true,
     -0.0155, 0.0155},
    {"decimator stopband 44100", &kDecimator, Band::kSet, 44100, 5512.5, 22050, true, -400,
     -101.25},
    {"decimator stopband 48000", &kDecimator, Band::kSet, 48000, 6000, 24000, true, -400, -101.25},
    // Peaks +0.530 dB, troughs -0.565 dB.
    {"band-pass passband 11025", &kBandpass, Band::kSet, 11025, 600, 1600, true, -0.5655, 0.5305},
    {"band-pass passband 12000", &kBandpass, Band::kSet, 12000, At12000(600), At12000(1600), true,
     -0.5655, 0.5305},
    {"band-pass lower stopband 11025", &kBandpass, Band::kSet, 11025, 0, 300, true, -400, -43.85},
    {"band-pass lower stopband 12000", &kBandpass, Band::kSet, 12000, 0, At12000(300), true, -400,
     -43.85},
    {"band-pass upper stopband 11025", &kBandpass, Band::kSet, 11025, 1900, 5512.5, true, -400,
     -43.85},
    {"band-pass upper stopband 12000", &kBandpass, Band::kSet, 12000, At12000(1900), 6000, true,
     -400, -43.85},
    // Splitter: L within 1 +- 0.0012 and the high band at most 0.0012 below
    // 1000 Hz; L within +-0.012 and the high band within 1 +- 0.012 from
    // 1170 Hz.
    {"splitter low passband 11025", &kSplitter, Band::kSet, 11025, 0, 1000, false, 1 - 0.00125,
     1 + 0.00125},
    {"splitter low passband 12000", &kSplitter, Band::kSet, 12000, 0, 1088, false, 1 - 0.00125,
     1 + 0.00125},
    {"splitter high band below 1000 Hz", &kSplitter, Band::kHigh, 11025, 0, 1000, false, -0.00125,
     0.00125},
    {"splitter low stopband 11025", &kSplitter, Band::kSet, 11025, 1170, 5512.5, false, -0.0125,
     0.0125},
    {"splitter low stopband 12000", &kSplitter, Band::kSet, 12000, 1274, 6000, false, -0.0125,
     0.0125},
    {"splitter high band above 1170 Hz", &kSplitter, Band::kHigh, 11025, 1170, 5512.5, false,
     1 - 0.0125, 1 + 0.0125},
    // The 12000 Hz splitter, with the same edges in Hz: its narrower
    // transition (in fractions of the rate) costs some ripple.
    {"splitter 12000 low passband", &kSplitter12000, Band::kSet, 12000, 0, 1000, false, 1 - 0.0018,
     1 + 0.0018},
    {"splitter 12000 low stopband", &kSplitter12000, Band::kSet, 12000, 1150, 6000, false, -0.018,
     0.018},
    // Hilbert transformer. The quoted taps leave 1 +- 0.001 out of reach over
    // the whole wide band: with them fixed the best minimax deviation there is
    // 0.00101 even at the cost of every other figure. The stored set keeps
    // the narrow band and the low-frequency points and reaches 0.00124.
    {"Hilbert wide band", &kHilbert, Band::kSet, 11025, 0.0352 * 11025, 0.4636 * 11025, false,
     1 - 0.00125,
     1 + 0.00125},
    {"Hilbert 600-1700 Hz at 11025", &kHilbert, Band::kSet, 11025, 600, 1700, false, 1 - 0.0007,
     1 + 0.0007},
    {"Hilbert 600-1700 Hz at 12000", &kHilbert, Band::kSet, 12000, 600, 1700, false, 1 - 0.0007,
     1 + 0.0007},
};

TEST(CoefficientsTest, PassbandsAndStopbands)
{
    for (const BandCase& c : kBandCases) {
        SCOPED_TRACE(c.figure);
        const Extremes e = BandExtremes(*c.set, c.band, c.rate, c.f1, c.f2, c.inDb);
        EXPECT_GE(e.min, c.lower);
        EXPECT_LE(e.max, c.upper);
    }
}

TEST(CoefficientsTest, EquirippleExtremesAsQuoted)
{
    // The band-pass set's peaks and troughs, and its worst stopband gain.
    const Extremes pass = BandExtremes(kBandpass, Band::kSet, 11025, 600, 1600, true);
    EXPECT_NEAR(pass.max, 0.530, 0.0005);
    EXPECT_NEAR(pass.min, -0.565, 0.0005);
    EXPECT_NEAR(BandExtremes(kBandpass, Band::kSet, 11025, 0, 300, true).max, -43.9, 0.05);
    EXPECT_NEAR(BandExtremes(kBandpass, Band::kSet, 11025, 1900, 5512.5, true).max, -43.9, 0.05);
    // The splitter's ripples reach their bounds.
    const Extremes low = BandExtremes(kSplitter, Band::kSet, 11025, 0, 1000, false);
    EXPECT_NEAR(std::max(low.max - 1, 1 - low.min), 0.0012, 0.00005);
    const Extremes stop = BandExtremes(kSplitter, Band::kSet, 11025, 1170, 5512.5, false);
    EXPECT_NEAR(std::max(stop.max, -stop.min), 0.012, 0.0005);
}

// Where a band crosses a level (in dB below the reference, the passband
// peak for the decimator and the band-pass, 0 dB for the splitter).
struct CrossingCase {
    const CoefficientSet* set;
    Band band;
    double rate;
    double dbBelow;
    double lo, hi;  // bracket in Hz, over a monotonic stretch
    const char* quotedHz;
};

const CrossingCase kCrossingCases[] = {
    {&kDecimator, Band::kSet, 44100, 3, 2300, 5500, "3182.8"},
    {&kDecimator, Band::kSet, 44100, 6, 2300, 5500, "3511.1"},
    {&kDecimator, Band::kSet, 48000, 6, 2500, 6000, "3821.6"},
    {&kBandpass, Band::kSet, 11025, 3, 300, 600, "545.3"},
    {&kBandpass, Band::kSet, 11025, 3, 1600, 1900, "1654.0"},
    {&kBandpass, Band::kSet, 11025, 6, 300, 600, "493.0"},
    {&kBandpass, Band::kSet, 11025, 6, 1600, 1900, "1705.9"},
    {&kBandpass, Band::kSet, 12000, 3, 327, 653, "593.5"},
    {&kBandpass, Band::kSet, 12000, 3, 1742, 2068, "1800.3"},
    {&kBandpass, Band::kSet, 12000, 6, 327, 653, "536.6"},
    {&kBandpass, Band::kSet, 12000, 6, 1742, 2068, "1856.8"},
    {&kSplitter, Band::kSet, 11025, 20 * std::log10(2.0), 1000, 1170, "1087.4"},
    {&kSplitter, Band::kSet, 12000, 20 * std::log10(2.0), 1088, 1274, "1183.6"},
    {&kSplitter, Band::kSet, 11025, 3, 1000, 1170, "1067.1"},
    {&kSplitter, Band::kSet, 12000, 3, 1088, 1274, "1161.5"},
    {&kSplitter, Band::kHigh, 11025, 3, 1000, 1170, "1107.1"},
    {&kSplitter, Band::kHigh, 12000, 3, 1088, 1274, "1205.0"},
};

double ReferenceDb(const CoefficientSet& set, double rate)
{
    if (&set == &kDecimator) {
        return BandExtremes(set, Band::kSet, rate, 0, 2200 * rate / 44100, true).max;
    }
    if (&set == &kBandpass) {
        return BandExtremes(set, Band::kSet, rate, 600 * rate / 11025, 1600 * rate / 11025, true)
            .max;
    }
    return 0.0;
}

TEST(CoefficientsTest, CrossingPoints)
{
    for (const CrossingCase& c : kCrossingCases) {
        SCOPED_TRACE(std::string(c.set->name) + " at " + std::to_string(c.rate) + ", quoted " +
                     c.quotedHz);
        const double level = std::pow(10.0, (ReferenceDb(*c.set, c.rate) - c.dbBelow) / 20.0);
        const Quoted q = Quote(c.quotedHz);
        EXPECT_NEAR(Crossing(*c.set, c.band, c.rate, level, c.lo, c.hi), q.value, q.tolerance);
    }
    // Quoted as 3464.2 Hz; the set (like the quoted 3182.8 Hz at 44100 Hz,
    // scaled) gives 3464.26 Hz.
    const double level = std::pow(10.0, (ReferenceDb(kDecimator, 48000) - 3) / 20.0);
    EXPECT_NEAR(Crossing(kDecimator, Band::kSet, 48000, level, 2500, 6000), 3464.2, 0.1);
}

// Gains in dB at the eight DTMF frequencies, as quoted.
struct DtmfGainCase {
    const CoefficientSet* set;
    Band band;
    double rate;
    const char* quotedDb[8];
};

const DtmfGainCase kDtmfGainCases[] = {
    {&kBandpass, Band::kSet, 11025,
     {"+0.53", "+0.15", "-0.48", "-0.40", "+0.02", "-0.54", "+0.46", "-1.60"}},
    {&kBandpass, Band::kSet, 12000,
     {"+0.19", "+0.52", "+0.04", "-0.53", "+0.53", "-0.12", "-0.46", "+0.53"}},
    {&kSplitter, Band::kSet, 11025,
     {"+0.01", "-0.01", "-0.01", "-0.01", "-39.3", "-38.7", "-47.4", "-38.8"}},
    {&kSplitter, Band::kHigh, 11025,
     {"-58.5", "-64.4", "-59.6", "-64.6", "-0.09", "-0.10", "-0.04", "+0.10"}},
    {&kSplitter, Band::kSet, 12000,
     {"-0.01", "+0.01", "0.00", "-0.01", "-11.8", "-40.4", "-50.7", "-41.1"}},
    {&kSplitter, Band::kHigh, 12000,
     {"-58.7", "-60.9", "-72.8", "-58.7", "-2.6", "-0.08", "-0.03", "+0.08"}},
};

TEST(CoefficientsTest, GainsAtTheDtmfFrequencies)
{
    for (const DtmfGainCase& c : kDtmfGainCases) {
        for (int i = 0; i < 8; ++i) {
            const Quoted q = Quote(c.quotedDb[i]);
            EXPECT_NEAR(Db(BandAmplitude(*c.set, c.band, kDtmfFrequencies[i], c.rate)), q.value,
                        q.tolerance)
                << c.set->name << (c.band == Band::kHigh ? " high band" : "") << " at " << c.rate
                << " Hz, " << kDtmfFrequencies[i] << " Hz";
        }
    }
    for (double rate : {44100.0, 48000.0}) {
        for (double hz : kDtmfFrequencies) {
            EXPECT_LE(std::fabs(Db(Amplitude(kDecimator, hz / rate))), 0.0155)
                << "decimator at " << rate << " Hz, " << hz << " Hz";
        }
    }
    for (double rate : {11025.0, 12000.0}) {
        for (double hz : kDtmfFrequencies) {
            EXPECT_NEAR(Amplitude(kHilbert, hz / rate), 1.0, 0.0007)
                << "Hilbert at " << rate << " Hz, " << hz << " Hz";
        }
    }
}

TEST(CoefficientsTest, HilbertAmplitudeAtLowFrequencies)
{
    const struct {
        double hz;
        const char* quoted;
    } cases[] = {{100, "0.506"}, {200, "0.841"}, {300, "0.975"}};
    for (const auto& c : cases) {
        const Quoted q = Quote(c.quoted);
        EXPECT_NEAR(Amplitude(kHilbert, c.hz / 11025), q.value, q.tolerance) << c.hz << " Hz";
    }
}

// Runs a cosine through the set as the filters do (coefficient 0 on the
// newest sample) and returns the output from sample `first` on.
std::vector<double> Filter(const CoefficientSet& set, double normFreq, int first, int count)
{
    std::vector<double> out;
    for (int n = first; n < first + count; ++n) {
        double y = 0.0;
        for (int j = 0; j < set.count; ++j) {
            y += set.taps[j] * std::cos(2.0 * kPi * normFreq * (n - j));
        }
        out.push_back(y);
    }
    return out;
}

TEST(CoefficientsTest, HilbertOutputIsInQuadratureWithTheDelayedInput)
{
    // 1000 Hz at 11025 Hz: 40 whole periods in 441 samples.
    const double f = 1000.0 / 11025.0;
    const int count = 441;
    const std::vector<double> q = Filter(kHilbert, f, 100, count);
    double product = 0.0, energyQ = 0.0, energyI = 0.0, fitSin = 0.0;
    for (int i = 0; i < count; ++i) {
        const double phase = 2.0 * kPi * f * (100 + i - 32);
        const double in = std::cos(phase);
        product += q[i] * in;
        energyQ += q[i] * q[i];
        energyI += in * in;
        fitSin += q[i] * std::sin(phase);
    }
    EXPECT_NEAR(product / count, 0.0, 1e-6);
    EXPECT_NEAR(std::sqrt(energyQ / energyI), 1.0, 0.001);
    EXPECT_GT(fitSin, 0.0);  // sin(w(n - 32)), not its negative
}

TEST(CoefficientsTest, Splitter12000KeepsTheHighGroupOutOfTheLowBand)
{
    for (int i = 0; i < 8; ++i) {
        const double low = Db(Amplitude(kSplitter12000, kDtmfFrequencies[i] / 12000.0));
        const double high = Db(1.0 - Amplitude(kSplitter12000, kDtmfFrequencies[i] / 12000.0));
        if (i < 4) {
            EXPECT_NEAR(low, 0.0, 0.02) << kDtmfFrequencies[i];
            EXPECT_LT(high, -54.0) << kDtmfFrequencies[i];
        } else {
            EXPECT_LT(low, -34.0) << kDtmfFrequencies[i];
            EXPECT_NEAR(high, 0.0, 0.16) << kDtmfFrequencies[i];
        }
    }
    EXPECT_LT(Db(Amplitude(kSplitter12000, 1209.0 / 12000.0)), -39.0);
    // Crossover between the groups, near the middle of the transition band.
    const double crossover = Crossing(kSplitter12000, Band::kSet, 12000, 0.5, 1000, 1150);
    EXPECT_GT(crossover, 1080.0);
    EXPECT_LT(crossover, 1095.0);
}

TEST(CoefficientsTest, SplitterBandsAddUpToTheDelayedInput)
{
    // A 1209 Hz cosine: the low band is the set's output, the high band the
    // input 90 samples back minus it, as the splitter forms them.
    struct Case {
        const CoefficientSet* set;
        double rate;
        double lowBelow;  // largest low-band amplitude
        double highTolerance;
    };
    const Case cases[] = {{&kSplitter, 11025, 0.012, 0.012}, {&kSplitter12000, 12000, 0.012, 0.018}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set->name);
        const double f = 1209.0 / c.rate;
        const int count = 2000;
        const std::vector<double> low = Filter(*c.set, f, 500, count);
        double lowPeak = 0.0, highPeak = 0.0;
        for (int i = 0; i < count; ++i) {
            const double high = std::cos(2.0 * kPi * f * (500 + i - 90)) - low[i];
            lowPeak = std::max(lowPeak, std::fabs(low[i]));
            highPeak = std::max(highPeak, std::fabs(high));
        }
        EXPECT_LT(lowPeak, c.lowBelow);
        EXPECT_NEAR(highPeak, 1.0, c.highTolerance);
    }
}

}  // namespace
