// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// decoder/telephone/*.cpp: the telephone receiver's decisions, timing and input forms, via the exports.
// The telephone receiver (decoder option 4) through the exports: its
// frequency window, twist, level memory, timing rules, dial tone, streams
// without keys, chunking, mono and stereo input, rates, and the records it
// refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "common/allocation.h"
#include "decoder/telephone/telephone_receiver.h"
#include "dtmf.h"
#include "support/module_fixture.h"
#include "support/test_signal.h"

namespace {

using dtmf_test::ToneShape;
using Signal = std::vector<double>;

constexpr double kPi = 3.141592653589793;
constexpr int32_t kRates[] = {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000, 88200, 96000};

::cDTMFparameters Telephone(int32_t rate)
{
    ::cDTMFparameters p;
    DTMF_TelephoneParameters(&p);
    p.m_nSampleRate = rate;
    return p;
}

ToneShape Shape(double toneMs, double pauseMs = 100.0, double levelDb = -12.0)
{
    ToneShape shape;
    shape.toneMs = toneMs;
    shape.pauseMs = pauseMs;
    shape.leadMs = 100.0;
    shape.levelDb = levelDb;
    return shape;
}

Signal Silence(int rate, double ms) { return Signal(static_cast<std::size_t>(rate * ms / 1000.0), 0.0); }

Signal Join(std::initializer_list<Signal> parts)
{
    Signal all;
    for (const Signal& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::vector<int16_t> Words(const Signal& x)
{
    std::vector<int16_t> words(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        words[i] = static_cast<int16_t>(std::lround(std::max(-1.0, std::min(1.0, x[i])) * 32767.0));
    return words;
}

class TelephoneTest : public dtmf_test::ModuleTest {
protected:
    // Decodes mono samples (followed by 200 ms of silence) in chunks of the
    // given lengths, cycled.
    std::string Decode(const Signal& x, int32_t rate, std::vector<int32_t> chunks = {80},
                       const ::cDTMFparameters* record = nullptr)
    {
        const ::cDTMFparameters p = record != nullptr ? *record : Telephone(rate);
        const int32_t h = DTMF_CreateDecoder(256, DTMF_OPTION_TELEPHONE | DTMF_OPTION_MONO, &p);
        EXPECT_GT(h, 0);
        const std::vector<int16_t> words = Words(Join({x, Silence(rate, 200)}));
        std::size_t at = 0;
        for (std::size_t k = 0; at < words.size(); ++k) {
            const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(chunks[k % chunks.size()]), words.size() - at);
            EXPECT_GE(DTMF_Decoder(h, words.data() + at, static_cast<int32_t>(n)), 0);
            at += n;
        }
        std::string found;
        for (int32_t s; (s = DTMF_PopSymbolFromReceiveBuffer(h, nullptr)) >= 0;) found += dtmf_test::SymbolChar(s);
        DTMF_DeleteObject(h);
        return found;
    }
};

// The rows and columns are each paired with a tone of the other group at
// its nominal frequency.
struct ToneCase {
    char symbol;
    bool low;  // which of its tones is shifted
};
const ToneCase kToneCases[] = {{'1', true}, {'4', true}, {'7', true}, {'*', true},
                               {'1', false}, {'2', false}, {'3', false}, {'A', false}};

TEST_F(TelephoneTest, EachToneIsTakenWithinOnePointFivePercentAndNeverBeyondThreePointFive)
{
    for (const ToneCase& c : kToneCases) {
        for (double percent : {-1.5, 1.5, -3.5, 3.5, -4.5, 4.5, -6.0, 6.0}) {
            SCOPED_TRACE(std::string(1, c.symbol) + (c.low ? " low " : " high ") + std::to_string(percent));
            ToneShape shape = Shape(80);
            (c.low ? shape.lowOffset : shape.highOffset) = percent / 100.0;
            const std::string found = Decode(dtmf_test::SynthesizeDtmf(std::string(1, c.symbol), 8000, shape), 8000);
            EXPECT_EQ(found, std::fabs(percent) <= 1.5 ? std::string(1, c.symbol) : std::string());
        }
    }
}

Signal Pair(char symbol, int rate, double ms, double lowDb, double highDb, double phase = 0.0)
{
    const std::vector<int32_t> codes = dtmf_test::SymbolCodes(std::string(1, symbol));
    static const double kLow[] = {941, 697, 697, 697, 770, 770, 770, 852, 852, 852, 697, 770, 852, 941, 941, 941};
    static const double kHigh[] = {1336, 1209, 1336, 1477, 1209, 1336, 1477, 1209, 1336, 1477, 1633, 1633, 1633, 1633, 1209, 1477};
    const int code = codes[0];
    Signal x(static_cast<std::size_t>(rate * ms / 1000.0));
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        x[i] = std::pow(10.0, lowDb / 20.0) * std::cos(2 * kPi * kLow[code] * t + phase) +
               std::pow(10.0, highDb / 20.0) * std::cos(2 * kPi * kHigh[code] * t + 2 * phase);
    }
    return x;
}

// Lines tilt a key by the 8 / 4 dB a receiver must take; low-rate codecs
// (AMR, G.729A) lift the high tone 8 to 12 dB above the low one, and the
// record's default takes that too, but not more.
TEST_F(TelephoneTest, TwistOfEightDbHighWeakerAndUpToTwelveDbLowWeakerIsTaken)
{
    for (char s : std::string("1590D*")) {
        SCOPED_TRACE(s);
        const std::string key(1, s);
        EXPECT_EQ(Decode(Join({Silence(8000, 100), Pair(s, 8000, 80, -12, -20), Silence(8000, 100)}), 8000), key);
        EXPECT_EQ(Decode(Join({Silence(8000, 100), Pair(s, 8000, 80, -16, -12), Silence(8000, 100)}), 8000), key);
        EXPECT_EQ(Decode(Join({Silence(8000, 100), Pair(s, 8000, 80, -23, -12), Silence(8000, 100)}), 8000), key);
        EXPECT_EQ(Decode(Join({Silence(8000, 100), Pair(s, 8000, 80, -25, -12), Silence(8000, 100)}), 8000), "");
    }
}

// Twist within the record's limits is a key's, however short the press
// (from the shortest tone on), at any onset within a block.
TEST_F(TelephoneTest, ShortPressesWithTwistWithinTheLimitsAreTakenAndShorterOnesNot)
{
    for (char s : std::string("1590D*")) {
        for (double onset : {0.0, 0.75, 1.5, 2.25}) {
            SCOPED_TRACE(std::string(1, s) + " onset " + std::to_string(onset));
            const Signal lead = Silence(8000, 100.0 + onset);
            EXPECT_EQ(Decode(Join({lead, Pair(s, 8000, 40, -12, -20), Silence(8000, 100)}), 8000), std::string(1, s));
            EXPECT_EQ(Decode(Join({lead, Pair(s, 8000, 32, -12, -12), Silence(8000, 100)}), 8000), std::string(1, s));
            EXPECT_EQ(Decode(Join({lead, Pair(s, 8000, 32, -12, -20), Silence(8000, 100)}), 8000), std::string(1, s));
            EXPECT_EQ(Decode(Join({lead, Pair(s, 8000, 20, -12, -20), Silence(8000, 100)}), 8000), "");
        }
    }
}

TEST_F(TelephoneTest, LevelsFromThreeToFortyThreeDbBelowFullScaleAndAWeakPressAfterALoudOne)
{
    for (double db : {-3.0, -20.0, -43.0}) {
        SCOPED_TRACE(db);
        EXPECT_EQ(Decode(Join({Silence(8000, 100), Pair('8', 8000, 60, db, db), Silence(8000, 100)}), 8000), "8");
    }
    // 30 dB weaker, 40 ms after the loud press ends.
    EXPECT_EQ(Decode(Join({Pair('3', 8000, 60, -5, -5), Silence(8000, 40), Pair('C', 8000, 60, -35, -35)}), 8000), "3C");
}

TEST_F(TelephoneTest, TimingShortToneGapBreakChangeOfKeyAndLongPress)
{
    struct Case {
        const char* name;
        Signal x;
        const char* expected;
    };
    const Case cases[] = {
        {"40 ms tone", Pair('5', 8000, 40, -12, -12), "5"},
        {"20 ms tone", Pair('5', 8000, 20, -12, -12), ""},
        {"15 ms gap", Join({Pair('5', 8000, 80, -12, -12), Silence(8000, 15), Pair('5', 8000, 80, -12, -12, 1.0)}), "55"},
        {"8 ms break", Join({Pair('5', 8000, 80, -12, -12), Silence(8000, 8), Pair('5', 8000, 80, -12, -12, 1.0)}), "5"},
        {"change of key", Join({Pair('5', 8000, 80, -12, -12), Pair('9', 8000, 80, -12, -12)}), "59"},
        {"5 s press", Pair('#', 8000, 5000, -12, -12), "#"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(Join({Silence(8000, 100), c.x}), 8000), c.expected);
    }
}

// 941 and 1209 Hz beat within a block: with a few dB of twist the weaker
// tone's bin dips in single blocks, which is no break and must not cut a
// short press's start (and with it the press) short.
TEST_F(TelephoneTest, ShortPressesOfTonesThatBeatWithinABlockAreTaken)
{
    // Onsets (samples after the block grid) and phases that put a dip in
    // the block before the first window naming the key.
    const std::pair<int, double> kOnsets[] = {{3, 3.5}, {6, 0.0}, {9, 4.9}, {12, 1.4}, {18, 2.8}};
    for (double twist : {-3.8, 3.8}) {
        for (double ms : {40.0, 44.0}) {
            for (const auto& onset : kOnsets) {
                SCOPED_TRACE(std::to_string(twist) + " dB, " + std::to_string(ms) + " ms, onset " +
                             std::to_string(onset.first));
                const Signal lead = Silence(8000, 100.0 + onset.first / 8.0);
                const Signal press = Pair('*', 8000, ms, -16.0, -16.0 + twist, onset.second);
                EXPECT_EQ(Decode(Join({lead, press, Silence(8000, 100)}), 8000), "*");
            }
        }
    }
}

Signal Tones(int rate, double seconds, std::initializer_list<std::pair<double, double>> hzAndDb)
{
    Signal x(static_cast<std::size_t>(rate * seconds), 0.0);
    for (std::size_t i = 0; i < x.size(); ++i)
        for (const auto& tone : hzAndDb)
            x[i] += std::pow(10.0, tone.second / 20.0) * std::sin(2 * kPi * tone.first * static_cast<double>(i) / rate);
    return x;
}

Signal Add(Signal a, const Signal& b)
{
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) a[i] += b[i];
    return a;
}

TEST_F(TelephoneTest, DialToneTenDbAboveTheKeysDcOffsetAndHumLeaveTheKeys)
{
    const std::string keys = "159#";
    const Signal presses = dtmf_test::SynthesizeDtmf(keys, 8000, Shape(80, 80, -20));
    const double seconds = static_cast<double>(presses.size()) / 8000;
    // ToneShape levels count the two-tone sum: each tone is 6 dB below it,
    // and the dial tone 10 dB above each.
    EXPECT_EQ(Decode(Add(presses, Tones(8000, seconds, {{350, -16}, {440, -16}})), 8000), keys);
    EXPECT_EQ(Decode(Tones(8000, 1.0, {{350, -16}, {440, -16}}), 8000), "");
    Signal offset = presses;
    for (double& v : offset) v += 0.3;
    EXPECT_EQ(Decode(offset, 8000), keys);
    // Mains hum 8 dB above each tone, with its third harmonic.
    EXPECT_EQ(Decode(Add(presses, Tones(8000, seconds, {{50, -18}, {150, -30}})), 8000), keys);
}

TEST_F(TelephoneTest, NoiseAloneAndGlidingHarmonicsGiveNothingAndKeysSurviveNoise)
{
    std::mt19937 random(7);
    std::normal_distribution<double> gauss(0.0, 0.05);
    Signal noise(8000 * 20);
    for (double& v : noise) v = gauss(random);
    EXPECT_EQ(Decode(noise, 8000), "");

    // A voice-like buzz: harmonics of a pitch gliding between 110 and 260 Hz.
    Signal voice(8000 * 20, 0.0);
    double phase = 0.0;
    for (std::size_t i = 0; i < voice.size(); ++i) {
        const double pitch = 185.0 + 75.0 * std::sin(2 * kPi * 0.7 * static_cast<double>(i) / 8000);
        phase += 2 * kPi * pitch / 8000;
        for (int k = 1; k <= 15; ++k) voice[i] += 0.03 / k * std::sin(k * phase);
    }
    EXPECT_EQ(Decode(voice, 8000), "");

    // White noise 10 dB below each tone.
    const std::string keys = "0123456789ABCD*#";
    Signal presses = dtmf_test::SynthesizeDtmf(keys, 8000, Shape(60, 60, -14));
    std::normal_distribution<double> weak(0.0, std::sqrt(std::pow(10.0, -2.0) / 2.0) * 0.316);
    for (double& v : presses) v += weak(random);
    EXPECT_EQ(Decode(presses, 8000), keys);
}

// A pair at the key's frequencies, each tone gliding by its fraction over
// the tone (centred on nominal), optionally shifted.
Signal GlidingPair(int rate, double ms, double lowGlide, double highGlide, double lowDb = -20.0, double highDb = -20.0,
                   double lowShift = 0.0, double highShift = 0.0)
{
    Signal x(static_cast<std::size_t>(rate * ms / 1000.0));
    double low = 0.0, high = 1.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double u = static_cast<double>(i) / static_cast<double>(x.size()) - 0.5;
        low += 2 * kPi * 770.0 * (1.0 + lowShift + lowGlide * u) / rate;
        high += 2 * kPi * 1336.0 * (1.0 + highShift + highGlide * u) / rate;
        x[i] = std::pow(10.0, lowDb / 20.0) * std::sin(low) + std::pow(10.0, highDb / 20.0) * std::sin(high);
    }
    return x;
}

