// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// decoder/telephone/dial_tone.cpp, telephone_receiver.cpp: the work skipped
// for blocks that cannot need it changes no result.
// The dial-tone canceller with its cheap look before the least-squares fit
// and without it, block by block over dial tones at the edges of its level
// and balance limits, off their frequencies, under speech-like buzz, chords
// and noise: the same verdict and the same bits in every block. And the
// whole receiver with its skips and without them (AnalyseEveryCheck) over
// speech, music, dial tone with keys and silence: the same events.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "decoder/telephone/dial_tone.h"
#include "decoder/telephone/telephone_receiver.h"
#include "decoder/telephone/telephone_settings.h"
#include "decoder/telephone/tone_window.h"
#include "dsp/goertzel_bank.h"
#include "dtmf.h"
#include "params/dtmf_parameters.h"
#include "support/module_fixture.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kRows[] = {697, 770, 852, 941};
constexpr double kColumns[] = {1209, 1336, 1477, 1633};

// The numeric value of a kind goes into the seed of its material and into the failure trace, so
// reordering these changes the samples that every later kind is tested on.
enum class eMaterial { kDialTone, kDialToneWithKeys, kSpeech, kMusic, kNoise, kSilence };

// Segments of 20 to 600 ms of the material: a dial tone's level from well
// below the canceller's floor to loud, its tones up to 15 dB apart and up to
// 1.5 % off; a buzz of gliding pitch with formants near 350 and 440 Hz or on
// a key; chords of three to five notes; white noise; keys.
std::vector<int16_t> Material(eMaterial kind, int32_t rate, double seconds, unsigned seed)
{
    // The fixed seed makes a run repeatable: the same kind, rate, length and seed give the same
    // words again.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto uniform = [&](double low, double high) { return low + (high - low) * unit(random); };
    // Decibels to an amplitude factor: -20 dB gives 0.1, -60 dB gives 0.001.
    const auto db = [](double v) { return std::pow(10.0, v / 20.0); };
    std::normal_distribution<double> gauss(0.0, 1.0);
    std::vector<double> x(static_cast<std::size_t>(rate * seconds), 0.0);
    // Running phases for the buzz (the first entry) and for the chord's notes (up to five). They
    // live outside the segment loop, so a new pitch or note goes on from the phase reached. The
    // dial tone and keys are computed from absolute time instead and may jump in phase where a
    // segment changes their frequency.
    double phase[8] = {};
    for (std::size_t at = 0; at < x.size();) {
        // At least 20 ms, cut to what is left of the buffer, so a segment is never empty and the
        // loop always advances.
        const std::size_t length = std::min(x.size() - at, static_cast<std::size_t>(uniform(0.02, 0.6) * rate));
        // The balance scales only the 440 Hz tone, relative to the 350 Hz one. At -10 dB and a
        // balance of +15 dB that tone's amplitude is 0.316 * 5.62 = 1.78, beyond full scale, and
        // the conversion to words clips it.
        const double dialLevel = db(uniform(-60.0, -10.0)), balance = db(uniform(-15.0, 15.0));
        const double dialHz[2] = {350.0 * uniform(0.985, 1.015), 440.0 * uniform(0.985, 1.015)};
        const double noise = db(uniform(-80.0, -25.0));
        // The coin is tossed only for the kind with keys. Other kinds skip the draw, so their
        // random sequence runs differently from here on.
        const bool key = kind == eMaterial::kDialToneWithKeys && random() % 2 == 0;
        const double keyHz[2] = {kRows[random() % 4] * uniform(0.98, 1.02), kColumns[random() % 4] * uniform(0.98, 1.02)};
        const double keyLevel = db(uniform(-40.0, -6.0));
        double pitch = uniform(70.0, 300.0);
        // A factor per sample, the length-th root of the whole change: with 1.1 drawn, a pitch of
        // 200 Hz ends the segment at 220 Hz, however long it is.
        const double glide = std::pow(uniform(0.9, 1.1), 1.0 / static_cast<double>(length));
        // Half the segments put the first formant around the two dial frequencies, the other half
        // on the drawn key's row tone.
        const double formant[2] = {random() % 2 ? uniform(300.0, 480.0) : keyHz[0], uniform(300.0, 1700.0)};
        double notes[5];
        const int chord = 3 + static_cast<int>(random() % 3);
        // Whole semitones above 110 Hz, 0 to 35 of them: 12 gives 220 Hz, 35 about 831 Hz.
        for (double& n : notes) n = 110.0 * std::pow(2.0, std::floor(uniform(0.0, 36.0)) / 12.0);
        const double level = db(uniform(-45.0, -8.0));
        for (std::size_t i = 0; i < length; ++i) {
            const double t = static_cast<double>(at + i) / rate;
            double v = 0.0;
            switch (kind) {
            case eMaterial::kDialTone:
            case eMaterial::kDialToneWithKeys:
                v = dialLevel * (std::sin(2 * kPi * dialHz[0] * t) + balance * std::sin(2 * kPi * dialHz[1] * t)) +
                    noise * gauss(random);
                if (key) v += keyLevel * (std::sin(2 * kPi * keyHz[0] * t) + std::sin(2 * kPi * keyHz[1] * t));
                break;
            case eMaterial::kSpeech:
                pitch *= glide;
                phase[0] += 2 * kPi * pitch / rate;
                // Harmonics stop at 0.45 of the rate (3600 Hz at 8000 Hz), short of half the rate,
                // where they would fold back; at most 59 are summed to bound the work for low
                // pitches.
                for (int k = 1; k * pitch < 0.45 * rate && k < 60; ++k)
                    for (double f : formant) {
                        // A harmonic 60 Hz off the formant has its amplitude divided by the square
                        // root of 2, about 3 dB down.
                        const double off = (k * pitch - f) / 60.0;
                        v += level / std::sqrt(1.0 + off * off) * std::sin(k * phase[0]);
                    }
                v += noise * gauss(random);
                break;
            case eMaterial::kMusic:
                for (int n = 0; n < chord; ++n) {
                    phase[n] += 2 * kPi * notes[n] / rate;
                    v += level * (std::sin(phase[n]) + 0.5 * std::sin(2 * phase[n]) + 0.25 * std::sin(3 * phase[n]));
                }
                break;
            case eMaterial::kNoise:
                v = level * gauss(random);
                break;
            case eMaterial::kSilence:
                // About one sample in four is exactly zero among weak noise.
                v = random() % 4 == 0 ? 0.0 : noise * gauss(random);
                break;
            }
            x[at + i] = v;
        }
        at += length;
    }
    // Clamping comes before the scaling because chords, buzz and loud dial tones can sum beyond
    // 1.0, which would not fit the 16-bit cast.
    std::vector<int16_t> words(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        words[i] = static_cast<int16_t>(std::lround(std::max(-1.0, std::min(1.0, x[i])) * 32767.0));
    return words;
}

::cDTMFparameters Record(int32_t rate)
{
    ::cDTMFparameters p;
    // This call fills the record, so the rate has to be set after it.
    DTMF_TelephoneParameters(&p);
    p.m_nSampleRate = rate;
    return p;
}

class SkippedWorkTest : public dtmf_test::ModuleTest {};

// Block by block, as the receiver runs the canceller: the cheap look must
// only ever skip a fit that finds no dial tone.
TEST_F(SkippedWorkTest, DialToneLookSkipsOnlyFitsThatFindNothing)
{
    // Counts the blocks with a dial tone over all rates and materials, for the check at the end.
    int found = 0;
    for (const int32_t rate : {8000, 16000, 44100}) {
        const ::cDTMFparameters record = Record(rate);
        dtmf::cTelephoneSettings settings;
        ASSERT_EQ(settings.FromRecord(&record), 1);
        dtmf::cToneWindow window;
        ASSERT_EQ(window.Init(settings), 1);
        // One canceller with the look, one without: each follows what it
        // found.
        dtmf::cDialToneCanceller fastCanceller, fullCanceller;
        fastCanceller.Init(settings, window);
        fullCanceller.Init(settings, window);
        double frequencies[dtmf::kGoertzelBins];
        // Bin frequencies are in cycles per sample, so 440 Hz at a rate of 8000 is 0.055. The row
        // tones come first, then the column tones, the band bins and the dial bins. The band bins
        // follow from the block length alone and are not divided by the rate.
        for (int b = 0; b < 4; ++b) {
            frequencies[b] = dtmf::g_fLowGroupFreq[b] / rate;
            frequencies[4 + b] = dtmf::g_fHighGroupFreq[b] / rate;
        }
        for (int k = 0; k < dtmf::kBandBins; ++k)
            frequencies[dtmf::kBandBin + k] = dtmf::cToneWindow::BandBinFrequency(k, settings.m_nBlockLength);
        for (int d = 0; d < dtmf::kDialBins; ++d) frequencies[dtmf::kDialBin + d] = dtmf::kDialToneHz[d] / rate;
        for (const eMaterial kind : {eMaterial::kDialTone, eMaterial::kDialToneWithKeys, eMaterial::kSpeech,
                                     eMaterial::kMusic, eMaterial::kNoise}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, material " << static_cast<int>(kind));
            // The bank and the block history start afresh for each material, while both cancellers
            // carry on through all materials of a rate.
            dtmf::cGoertzelBank bank;
            ASSERT_EQ(bank.Init(frequencies, settings.m_nBlockLength), 1);
            // The higher rate gets a shorter stretch, which keeps the sample counts comparable:
            // 441000 at 44100 Hz against 480000 at 16000 Hz.
            const std::vector<int16_t> words = Material(kind, rate, rate > 16000 ? 10.0 : 30.0, 7u + static_cast<unsigned>(kind));
            const int32_t n = settings.m_nBlockLength;
            constexpr int kBlocks = dtmf::tuning::kWindowBlocks;
            std::vector<std::vector<float>> re, im;
            std::vector<float> x(static_cast<std::size_t>(n));
            for (std::size_t at = 0; at + static_cast<std::size_t>(n) <= words.size(); at += static_cast<std::size_t>(n)) {
                for (int32_t i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = words[at + static_cast<std::size_t>(i)] / 32768.0f;
                re.emplace_back(dtmf::kGoertzelBins);
                im.emplace_back(dtmf::kGoertzelBins);
                bank.Block(x.data(), re.back().data(), im.back().data());
                const int64_t newest = static_cast<int64_t>(re.size()) - 1;
                // No comparison until a whole window of blocks exists.
                if (newest + 1 < kBlocks) continue;
                const float* r[kBlocks];
                const float* i[kBlocks];
                // The window runs from the oldest block at index 0 to the newest at the last
                // index.
                for (int m = 0; m < kBlocks; ++m) {
                    r[m] = re[static_cast<std::size_t>(newest - (kBlocks - 1) + m)].data();
                    i[m] = im[static_cast<std::size_t>(newest - (kBlocks - 1) + m)].data();
                }
                float fastRe[dtmf::kCleanBins], fastIm[dtmf::kCleanBins], fullRe[dtmf::kCleanBins], fullIm[dtmf::kCleanBins];
                // Both cancellers get the same window; only the last argument differs, false
                // leaving the cheap look on and true forcing the fit.
                const bool fast = fastCanceller.Remove(r, i, newest, fastRe, fastIm, false);
                const bool full = fullCanceller.Remove(r, i, newest, fullRe, fullIm, true);
                ASSERT_EQ(fast, full) << "block " << newest;
                // The output arrays are compared only when a dial tone was found, and by their
                // bits, so even a difference in the last place or in the sign of a zero fails.
                if (full) {
                    ++found;
                    ASSERT_EQ(std::memcmp(fastRe, fullRe, sizeof fastRe), 0);
                    ASSERT_EQ(std::memcmp(fastIm, fullIm, sizeof fastIm), 0);
                    // The cleaned bins replace the newest block's in the history, so the following
                    // windows contain them, as do both cancellers' next inputs. Only the first
                    // kCleanBins are overwritten; the remaining bins stay as measured.
                    std::memcpy(re.back().data(), fullRe, sizeof fullRe);
                    std::memcpy(im.back().data(), fullIm, sizeof fullIm);
                }
            }
        }
        // Both cancellers were initialised with this window, so it is released only after their
        // last call.
        window.Free();
    }
    // Both sides of the verdict must be exercised for the comparison to
    // mean anything.
    EXPECT_GT(found, 2000);
}

void Collect(void* context, const dtmf::sToneEvent& event)
{
    // The context is the vector whose address was given to the receiver's Init; the event is
    // copied into it.
    static_cast<std::vector<dtmf::sToneEvent>*>(context)->push_back(event);
}

std::vector<dtmf::sToneEvent> Receive(const std::vector<int16_t>& words, int32_t rate, bool every)
{
    const ::cDTMFparameters p = Record(rate);
    // Declared before the receiver, which is handed its address, so that it outlives it.
    std::vector<dtmf::sToneEvent> events;
    dtmf::cTelephoneReceiver receiver;
    EXPECT_EQ(receiver.Init(&p, 0, dtmf::eTelephoneInput::kMono, &Collect, &events), 1);
    // Set before the first samples, so the whole stream is analysed in one mode.
    receiver.AnalyseEveryCheck(every);
    // Chunks of 160 samples, the last one shorter if the words run out.
    for (std::size_t at = 0; at < words.size(); at += 160)
        EXPECT_EQ(receiver.Process(words.data() + at, static_cast<int32_t>(std::min<std::size_t>(160, words.size() - at))), 1);
    receiver.Free();
    return events;
}

TEST_F(SkippedWorkTest, ReceiverSkipsChangeNoEvent)
{
    std::size_t total = 0;
    for (const int32_t rate : {8000, 44100}) {
        for (const eMaterial kind : {eMaterial::kDialToneWithKeys, eMaterial::kSpeech, eMaterial::kMusic,
                                     eMaterial::kSilence}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, material " << static_cast<int>(kind));
            // These seeds differ from the canceller test's (33 against 9 for speech), so the
            // receiver is tried on other samples.
            const std::vector<int16_t> words = Material(kind, rate, rate > 16000 ? 10.0 : 40.0, 31u + static_cast<unsigned>(kind));
            const std::vector<dtmf::sToneEvent> fast = Receive(words, rate, false), full = Receive(words, rate, true);
            // Must stop the test on a mismatch, since the loop below indexes both lists by the
            // length of one.
            ASSERT_EQ(fast.size(), full.size());
            for (std::size_t i = 0; i < fast.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(fast[i].symbol, full[i].symbol);
                EXPECT_EQ(fast[i].startFrame, full[i].startFrame);
                EXPECT_EQ(fast[i].endFrame, full[i].endFrame);
                // Levels and confidence must agree bit for bit, not just closely. Comparing field
                // by field keeps any padding in the struct out of it.
                EXPECT_EQ(std::memcmp(&fast[i].lowLevelDb, &full[i].lowLevelDb, sizeof(float)), 0);
                EXPECT_EQ(std::memcmp(&fast[i].highLevelDb, &full[i].highLevelDb, sizeof(float)), 0);
                EXPECT_EQ(std::memcmp(&fast[i].confidenceDb, &full[i].confidenceDb, sizeof(float)), 0);
            }
            total += fast.size();
        }
    }
    // Two empty lists would also compare equal, so a minimum number of events is required over all
    // materials and rates.
    EXPECT_GT(total, 20u);
}

}  // namespace