// Two harmonics of one voice glide together by the same fraction; a key's
// two tones hold still, and frequency errors of a channel do not move both
// the same way over the tone.
TEST_F(TelephoneTest, BothTonesGlidingTogetherIsAVoiceAndGlidingApartOrNotAtAllIsAKey)
{
    const Signal lead = Silence(8000, 100);
    EXPECT_EQ(Decode(Join({lead, GlidingPair(8000, 200, 0.0, 0.0)}), 8000), "5");
    EXPECT_EQ(Decode(Join({lead, GlidingPair(8000, 200, 0.003, 0.003)}), 8000), "5");    // 0.26 % measured
    EXPECT_EQ(Decode(Join({lead, GlidingPair(8000, 200, 0.007, 0.007)}), 8000), "");     // 0.62 %
    EXPECT_EQ(Decode(Join({lead, GlidingPair(8000, 200, -0.007, -0.007)}), 8000), "");
    EXPECT_EQ(Decode(Join({lead, GlidingPair(8000, 200, 0.007, -0.007)}), 8000), "5");
}

// Harmonics of a 210 Hz buzz (420 to 2310 Hz, none on a key frequency) under
// a key whose high tone is 9 dB weaker: the key stands while its weaker tone
// keeps above the buzz's power in the band, by more the further the pair's
// ratio is off a key's. A steady buzz loud enough to bring the weaker tone
// below the rest fails most windows' own share of the band first.
TEST_F(TelephoneTest, TheWeakerToneMustStandAboveTheRestOfTheBandTheMoreSoOffAKeysRatio)
{
    const auto under = [](double buzzDb, double lowShift, double highShift) {
        Signal x = GlidingPair(8000, 200, 0.0, 0.0, -20.0, -29.0, lowShift, highShift);
        for (std::size_t i = 0; i < x.size(); ++i)
            for (int k = 2; k < 12; ++k)
                x[i] += std::pow(10.0, buzzDb / 20.0) / std::sqrt(5.0) * std::sin(2 * kPi * 210.0 * k * i / 8000 + k);
        return Join({Silence(8000, 100), x});
    };
    EXPECT_EQ(Decode(under(-38.0, 0.0, 0.0), 8000), "5");  // the weaker tone 5.4 dB above the buzz's band power
    EXPECT_EQ(Decode(under(-32.0, 0.0, 0.0), 8000), "5");  // -0.1 dB, 25 of 36 windows naming the key
    EXPECT_EQ(Decode(under(-30.0, 0.0, 0.0), 8000), "");
    // Both tones 1 % up, as a clock error moves them: the ratio of a key.
    EXPECT_EQ(Decode(under(-35.0, 0.01, 0.01), 8000), "5");  // 2.6 dB
    // One up and one down: the ratio 2 % off, the weaker tone must stand
    // 3.4 dB above the rest.
    EXPECT_EQ(Decode(under(-37.0, 0.01, -0.01), 8000), "5");  // 4.3 dB
    EXPECT_EQ(Decode(under(-35.0, 0.01, -0.01), 8000), "");   // 2.6 dB
}

// What codecs, clocks and lost packets do to a key: both tones shifted the
// same way (a clock or a codec), the high tone weaker and off frequency, a
// packet repeated (a phase jump), a short stretch zeroed, clipping.
TEST_F(TelephoneTest, ChannelArtefactsLeaveOneKey)
{
    const Signal lead = Silence(8000, 100);
    const Signal tone = GlidingPair(8000, 200, 0.0, 0.0, -16.0, -16.0);
    Signal repeated = tone, zeroed = tone, clipped = GlidingPair(8000, 200, 0.0, 0.0, -6.0, -6.0);
    std::copy(tone.begin() + 480, tone.begin() + 640, repeated.begin() + 640);  // 20 ms played twice
    std::fill(zeroed.begin() + 640, zeroed.begin() + 704, 0.0);                 // 8 ms lost
    for (double& v : clipped) v = std::max(-0.3, std::min(0.3, v));
    const struct {
        const char* name;
        Signal x;
    } cases[] = {
        {"both 1.9 % high", GlidingPair(8000, 200, 0.0, 0.0, -16.0, -16.0, 0.019, 0.019)},
        {"both 1.9 % low", GlidingPair(8000, 200, 0.0, 0.0, -16.0, -16.0, -0.019, -0.019)},
        {"apart by 1.5 %", GlidingPair(8000, 200, 0.0, 0.0, -16.0, -16.0, 0.015, -0.015)},
        {"high tone 5 dB weaker and 1.8 % low", GlidingPair(8000, 200, 0.0, 0.0, -16.0, -21.0, 0.0, -0.018)},
        {"a repeated packet", repeated},
        {"8 ms zeroed", zeroed},
        {"clipped 6 dB", clipped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(Join({lead, c.x}), 8000), "5");
    }
}

// A packet of 20 ms lost and filled with zeros in a stream with a noise
// floor: the key goes on after the digital silence in phase, as its
// generator kept running, and stays one press. The same zeros before a
// press that starts at a phase of its own, two packets lost (40 ms, a
// pause), a pause of 20 ms of the line's noise, and 20 ms of zeros in a
// stream without a noise floor (where a lost packet cannot be told from a
// pause) separate two presses, as does a zeroed packet in a key that comes
// right after the line was digitally silent.
TEST_F(TelephoneTest, AZeroedPacketIsBridgedWhenTheKeyGoesOnInPhase)
{
    const auto afterGap = [](double gapMs, double phaseShift, bool zeros, double floorDb) {
        Signal x(1600);
        const double a = std::pow(10.0, -16.0 / 20.0);
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double shift = i >= 800 ? phaseShift : 0.0;
            x[i] = a * std::sin(2 * kPi * 770.0 * i / 8000 + shift) + a * std::sin(2 * kPi * 1336.0 * i / 8000 + 1.0 + shift);
        }
        const auto gap = static_cast<std::ptrdiff_t>(gapMs * 8);
        std::fill(x.begin() + 800 - gap, x.begin() + 800, 0.0);
        Signal all = Join({Silence(8000, 100), x});
        std::mt19937 random(3);
        std::normal_distribution<double> noise(0.0, std::pow(10.0, floorDb / 20.0));
        for (double& v : all) v += noise(random);
        if (zeros) std::fill(all.begin() + 800 + 800 - gap, all.begin() + 800 + 800, 0.0);
        return all;
    };
    EXPECT_EQ(Decode(afterGap(20.0, 0.0, true, -70.0), 8000), "5");
    for (double shift : {1.5, 3.0, 4.5}) {
        SCOPED_TRACE(shift);
        EXPECT_EQ(Decode(afterGap(20.0, shift, true, -70.0), 8000), "55");
    }
    EXPECT_EQ(Decode(afterGap(40.0, 0.0, true, -70.0), 8000), "55");
    EXPECT_EQ(Decode(afterGap(20.0, 0.0, false, -70.0), 8000), "55");
    EXPECT_EQ(Decode(afterGap(20.0, 0.0, true, -400.0), 8000), "55");

    // The floor is the line's as heard since it was last digitally silent
    // (a muted line, 200 ms of zeros or more here), for at least a few blocks: the
    // same key right after the silence, or after only 5 ms of noise, is two
    // presses; after 100 ms of noise, one.
    const auto afterMutedLine = [&](double noiseMs) {
        Signal line = afterGap(20.0, 0.0, true, -70.0);
        const auto lead = static_cast<std::ptrdiff_t>(800 - noiseMs * 8);
        std::fill(line.begin(), line.begin() + lead, 0.0);
        Signal before = afterGap(20.0, 0.0, true, -70.0);  // 100 ms of the line's noise, then zeros
        std::fill(before.begin() + 800, before.end(), 0.0);
        return Join({before, line});
    };
    EXPECT_EQ(Decode(afterMutedLine(100.0), 8000), "5");
    EXPECT_EQ(Decode(afterMutedLine(5.0), 8000), "55");
    EXPECT_EQ(Decode(afterMutedLine(0.0), 8000), "55");
}

// A room's reverberation keeps a key sounding after the press, decaying; the
// tracker cuts the decay into tones of their own. A tone of the same key at
// most 30 ms after one at least 10 dB louder in both tones is that one's
// tail; the same key about as loud, later, or another key is a press.
TEST_F(TelephoneTest, AWeakTailOfTheSameKeyRightAfterAPressIsItsEcho)
{
    const auto after = [](char second, double gapMs, double levelDb) {
        return Join({Silence(8000, 100), Pair('5', 8000, 100, -10, -10), Silence(8000, gapMs),
                     Pair(second, 8000, 80, levelDb, levelDb, 1.0)});
    };
    EXPECT_EQ(Decode(after('5', 15, -22), 8000), "5");   // 12 dB weaker
    EXPECT_EQ(Decode(after('5', 15, -30), 8000), "5");
    EXPECT_EQ(Decode(after('5', 15, -18), 8000), "55");  // 8 dB weaker
    EXPECT_EQ(Decode(after('5', 45, -22), 8000), "55");  // after a pause
    EXPECT_EQ(Decode(after('9', 15, -22), 8000), "59");
    // A tail cut in two, its second piece 6 dB below the first: both are the
    // press's, measured against the press.
    EXPECT_EQ(Decode(Join({after('5', 15, -22), Silence(8000, 15), Pair('5', 8000, 60, -28, -28, 2.0)}), 8000), "5");
}

// Keys held for seconds: one event each, with its real duration, and a
// confidence of at least 0 dB.
TEST_F(TelephoneTest, KeysHeldSixAndTenSecondsAreOneSymbolWithTheirDuration)
{
    const ::cDTMFparameters p = Telephone(8000);
    for (double seconds : {6.0, 10.0}) {
        SCOPED_TRACE(seconds);
        const int32_t h = DTMF_CreateDecoder(16, DTMF_OPTION_TELEPHONE | DTMF_OPTION_MONO, &p);
        ASSERT_GT(h, 0);
        const std::vector<int16_t> words =
            Words(Join({Silence(8000, 100), Pair('0', 8000, seconds * 1000.0, -14, -12), Silence(8000, 200)}));
        for (std::size_t at = 0; at < words.size(); at += 160)
            ASSERT_GE(DTMF_Decoder(h, words.data() + at, static_cast<int32_t>(std::min<std::size_t>(160, words.size() - at))), 0);
        DTMF_SymbolEvent event{};
        event.m_nSize = sizeof event;
        ASSERT_EQ(DTMF_PopSymbolEvent(h, &event), 0);
        EXPECT_NEAR(static_cast<double>(event.m_nStartFrame), 800.0, 40.0);
        EXPECT_NEAR(static_cast<double>(event.m_nEndFrame - event.m_nStartFrame), seconds * 8000.0, 80.0);
        EXPECT_GE(event.m_fConfidence, 0.0f);
        EXPECT_EQ(DTMF_PopSymbolEvent(h, &event), -1);
        DTMF_DeleteObject(h);
    }
}

// The confidence is the weakest criterion's margin: a key 3 dB above the
// weakest tone (-48 dB) has about 3 dB, a loud one more.
TEST_F(TelephoneTest, ConfidenceIsTheMarginOfTheWeakestCriterion)
{
    const ::cDTMFparameters p = Telephone(8000);
    const auto confidence = [&](double db) {
        const int32_t h = DTMF_CreateDecoder(16, DTMF_OPTION_TELEPHONE | DTMF_OPTION_MONO, &p);
        const std::vector<int16_t> words = Words(Join({Silence(8000, 100), Pair('7', 8000, 100, db, db), Silence(8000, 200)}));
        EXPECT_GE(DTMF_Decoder(h, words.data(), static_cast<int32_t>(words.size())), 0);
        DTMF_SymbolEvent event{};
        event.m_nSize = sizeof event;
        EXPECT_EQ(DTMF_PopSymbolEvent(h, &event), 7);
        DTMF_DeleteObject(h);
        return event.m_fConfidence;
    };
    EXPECT_NEAR(confidence(-45.0), 3.0f, 0.5f);
    EXPECT_GT(confidence(-20.0), 5.0f);
}

// The tone in progress is judged as its end would be: a key is reported
// there within the decision delay after it has lasted the shortest tone,
// its event follows within the shortest pause and the delay after its end;
// a tone the judge refuses at its end (both tones gliding together, which
// shows only as the glide adds up) is refused there too by then.
TEST_F(TelephoneTest, ToneInProgressIsTheJudgeAppliedNowWithinTheDecisionDelay)
{
    struct sSeen {
        std::vector<dtmf::sToneEvent> events;
        static void Sink(void* self, const dtmf::sToneEvent& e) { static_cast<sSeen*>(self)->events.push_back(e); }
    };
    const ::cDTMFparameters p = Telephone(8000);
    const int64_t delay = DTMF_DECISION_DELAY_MS * 8, shortest = p.m_nMinToneDuration * 8, pause = p.m_nMinPauseDuration * 8;
    const struct {
        Signal tone;
        bool key;
    } cases[] = {{GlidingPair(8000, 200, 0.0, 0.0), true}, {GlidingPair(8000, 60, 0.0, 0.0), true},
                 {GlidingPair(8000, 200, 0.01, 0.01), false}};
    for (const auto& c : cases) {
        sSeen seen;
        dtmf::cTelephoneReceiver receiver;
        ASSERT_EQ(receiver.Init(&p, 0, dtmf::eTelephoneInput::kMono, &sSeen::Sink, &seen), 1);
        const int64_t start = 800, end = start + static_cast<int64_t>(c.tone.size());
        const std::vector<int16_t> words = Words(Join({Silence(8000, 100), c.tone, Silence(8000, 200)}));
        int64_t firstShown = -1, delivered = -1;
        bool shownAtEnd = false;
        for (std::size_t at = 0; at < words.size(); at += 8) {
            ASSERT_EQ(receiver.Process(words.data() + at, 8), 1);
            const int64_t fed = static_cast<int64_t>(at) + 8;
            dtmf::sToneEvent now;
            if (receiver.ToneInProgress(&now)) {
                EXPECT_EQ(now.symbol, 5);
                EXPECT_EQ(now.endFrame, fed);
                EXPECT_GE(now.confidenceDb, 0.0f);
                if (firstShown < 0) firstShown = fed;
                if (fed == end) shownAtEnd = true;
            }
            if (delivered < 0 && !seen.events.empty()) delivered = fed;
        }
        EXPECT_EQ(shownAtEnd, c.key);
        if (!c.key) {
            EXPECT_TRUE(seen.events.empty());
            continue;
        }
        ASSERT_EQ(seen.events.size(), 1u);
        EXPECT_NE(firstShown, -1);
        EXPECT_LE(firstShown, start + shortest + delay);
        EXPECT_LE(delivered, end + pause + delay);
    }
}

// Vowels whose first two formants sit on a key's two frequencies: each
// syllable a pitch of 80 to 260 Hz, gliding a little and jittering from
// period to period, its harmonics weighted by narrow formants, the second
// formant's 6 to 12 dB below the first as in a voice; between the
// syllables short silences.
Signal Vowels(int rate, double seconds, unsigned seed)
{
    static const double kRows[] = {697, 770, 852, 941};
    static const double kColumns[] = {1209, 1336, 1477, 1633};
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto uniform = [&](double low, double high) { return low + (high - low) * unit(random); };
    Signal x;
    while (x.size() < static_cast<std::size_t>(rate * seconds)) {
        const auto length = static_cast<std::size_t>(uniform(0.08, 0.35) * rate);
        const double formant[2] = {kRows[random() % 4] * uniform(0.97, 1.03), kColumns[random() % 4] * uniform(0.97, 1.03)};
        const double weight[2] = {1.0, std::pow(10.0, -uniform(6.0, 12.0) / 20.0)};
        const double width[2] = {60.0, 100.0};
        const double level = std::pow(10.0, -uniform(15.0, 40.0) / 20.0);
        double pitch = uniform(80.0, 260.0), phase = 0.0, jitter = 1.0;
        const double glide = std::pow(uniform(0.95, 1.05), 1.0 / static_cast<double>(length));
        for (std::size_t i = 0; i < length; ++i) {
            pitch *= glide;
            phase += 2 * kPi * pitch * jitter / rate;
            if (phase >= 2 * kPi) {
                phase -= 2 * kPi;
                jitter = uniform(0.99, 1.01);
            }
            double v = 0.0;
            for (int k = 1; k * pitch < 0.45 * rate; ++k)
                for (int f = 0; f < 2; ++f) {
                    const double off = (k * pitch - formant[f]) / (width[f] / 2.0);
                    v += weight[f] / std::sqrt(1.0 + off * off) * std::sin(k * phase);
                }
            x.push_back(level * std::sin(kPi * static_cast<double>(i) / static_cast<double>(length)) * v);
        }
        x.resize(x.size() + static_cast<std::size_t>(uniform(0.0, 0.1) * rate), 0.0);
    }
    return x;
}

// A receiver that takes any pair within its window and twist finds keys in
// these by the hundred: formants pinned on a row and a column for ten
// minutes are the worst case a voice can be. The gliding ones are told from
// keys by their common glide, most others by their weaker (higher) tone
// sinking into the rest of their harmonics or by sitting off frequency, and
// the steady ones that hold both harmonics within 2 % of a key and clean by
// their ratio: two harmonics fall each on its own within the window, a
// key's tones keep a key's ratio.
TEST_F(TelephoneTest, VowelsWithTheirFormantsOnAKeyGiveNothing)
{
    for (unsigned seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        EXPECT_EQ(Decode(Vowels(8000, 60, seed), 8000), "");
    }
}

TEST_F(TelephoneTest, AnyChunkingGivesTheSameSymbols)
{
    const std::string keys = "7A0D";
    const Signal x = dtmf_test::SynthesizeDtmf(keys, 16000, Shape(50, 30));
    EXPECT_EQ(Decode(x, 16000, {1}), keys);
    EXPECT_EQ(Decode(x, 16000, {100000}), keys);
    EXPECT_EQ(Decode(x, 16000, {7, 1, 333, 19, 2048}), keys);
}

TEST_F(TelephoneTest, EveryRateGivesTheSameSymbols)
{
    const std::string keys = "0123456789ABCD*#";
    for (int32_t rate : kRates) {
        SCOPED_TRACE(rate);
        EXPECT_EQ(Decode(dtmf_test::SynthesizeDtmf(keys, rate, Shape(45, 45)), rate, {rate / 100}), keys);
    }
}

TEST_F(TelephoneTest, StereoDecodesTheDifferenceAndMonoEqualsPairsWithASilentChannel)
{
    const int32_t rate = 44100;
    const std::string keys = "48*";
    const Signal presses = dtmf_test::SynthesizeDtmf(keys, rate, Shape(60, 60));
    std::mt19937 random(3);
    std::normal_distribution<double> gauss(0.0, 0.02);
    Signal noise(presses.size());
    for (double& v : noise) v = gauss(random);
    const ::cDTMFparameters p = Telephone(rate);
    const auto stereo = [&](const Signal& ch0, const Signal& ch1) {
        const int32_t h = DTMF_CreateDecoder(64, DTMF_OPTION_TELEPHONE, &p);
        const std::vector<int16_t> pairs = dtmf_test::Interleave16(Join({ch0, Silence(rate, 200)}), Join({ch1, Silence(rate, 200)}));
        const std::string found = dtmf_test::DecodePairs(h, pairs.data(), pairs.size() / 2, 2, {441});
        DTMF_DeleteObject(h);
        return found;
    };
    EXPECT_EQ(stereo(presses, Signal(presses.size(), 0.0)), keys);
    EXPECT_EQ(stereo(presses, presses), "");
    EXPECT_EQ(stereo(noise, Add(presses, noise)), keys);  // the tone in channel 1, noise common
    EXPECT_EQ(Decode(presses, rate, {441}), keys);
}

TEST_F(TelephoneTest, TwentyFourBitWordsGiveTheSameSymbols)
{
    const std::string keys = "2B6";
    const Signal x = Join({dtmf_test::SynthesizeDtmf(keys, 8000, Shape(50, 50)), Silence(8000, 200)});
    ::cDTMFparameters p = Telephone(8000);
    p.m_nBytePerINSample = 4;
    const int32_t h = DTMF_CreateDecoder(16, DTMF_OPTION_TELEPHONE, &p);
    ASSERT_GT(h, 0);
    const std::vector<int32_t> pairs = dtmf_test::Interleave24(x, Signal(x.size(), 0.0));
    EXPECT_EQ(dtmf_test::DecodePairs(h, pairs.data(), x.size(), 4, {160}), keys);
    DTMF_DeleteObject(h);
}

TEST_F(TelephoneTest, RecordsItCannotHonourAreRefused)
{
    using Edit = void (*)(::cDTMFparameters&);
    const Edit refused[] = {
        [](::cDTMFparameters& p) { p.m_nSampleRate = 12000; },
        [](::cDTMFparameters& p) { p.m_nBytePerINSample = 3; },
        [](::cDTMFparameters& p) { p.m_nMinToneDuration = 19; },
        [](::cDTMFparameters& p) { p.m_nMaxToneDuration = 5001; },
        [](::cDTMFparameters& p) { p.m_nMinPauseDuration = 4; },
        [](::cDTMFparameters& p) { p.m_nMinPauseDuration = 101; },
        [](::cDTMFparameters& p) { p.m_fMinToneLevel = 1.0f; },
        [](::cDTMFparameters& p) { p.m_fSilenceLevel = -40.0f; },  // above the weakest tone
        [](::cDTMFparameters& p) { p.m_fMaxTwist = 3.0f; },
        [](::cDTMFparameters& p) { p.m_fReserved = 30.0f; },        // the standard record's default
        [](::cDTMFparameters& p) { p.m_fGoodFreqDeviation = 4.0f; },  // above the largest
        [](::cDTMFparameters& p) { p.m_fMaxFreqDeviation = 6.0f; },
        [](::cDTMFparameters& p) { p.m_fValidBlockRatio = 1.5f; },
        [](::cDTMFparameters& p) { p.m_fMajorityRatio = std::nanf(""); },
    };
    for (std::size_t k = 0; k < sizeof refused / sizeof refused[0]; ++k) {
        SCOPED_TRACE(k);
        ::cDTMFparameters p = Telephone(8000);
        refused[k](p);
        EXPECT_EQ(DTMF_CreateDecoder(8, DTMF_OPTION_TELEPHONE, &p), 0);
    }
    const ::cDTMFparameters p = Telephone(8000);
    EXPECT_EQ(DTMF_CreateDecoder(0, DTMF_OPTION_TELEPHONE, &p), 0);
    EXPECT_EQ(DTMF_CreateDecoder(8, 0, &p), 0);  // 8000 Hz is the telephone receiver's alone
    ::cDTMFparameters defaults;
    DTMF_DefaultParameters(&defaults);
    EXPECT_EQ(DTMF_CreateDecoder(8, DTMF_OPTION_TELEPHONE, &defaults), 0);
    const int32_t h = DTMF_CreateDecoder(8, DTMF_OPTION_TELEPHONE | DTMF_OPTION_DITHER, nullptr);
    EXPECT_GT(h, 0);
    EXPECT_EQ(DTMF_Decoder(h, nullptr, 10), -1);
    EXPECT_EQ(DTMF_DeleteObject(h), 1);
}

TEST_F(TelephoneTest, CreationFailsCleanlyAtEachAllocation)
{
    const ::cDTMFparameters p = Telephone(8000);
    dtmf::allocation_testing::Reset();
    const int32_t h = DTMF_CreateDecoder(8, DTMF_OPTION_TELEPHONE, &p);
    ASSERT_GT(h, 0);
    const long allocations = dtmf::allocation_testing::AllocationCount();
    ASSERT_EQ(DTMF_DeleteObject(h), 1);
    ASSERT_GE(allocations, 2);
    for (long n = 1; n <= allocations; ++n) {
        SCOPED_TRACE(n);
        dtmf::allocation_testing::FailAllocationNumber(n);
        EXPECT_EQ(DTMF_CreateDecoder(8, DTMF_OPTION_TELEPHONE, &p), 0);
        dtmf::allocation_testing::Reset();
    }
    const int32_t again = DTMF_CreateDecoder(8, DTMF_OPTION_TELEPHONE, &p);
    EXPECT_GT(again, 0);
    EXPECT_EQ(DTMF_DeleteObject(again), 1);
}

}  // namespace
