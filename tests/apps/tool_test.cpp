// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// apps/dtmf as a user runs it: generate, detect, pipelines, channels, progress, errors, exit codes.
// Tests of the dtmf tool, run as a user runs it: render and decode files,
// decode a telephone-like keypad recording, pipelines, channel choice, the
// progress bar, and the one-line errors and exit codes of bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "keypad_recording.h"
#include "tool_runner.h"

namespace dtmf_tool_test {
namespace {

const std::string kAllSymbols = "0123456789ABCD*#";

// Key presses of 100 ms to 2 s with pauses of 50 ms to 1 s, every key.
const std::vector<KeyPress> kPresses = {
    {'1', 100, 50},  {'2', 2000, 1000}, {'3', 150, 60},  {'4', 700, 50},   {'5', 300, 400}, {'6', 1200, 80},
    {'7', 100, 100}, {'8', 500, 1000},  {'9', 250, 50},  {'0', 1000, 200}, {'*', 120, 50},  {'#', 1800, 300},
    {'A', 400, 70},  {'B', 100, 50},    {'C', 160, 500}, {'D', 110, 50},   {'5', 100, 50},  {'5', 100, 50},
};

// Coder-like timing (45 ms tones and pauses), clean, for the default preset.
std::vector<KeyPress> ShortPresses(const std::string& keys)
{
    std::vector<KeyPress> presses;
    for (const char key : keys) presses.push_back({key, 45, 45});
    return presses;
}

RecordingShape CleanShape(int rate)
{
    RecordingShape shape;
    shape.rate = rate;
    shape.leadMs = 50;
    shape.offset = 0.0;
    shape.levelSpreadDb = 0.0;
    shape.noiseDb = -120.0;
    return shape;
}

// The last line of detect's text output: for one file, its summary
// "FILE: SYMBOLS" after the lines of its symbols.
std::string Summary(const std::string& text)
{
    const std::size_t end = text.empty() || text.back() != '\n' ? text.size() : text.size() - 1;
    const std::size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
}

class ToolTest : public ::testing::Test {
protected:
    RunResult Run(const std::string& arguments) { return RunTool(m_Dir.Path(), arguments); }
    std::string File(const std::string& name) const { return m_Dir.File(name); }

    cScratchDirectory m_Dir;
};

struct RoundTrip {
    int rate;
    int bits;
    const char* file;
};

class RoundTripTest : public ToolTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(RoundTripTest, DetectPrintsWhatGenerateRendered)
{
    const RoundTrip& c = GetParam();
    const std::string args = "generate '" + kAllSymbols + "' -r " + std::to_string(c.rate) + " -b " +
                             std::to_string(c.bits) + " -o " + c.file;
    const RunResult generated = Run(args);
    ASSERT_EQ(generated.status, 0) << generated.err;
    EXPECT_EQ(generated.out + generated.err, "");
    const RunResult detected = Run(std::string("detect ") + c.file);
    ASSERT_EQ(detected.status, 0) << detected.err;
    EXPECT_EQ(Summary(detected.out), std::string(c.file) + ": " + kAllSymbols);
    EXPECT_EQ(detected.err, "");
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTripTest,
                         ::testing::Values(RoundTrip{44100, 16, "t.wav"}, RoundTrip{48000, 24, "t.wav"},
                                           RoundTrip{48000, 16, "t.flac"}, RoundTrip{44100, 24, "t.aiff"}));

TEST_F(ToolTest, SymbolsAreCaseInsensitiveAndCommasArePauses)
{
    ASSERT_EQ(Run("generate 'abcd,,1*#' --silence 200 -o t.wav").status, 0);
    EXPECT_EQ(Summary(Run("detect t.wav").out), "t.wav: ABCD1*#");
}

TEST_F(ToolTest, JsonGivesEachTonesStartDurationAndLevels)
{
    // The coder's own timing, 40 ms tones every 80 ms: both receivers place
    // and measure them alike, and accept each once its trailing pause has
    // lasted long enough.
    ASSERT_EQ(Run("generate '" + kAllSymbols + "' --tone 40 --pause 40 -o t.wav").status, 0);
    for (const char* receiver : {"telephone", "standard"}) {
        SCOPED_TRACE(receiver);
        const RunResult detected = Run(std::string("detect --json --receiver ") + receiver + " t.wav");
        ASSERT_EQ(detected.status, 0) << detected.err;
        const nlohmann::json report = nlohmann::json::parse(detected.out);
        EXPECT_EQ(report["receiver"], receiver);
        EXPECT_EQ(report["library_version"], DTMF_PROJECT_VERSION ".0");
        EXPECT_TRUE(report["settings"].contains("min_tone_ms"));
        ASSERT_EQ(report["files"].size(), 1u);
        const nlohmann::json& file = report["files"][0];
        EXPECT_EQ(file["file"], "t.wav");
        EXPECT_EQ(file["sample_rate"], 44100);
        EXPECT_EQ(file["decoded_rate"], 44100);
        EXPECT_EQ(file["channels"], 1);
        EXPECT_EQ(file["channel_policy"], "mono");
        EXPECT_EQ(file["symbols"], kAllSymbols);
        EXPECT_DOUBLE_EQ(file["duration"].get<double>(), 1.28);
        ASSERT_EQ(file["detections"].size(), kAllSymbols.size());
        for (std::size_t k = 0; k < kAllSymbols.size(); ++k) {
            const nlohmann::json& d = file["detections"][k];
            EXPECT_EQ(d["symbol"], std::string(1, kAllSymbols[k]));
            EXPECT_NEAR(d["start"].get<double>(), 0.080 * static_cast<double>(k), 0.005) << k;
            EXPECT_NEAR(d["duration"].get<double>(), 0.032, 0.005) << k;
            EXPECT_GE(d["accepted"].get<double>(), d["end"].get<double>()) << k;
            EXPECT_LE(d["accepted"].get<double>(), d["end"].get<double>() + 0.060) << k;
            // Each tone peaks at half the -12 dB sum; the standard
            // receiver's band filters lose up to 3 dB at their edges.
            EXPECT_NEAR(d["low_level_db"].get<double>(), -18.0, 3.0) << k;
            EXPECT_NEAR(d["high_level_db"].get<double>(), -18.0, 3.0) << k;
            EXPECT_EQ(d["channel"], "mono") << k;
            EXPECT_GE(d["confidence_db"].get<double>(), 0.0) << k;
        }
    }
}

TEST_F(ToolTest, KeypadPresetDecodesATelephoneRecordingAt8kHz)
{
    RecordingShape shape;  // 8000 Hz, tones 1 % off, +-2 dB, noise at -50 dB
    shape.seed = 2;
    ASSERT_TRUE(WritePcm16(File("keys.wav"), KeypadSignal(kPresses, shape), shape.rate, 1));

    // The telephone receiver by default, at the file's rate; the standard
    // receiver with the keypad preset, resampled to 48000 Hz. Times are
    // those of the file either way.
    const std::vector<double> ends = PressEnds(kPresses, shape);
    for (const char* arguments : {"", "--preset keypad "}) {
        SCOPED_TRACE(arguments);
        const RunResult r = Run(std::string("detect --json ") + arguments + "keys.wav");
        ASSERT_EQ(r.status, 0) << r.err;
        const nlohmann::json file = nlohmann::json::parse(r.out)["files"][0];
        EXPECT_EQ(file["sample_rate"], 8000);
        EXPECT_EQ(file["decoded_rate"], *arguments == '\0' ? 8000 : 48000);
        EXPECT_EQ(file["symbols"], Keys(kPresses));
        ASSERT_EQ(file["detections"].size(), ends.size());
        for (std::size_t k = 0; k < ends.size(); ++k) {
            const nlohmann::json& d = file["detections"][k];
            EXPECT_NEAR(d["start"].get<double>() + 0.001 * kPresses[k].toneMs, ends[k], 0.012) << k;
            EXPECT_NEAR(d["end"].get<double>(), ends[k], 0.012) << k;
            EXPECT_GE(d["accepted"].get<double>(), ends[k]) << k;
            EXPECT_LE(d["accepted"].get<double>(), ends[k] + 0.060) << k;
        }
    }
    // The standard receiver's defaults take tones of at most 50 ms: the
    // presses are lost.
    EXPECT_EQ(Summary(Run("detect --preset default keys.wav").out), "keys.wav: (no symbols)");
}

TEST_F(ToolTest, KeypadPresetCopesWithLevelTwistAndNoise)
{
    struct Case {
        double levelDb, twistDb, offset, noiseDb;
        unsigned seed;
    };
    const Case cases[] = {{-10, 4, 0.015, -55, 3}, {-25, -4, 0.015, -48, 5}, {-30, 6, 0.02, -60, 6}};
    for (const Case& c : cases) {
        RecordingShape shape;
        shape.levelDb = c.levelDb;
        shape.twistDb = c.twistDb;
        shape.offset = c.offset;
        shape.noiseDb = c.noiseDb;
        shape.seed = c.seed;
        ASSERT_TRUE(WritePcm16(File("keys.wav"), KeypadSignal(kPresses, shape), shape.rate, 1));
        EXPECT_EQ(Summary(Run("detect --preset keypad keys.wav").out), "keys.wav: " + Keys(kPresses))
            << "level " << c.levelDb << " twist " << c.twistDb << " noise " << c.noiseDb;
    }
}

TEST_F(ToolTest, RawPcmPipesFromGenerateIntoDetect)
{
    const RunResult pcm16 = RunShell(m_Dir.Path(), Tool() + " generate 1A5# -o - | " + Tool() +
                                                       " detect -t raw -r 44100 -c 1 -b 16 -");
    EXPECT_EQ(pcm16.status, 0) << pcm16.err;
    EXPECT_EQ(Summary(pcm16.out), "(standard input): 1A5#");
    const RunResult pcm24 = RunShell(m_Dir.Path(), Tool() + " generate 1A5# -r 48000 -b 24 -o - | " + Tool() +
                                                       " detect -t raw -r 48000 -c 1 -b 24 -");
    EXPECT_EQ(pcm24.status, 0) << pcm24.err;
    EXPECT_EQ(Summary(pcm24.out), "(standard input): 1A5#");
    // Writes that split samples: a read may end inside one, which the next
    // completes.
    const RunResult split = RunShell(m_Dir.Path(), Tool() + " generate 1A5# -r 48000 -b 24 -o - | dd bs=5 2>/dev/null | " +
                                                       Tool() + " detect -t raw -r 48000 -c 1 -b 24 -");
    EXPECT_EQ(split.status, 0) << split.err;
    EXPECT_EQ(Summary(split.out), "(standard input): 1A5#");
    // A last sample cut short is left out, with a warning.
    const RunResult cut = RunShell(m_Dir.Path(), "{ " + Tool() + " generate 1A5# -o -; printf x; } | " + Tool() +
                                                     " detect --json -t raw -r 44100 -c 1 -b 16 -");
    EXPECT_EQ(cut.status, 0);
    EXPECT_EQ(cut.err, "dtmf: (standard input): warning: the last 1 byte makes no whole frame and was left out\n");
    EXPECT_EQ(nlohmann::json::parse(cut.out)["files"][0]["symbols"], "1A5#");
    // 16-bit samples are two bytes each: 1A5# at the tool's 70/70 ms is
    // 4 x 6174 samples.
    EXPECT_EQ(RunShell(m_Dir.Path(), Tool() + " generate 1A5# -o - | wc -c").out, "49392\n");
}

// Each detection's symbol and channel, "5:right 7:left".
std::string SymbolsAndChannels(const nlohmann::json& detections)
{
    std::string text;
    for (const nlohmann::json& d : detections) {
        if (!text.empty()) text += " ";
        text += d["symbol"].get<std::string>() + ":" + d["channel"].get<std::string>();
    }
    return text;
}

// Stereo files, interleaved from a left and a right signal of one length.
std::vector<double> Stereo(const std::vector<double>& left, const std::vector<double>& right)
{
    std::vector<double> frames;
    for (std::size_t i = 0; i < left.size(); ++i) frames.insert(frames.end(), {left[i], right[i]});
    return frames;
}

// Loud speech-like sound: a voice of wandering pitch with its harmonics,
// syllables of 150 ms, none of it at a keypad's frequencies for long.
std::vector<double> Talk(std::size_t samples, int rate, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> pitch(110.0, 220.0);
    std::vector<double> out(samples);
    double phase = 0.0;
    double f0 = pitch(random);
    for (std::size_t i = 0; i < samples; ++i) {
        if (i % static_cast<std::size_t>(rate * 0.15) == 0) f0 = pitch(random);
        phase += 2.0 * M_PI * f0 / rate;
        const double syllable = std::sin(M_PI * static_cast<double>(i % static_cast<std::size_t>(rate * 0.15)) /
                                         (rate * 0.15));
        double v = 0.0;
        for (int h = 1; h <= 12; ++h) v += std::sin(h * phase) / h;
        out[i] = 0.35 * syllable * v;
    }
    return out;
}

TEST_F(ToolTest, StereoIsDecodedPerChannelWithEachSymbolsChannel)
{
    const int rate = 8000;
    RecordingShape shape = CleanShape(rate);
    shape.levelDb = -20;
    std::vector<KeyPress> slow;
    for (const char key : std::string("13579*0#")) slow.push_back({key, 90, 120});
    const std::vector<double> keys = KeypadSignal(slow, shape);
    ASSERT_TRUE(WritePcm16(File("call.wav"), Stereo(Talk(keys.size(), rate, 3), keys), rate, 2));
    // Dual mono whose channels differ by a fraction of a dB.
    for (const double db : {0.1, 0.3, 0.45}) {
        std::vector<double> quieter(keys);
        for (double& v : quieter) v *= std::pow(10.0, -db / 20.0);
        ASSERT_TRUE(WritePcm16(File("dual" + std::to_string(db) + ".wav"), Stereo(keys, quieter), rate, 2));
    }
    // Different keys in each channel, at different times.
    const std::vector<double> left = KeypadSignal({{'2', 90, 400}, {'4', 90, 400}}, shape);
    RecordingShape later = shape;
    later.leadMs += 250;
    std::vector<double> right = KeypadSignal({{'6', 90, 400}}, later);
    right.resize(left.size(), 0.0);
    ASSERT_TRUE(WritePcm16(File("apart.wav"), Stereo(left, right), rate, 2));

    const auto detect = [&](const std::string& arguments) {
        const RunResult r = Run("detect --json " + arguments);
        EXPECT_EQ(r.status, 0) << r.err;
        return nlohmann::json::parse(r.out)["files"][0];
    };
    // Speech loud on the left, keys on the right: every key, heard right.
    const nlohmann::json call = detect("call.wav");
    EXPECT_EQ(call["channel_policy"], "per-channel");
    EXPECT_EQ(call["symbols"], "13579*0#");
    EXPECT_EQ(SymbolsAndChannels(call["detections"]), "1:right 3:right 5:right 7:right 9:right *:right 0:right #:right");
    // The same keys in both channels, slightly apart: once each, heard in both.
    for (const double db : {0.1, 0.3, 0.45}) {
        const nlohmann::json dual = detect("dual" + std::to_string(db) + ".wav");
        EXPECT_EQ(dual["symbols"], "13579*0#") << db << " dB";
        for (const nlohmann::json& d : dual["detections"]) EXPECT_EQ(d["channel"], "both") << db << " dB";
    }
    EXPECT_EQ(SymbolsAndChannels(detect("apart.wav")["detections"]), "2:left 6:right 4:left");
    // The other policies: left or right alone, and the difference, in which
    // the near-identical channels all but cancel.
    EXPECT_EQ(SymbolsAndChannels(detect("--channel left apart.wav")["detections"]), "2:left 4:left");
    EXPECT_EQ(SymbolsAndChannels(detect("--channel right apart.wav")["detections"]), "6:right");
    const nlohmann::json difference = detect("--channel difference dual" + std::to_string(0.1) + ".wav");
    EXPECT_EQ(difference["channel_policy"], "difference");
    EXPECT_EQ(difference["symbols"], "");
    // The text output says each symbol's channel too.
    const std::string text = Run("detect apart.wav").out;
    EXPECT_NE(text.find("apart.wav  6  start "), std::string::npos) << text;
    EXPECT_NE(text.find(" dB  right\n"), std::string::npos) << text;
}

TEST_F(ToolTest, ChannelPolicyOfEachReceiver)
{
    // Without the per-channel decoding: the standard receiver hears the
    // difference of stereo input, and one channel alone is fed as mono.
    const RecordingShape shape = CleanShape(44100);
    const std::vector<double> tones = KeypadSignal(ShortPresses("147"), shape);
    const std::vector<double> silence(tones.size(), 0.0);
    ASSERT_TRUE(WritePcm16(File("right.wav"), Stereo(silence, tones), shape.rate, 2));
    ASSERT_TRUE(WritePcm16(File("mono.wav"), tones, shape.rate, 1));
    const auto file = [&](const std::string& arguments) {
        const RunResult r = Run("detect --json " + arguments);
        EXPECT_EQ(r.status, 0) << r.err;
        return nlohmann::json::parse(r.out)["files"][0];
    };
    const nlohmann::json standard = file("--preset default right.wav");
    EXPECT_EQ(standard["channel_policy"], "difference");
    EXPECT_EQ(SymbolsAndChannels(standard["detections"]), "1:difference 4:difference 7:difference");
    EXPECT_EQ(SymbolsAndChannels(file("--preset default --channel right right.wav")["detections"]),
              "1:right 4:right 7:right");
    EXPECT_EQ(file("--preset default --channel left right.wav")["symbols"], "");
    EXPECT_EQ(SymbolsAndChannels(file("--channel difference right.wav")["detections"]),
              "1:difference 4:difference 7:difference");
    const nlohmann::json mono = file("mono.wav");
    EXPECT_EQ(mono["channel_policy"], "mono");
    EXPECT_EQ(SymbolsAndChannels(mono["detections"]), "1:mono 4:mono 7:mono");
    EXPECT_EQ(file("--channel left mono.wav")["channel_policy"], "mono");
}

// Detections without the fields that depend on how the input was fed:
// where it was heard and when the decoder had it.
nlohmann::json WithoutChannelAndAcceptance(nlohmann::json detections)
{
    for (nlohmann::json& d : detections) {
        d.erase("channel");
        d.erase("accepted");
    }
    return detections;
}

TEST_F(ToolTest, ASilentChannel1GivesTheSameReportWhicheverWayItIsFed)
{
    // The mono file and --channel left/right go to the decoder as mono
    // input; the stereo file with a silent right channel goes as pairs (the
    // standard receiver's difference). The symbols and their times must
    // agree, with and without dither, at a native rate and at one that is
    // resampled.
    for (const int rate : {44100, 8000}) {
        RecordingShape shape;
        shape.rate = rate;
        const std::vector<double> mono = KeypadSignal(kPresses, shape);
        const std::vector<double> silence(mono.size(), 0.0);
        ASSERT_TRUE(WritePcm16(File("mono.wav"), mono, rate, 1));
        ASSERT_TRUE(WritePcm16(File("left.wav"), Stereo(mono, silence), rate, 2));
        ASSERT_TRUE(WritePcm16(File("right.wav"), Stereo(silence, mono), rate, 2));
        for (const std::string dither : {"", " --dither --noise-level -70"}) {
            SCOPED_TRACE(std::to_string(rate) + " Hz" + dither);
            const auto symbols = [&](const std::string& arguments) {
                const RunResult r = Run("detect --json --preset keypad" + dither + " " + arguments);
                EXPECT_EQ(r.status, 0) << r.err;
                return WithoutChannelAndAcceptance(nlohmann::json::parse(r.out)["files"][0]["detections"]);
            };
            const nlohmann::json pairs = symbols("left.wav");
            EXPECT_GE(pairs.size(), 10u);
            EXPECT_EQ(symbols("mono.wav"), pairs);
            EXPECT_EQ(symbols("--channel left left.wav"), pairs);
            EXPECT_EQ(symbols("--channel right right.wav"), pairs);
        }
    }
}

TEST_F(ToolTest, APipeGivesWhatTheFileGives)
{
    // A file is read in blocks (16-bit words as they are); a pipe is decoded
    // as it arrives, in short reads. The detections must be the same: mono,
    // and stereo as its difference, at a rate decoded as it is and at one
    // that is resampled.
    for (const int rate : {8000, 44100, 12000}) {
        SCOPED_TRACE(std::to_string(rate) + " Hz");
        RecordingShape shape;
        shape.rate = rate;
        const std::vector<double> presses = KeypadSignal(kPresses, shape);
        std::mt19937 random(7);
        std::uniform_real_distribution<double> noise(-0.003, 0.003);
        std::vector<double> other(presses.size());
        for (double& v : other) v = noise(random);
        ASSERT_TRUE(WritePcm16(File("mono.wav"), presses, rate, 1));
        ASSERT_TRUE(WritePcm16(File("stereo.wav"), Stereo(presses, other), rate, 2));
        for (const std::string name : {"mono.wav", "stereo.wav"}) {
            SCOPED_TRACE(name);
            const std::string options = "detect --json --channel " + std::string(name[0] == 'm' ? "auto" : "difference");
            const RunResult file = Run(options + " " + name);
            const RunResult pipe = RunShell(m_Dir.Path(), "cat " + name + " | " + Tool() + " " + options + " -");
            ASSERT_EQ(file.status, 0) << file.err;
            ASSERT_EQ(pipe.status, 0) << pipe.err;
            const nlohmann::json fromFile = nlohmann::json::parse(file.out)["files"][0]["detections"];
            const nlohmann::json fromPipe = nlohmann::json::parse(pipe.out)["files"][0]["detections"];
            EXPECT_GE(fromFile.size(), 10u);
            EXPECT_EQ(WithoutChannelAndAcceptance(fromFile), WithoutChannelAndAcceptance(fromPipe));
        }
    }
}

struct TelephoneFormat {
    const char* generate;  // arguments of generate
    const char* detect;    // arguments of detect
    const char* file;      // written by generate
    int bytes;             // its size, 0 when it has a header
};

void PrintTo(const TelephoneFormat& c, std::ostream* os)
{
    *os << c.generate;
}

class TelephoneFormatTest : public ToolTest, public ::testing::WithParamInterface<TelephoneFormat> {};

TEST_P(TelephoneFormatTest, RoundTripAt8kHz)
{
    // 16 symbols of 70 ms tone and 70 ms pause at 8000 Hz: 17920 samples.
    const TelephoneFormat& c = GetParam();
    const RunResult generated = Run("generate '" + kAllSymbols + "' " + c.generate);
    ASSERT_EQ(generated.status, 0) << generated.err;
    EXPECT_EQ(generated.out + generated.err, "");
    if (c.bytes > 0) {
        EXPECT_EQ(ReadFile(File(c.file)).size(), static_cast<std::size_t>(c.bytes));
    }
    const RunResult detected = Run(std::string("detect --json ") + c.detect);
    ASSERT_EQ(detected.status, 0) << detected.err;
    const nlohmann::json file = nlohmann::json::parse(detected.out)["files"][0];
    EXPECT_EQ(file["symbols"], kAllSymbols);
    EXPECT_EQ(file["sample_rate"], 8000);
    EXPECT_EQ(file["decoded_rate"], 8000);
    EXPECT_DOUBLE_EQ(file["duration"].get<double>(), 2.24);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, TelephoneFormatTest,
    ::testing::Values(TelephoneFormat{"-r 8000 -o t.ulaw", "t.ulaw", "t.ulaw", 17920},
                      TelephoneFormat{"-o t.ul", "t.ul", "t.ul", 17920},
                      TelephoneFormat{"-o t.alaw", "t.alaw", "t.alaw", 17920},
                      TelephoneFormat{"-o t.al", "t.al", "t.al", 17920},
                      TelephoneFormat{"-o t.sln", "t.sln", "t.sln", 2 * 17920},
                      TelephoneFormat{"-r 8000 -o t.wav", "t.wav", "t.wav", 0},
                      TelephoneFormat{"-r 8000 -e ulaw -o t.wav", "t.wav", "t.wav", 0},
                      TelephoneFormat{"-r 8000 -e alaw -o t.au", "t.au", "t.au", 0},
                      TelephoneFormat{"-r 8000 -e ulaw -o t.raw", "-t raw -r 8000 -c 1 -e ulaw t.raw", "t.raw", 17920},
                      TelephoneFormat{"-r 8000 -e alaw -o - > t.pcm", "-t raw -r 8000 -c 1 -e alaw - < t.pcm",
                                      "t.pcm", 17920}));

TEST_F(ToolTest, GenerateRendersAtEveryRateTheTelephoneReceiverDecodes)
{
    for (const int rate : {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000, 88200, 96000}) {
        SCOPED_TRACE(rate);
        ASSERT_EQ(Run("generate 159D -r " + std::to_string(rate) + " -o t.flac").status, 0);
        const RunResult r = Run("detect --json t.flac");
        ASSERT_EQ(r.status, 0) << r.err;
        const nlohmann::json file = nlohmann::json::parse(r.out)["files"][0];
        EXPECT_EQ(file["symbols"], "159D");
        EXPECT_EQ(file["decoded_rate"], rate);
        EXPECT_DOUBLE_EQ(file["duration"].get<double>(), 0.56);
        // The standard receiver's keypad preset takes the same tones.
        EXPECT_EQ(Summary(Run("detect --preset keypad t.flac").out), "t.flac: 159D");
    }
}

TEST_F(ToolTest, AKeyHeldForSecondsIsOneSymbolWithItsDuration)
{
    RecordingShape shape = CleanShape(8000);
    shape.levelDb = -15;
    ASSERT_TRUE(WritePcm16(File("held.wav"), KeypadSignal({{'5', 6000, 300}, {'8', 100, 300}}, shape), 8000, 1));
    for (const char* options : {"", "--max-tone 0 "}) {
        SCOPED_TRACE(options);
        const RunResult r = Run(std::string("detect --json ") + options + "held.wav");
        ASSERT_EQ(r.status, 0) << r.err;
        const nlohmann::json file = nlohmann::json::parse(r.out)["files"][0];
        EXPECT_EQ(file["symbols"], "58");
        EXPECT_NEAR(file["detections"][0]["duration"].get<double>(), 6.0, 0.02);
    }
    // A limit drops it; the short key stays.
    EXPECT_EQ(Summary(Run("detect --max-tone 5000 held.wav").out), "held.wav: 8");
}

TEST_F(ToolTest, MinConfidenceDropsTheLessCertainSymbols)
{
    // Two keys, a faint one and a loud one (in that order: the standard
    // receiver holds a loud key's peak for seconds after it).
    RecordingShape loud = CleanShape(8000);
    loud.levelDb = -10;
    RecordingShape weak = CleanShape(8000);
    weak.levelDb = -30;
    std::vector<double> signal = KeypadSignal({{'2', 100, 200}}, weak);
    const std::vector<double> second = KeypadSignal({{'1', 100, 200}}, loud);
    signal.insert(signal.end(), second.begin(), second.end());
    ASSERT_TRUE(WritePcm16(File("two.wav"), signal, 8000, 1));
    for (const std::string receiver : {"--preset keypad", "--receiver telephone"}) {
        SCOPED_TRACE(receiver);
        const RunResult all = Run("detect --json " + receiver + " two.wav");
        ASSERT_EQ(all.status, 0) << all.err;
        const nlohmann::json detections = nlohmann::json::parse(all.out)["files"][0]["detections"];
        ASSERT_EQ(SymbolsAndChannels(detections), "2:mono 1:mono");
        const double faint = detections[0]["confidence_db"].get<double>();
        const double strong = detections[1]["confidence_db"].get<double>();
        EXPECT_GE(faint, 0.0);
        EXPECT_EQ(Summary(Run("detect --min-confidence 0 " + receiver + " two.wav").out), "two.wav: 21");
        EXPECT_EQ(Summary(Run("detect --min-confidence 100 " + receiver + " two.wav").out), "two.wav: (no symbols)");
        // The standard receiver's confidence is the weaker tone's level over
        // the weakest it takes: 20 dB apart here.
        if (receiver[2] == 'p') {
            EXPECT_GT(strong, faint + 10.0);
        }
        if (strong > faint + 1.0) {
            const std::string between = std::to_string((strong + faint) / 2.0);
            EXPECT_EQ(Summary(Run("detect --min-confidence " + between + " " + receiver + " two.wav").out),
                      "two.wav: 1");
        }
    }
}

TEST_F(ToolTest, ProgressBarOnlyForLongFilesOnATerminal)
{
    ASSERT_EQ(Run("generate '" + std::string(80, '5') + "' --pause 100 -o long.wav").status, 0);  // 11.2 s
    ASSERT_EQ(Run("generate 555 -o short.wav").status, 0);
    EXPECT_EQ(Run("detect long.wav").err, "");
    const std::string terminal = RunToolOnTerminal(m_Dir.Path(), "detect long.wav");
    EXPECT_NE(terminal.find("100%"), std::string::npos) << terminal;
    EXPECT_EQ(RunToolOnTerminal(m_Dir.Path(), "detect short.wav"), "");
}

TEST_F(ToolTest, HelpShowsEveryOptionWithDefaultsAndBothPresets)
{
    const RunResult generate = Run("generate --help");
    EXPECT_EQ(generate.status, 0);
    for (const char* text : {"--rate", "=44100", "--bits", "=16", "--tone", "=70", "--pause", "--silence", "--level",
                             "=-12", "--encoding", "ulaw", "alaw"}) {
        EXPECT_NE(generate.out.find(text), std::string::npos) << text;
    }
    const RunResult detect = Run("detect --help");
    EXPECT_EQ(detect.status, 0);
    for (const char* text : {"--preset", "--min-tone", "--max-tone", "--min-pause", "--max-pause", "--min-burst-level",
                             "--min-tone-level", "--max-twist", "--silence-level", "--max-freq-deviation",
                             "--good-freq-deviation", "--valid-block-ratio", "--majority-ratio", "--noise-level",
                             "--dither", "--channel", "--json", "--jsonl", "--min-confidence", "--encoding",
                             "per-channel", "difference", "--receiver", "--jobs", "telephone", "standard",
                             "default", "keypad", "recordings"}) {
        EXPECT_NE(detect.out.find(text), std::string::npos) << text;
    }
    // The version, before a command or after it.
    for (const char* arguments : {"--version", "detect --version", "generate --version"}) {
        const RunResult version = Run(arguments);
        EXPECT_EQ(version.status, 0) << arguments;
        EXPECT_EQ(version.out, "dtmf " DTMF_PROJECT_VERSION ", library " DTMF_PROJECT_VERSION ".0\n") << arguments;
    }
    // The settings table: each setting's value for the telephone receiver,
    // then under default and keypad.
    EXPECT_NE(detect.out.find("--max-tone                     0        50      5000"), std::string::npos) << detect.out;
}

TEST_F(ToolTest, AToneThatLastsToTheEndOfTheFileIsFound)
{
    // The file stops while the key is still pressed, and the shortest pause
    // is 0 ms: the silence detect feeds after the end must carry the tone
    // through the standard receiver's filters and block votes on its own.
    // A 48 ms tone at 48000 Hz needs more than 60 ms of it.
    RecordingShape shape = CleanShape(48000);
    shape.leadMs = 200;
    shape.levelDb = -12;
    ASSERT_TRUE(WritePcm16(File("end.wav"), KeypadSignal({{'D', 48, 0}}, shape), shape.rate, 1));
    EXPECT_EQ(Summary(Run("detect --receiver standard --min-pause 0 end.wav").out), "end.wav: D");
    EXPECT_EQ(Summary(Run("detect end.wav").out), "end.wav: D");
}

TEST_F(ToolTest, OptionsOverrideThePreset)
{
    // 100 ms tones are too long for the default preset unless --max-tone
    // allows them; the telephone receiver takes them as they are, and not
    // when --max-tone says no.
    ASSERT_EQ(Run("generate 123 --tone 100 -o t.wav").status, 0);
    EXPECT_EQ(Summary(Run("detect t.wav").out), "t.wav: 123");
    EXPECT_EQ(Summary(Run("detect --max-tone 40 t.wav").out), "t.wav: (no symbols)");
    EXPECT_EQ(Summary(Run("detect --preset default t.wav").out), "t.wav: (no symbols)");
    EXPECT_EQ(Summary(Run("detect --preset default --max-tone 120 t.wav").out), "t.wav: 123");
    EXPECT_EQ(Summary(Run("detect --preset keypad --max-tone 60 t.wav").out), "t.wav: (no symbols)");
}

struct BadInput {
    const char* arguments;
    int status;
    const char* message;  // part of the one line on standard error
};

void PrintTo(const BadInput& c, std::ostream* os)
{
    *os << c.arguments;
}

class BadInputTest : public ToolTest, public ::testing::WithParamInterface<BadInput> {
protected:
    void SetUp() override
    {
        ASSERT_EQ(Run("generate 123 -o mono.wav").status, 0);
        ASSERT_EQ(RunShell(m_Dir.Path(), "echo 'not audio' > text.wav && mkdir folder.wav").status, 0);
        ASSERT_TRUE(WritePcm16(File("three.wav"), std::vector<double>(3 * 800, 0.0), 8000, 3));
        // Headers that claim rates no recording has.
        ASSERT_TRUE(WritePcm16(File("one_hz.wav"), std::vector<double>(800, 0.0), 1, 1));
        ASSERT_TRUE(WritePcm16(File("fast.wav"), std::vector<double>(800, 0.0), 768000, 1));
        ASSERT_EQ(RunShell(m_Dir.Path(), Tool() + " generate 12 -o - > keys.raw").status, 0);
    }
};

TEST_P(BadInputTest, OneLineErrorAndNonZeroStatus)
{
    const BadInput& c = GetParam();
    const RunResult result = Run(c.arguments);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    ASSERT_FALSE(result.err.empty());
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    EXPECT_EQ(result.err.compare(0, 6, "dtmf: "), 0) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Errors, BadInputTest,
    ::testing::Values(
        BadInput{"detect missing.wav", 1, "missing.wav: no such file"},
        BadInput{"detect folder.wav", 1, "folder.wav: is a directory"},
        BadInput{"detect text.wav", 1, "text.wav: not an audio file"},
        BadInput{"detect three.wav", 1, "three.wav: unsupported channel count 3"},
        BadInput{"detect -t raw -r 8000 -c 1 -b 12 mono.wav", 1, "mono.wav: unsupported bit depth 12"},
        BadInput{"detect -t raw -r 8000 -c 4 -b 16 mono.wav", 1, "mono.wav: unsupported channel count 4"},
        BadInput{"detect --channel right mono.wav", 1, "mono.wav: --channel right needs two channels"},
        BadInput{"detect mono.wav missing.wav", 1, "missing.wav: no such file"},
        BadInput{"generate 12x4 -o out.wav", 1, "invalid symbol 'x' at position 3"},
        BadInput{"generate '' -o out.wav", 1, "no symbols"},
        BadInput{"generate 12 -o nowhere/out.wav", 1, "nowhere/out.wav: cannot create"},
        BadInput{"generate 12 -o out.xyz", 1, "out.xyz: unknown audio format"},
        BadInput{"generate 12 -o out.opus", 1, "out.opus: cannot write"},
        BadInput{"generate 12 -o - >/dev/full", 1, "standard output: cannot write"},
        BadInput{"generate 12 -r 12000 -o out.wav", 2, "--rate"},
        BadInput{"generate 12 -r 44100 -o out.sln", 2, "a .sln file is 8000 Hz; use .raw for 44100 Hz"},
        BadInput{"generate 12 -e alaw -o out.ulaw", 2, "a .ulaw file is ulaw; -e alaw does not fit it"},
        BadInput{"generate 12 -e ulaw -b 16 -o out.wav", 2, "-b applies to linear samples"},
        BadInput{"generate 12 -e ulaw -o out.flac", 1, "out.flac: this format cannot hold µ-law 44100 Hz mono audio"},
        BadInput{"generate -o out.wav", 2, "SYMBOLS are required"},
        BadInput{"generate 12 -o out.wav --bogus", 2, "unknown option --bogus (see dtmf generate --help)"},
        BadInput{"--bogus", 2, "unknown option --bogus (see dtmf --help)"},
        BadInput{"", 2, "a command is required: generate or detect (see dtmf --help)"},
        BadInput{"detect --bogus", 2, "unknown option --bogus (see dtmf detect --help)"},
        BadInput{"detect", 2, "FILE is required"},
        BadInput{"detect --json --jsonl mono.wav", 2, "--json and --jsonl exclude each other"},
        BadInput{"detect --preset keypad --channel per-channel mono.wav", 2, "--channel per-channel needs the telephone"},
        BadInput{"detect --preset keypad --max-tone 0 mono.wav", 2, "--max-tone 0 (no limit) is for the telephone"},
        BadInput{"detect --max-tone 10 mono.wav", 2, "--max-tone: value 10 is not 0 or 20..5000"},
        BadInput{"detect --min-confidence -1 mono.wav", 2, "--min-confidence"},
        BadInput{"detect --channel difference mono.wav", 1, "mono.wav: --channel difference needs two channels"},
        BadInput{"detect -e ulaw mono.wav", 2, "-r, -c, -b and -e describe raw input and need -t raw"},
        BadInput{"detect -t raw -r 8000 -c 1 mono.wav", 2, "-t raw needs -r RATE, -c CHANNELS and -b BITS (or -e ulaw|alaw)"},
        BadInput{"detect -t raw -r 8000 -c 1 -e ulaw -b 16 mono.wav", 1, "µ-law and A-law samples are 8 bits, not 16"},
        BadInput{"generate 12 -b 8 -o out.wav", 2, "--bits"},
        BadInput{"generate 12 --tone 0 -o out.wav", 2, "--tone"},
        BadInput{"generate 12 --level 3 -o out.wav", 2, "--level"},
        BadInput{"generate 12 --level nan -o out.wav", 2, "--level: value nan is not in -120..0"},
        BadInput{"generate 12", 2, "--output is required"},
        BadInput{"detect --min-tone 19 mono.wav", 2, "--min-tone"},
        BadInput{"detect --max-pause 5001 mono.wav", 2, "--max-pause"},
        BadInput{"detect --preset default --min-tone 60 mono.wav", 2,
                 "--min-tone (60 ms) is above --max-tone (50 ms)"},
        BadInput{"detect --receiver telephone --preset keypad mono.wav", 2, "--preset names settings of the standard"},
        BadInput{"detect --receiver fast mono.wav", 2, "--receiver"},
        BadInput{"detect -j 0 mono.wav", 2, "--jobs"},
        BadInput{"detect --max-freq-deviation 20 mono.wav", 1, "mono.wav: the decoder refused these settings"},
        BadInput{"detect one_hz.wav", 1, "one_hz.wav: sample rate 1 Hz is outside 4000..384000 Hz"},
        BadInput{"detect fast.wav", 1, "fast.wav: sample rate 768000 Hz is outside 4000..384000 Hz"},
        BadInput{"detect -t raw -r 2000 -c 1 -b 16 mono.wav", 2, "--rate"},
        BadInput{"detect keys.raw", 1, "keys.raw: not an audio file libsndfile reads (Format not recognised.); "
                                       "for headerless audio use -t raw -r RATE -c CHANNELS with -b BITS (signed "
                                       "PCM) or -e ulaw|alaw"},
        BadInput{"detect --valid-block-ratio 1.5 mono.wav", 2, "--valid-block-ratio"},
        BadInput{"detect --max-twist nan mono.wav", 2, "--max-twist"},
        BadInput{"detect --min-tone 40.5 mono.wav", 2, "--min-tone"},
        BadInput{"detect --preset loud mono.wav", 2, "--preset"},
        BadInput{"detect --channel middle mono.wav", 2, "--channel"},
        BadInput{"detect -r 8000 mono.wav", 2, "need -t raw"},
        BadInput{"frobnicate", 2, "unknown command 'frobnicate'"}));

TEST_F(ToolTest, FailedGenerationLeavesTheTargetAsItWas)
{
    ASSERT_EQ(RunShell(m_Dir.Path(), "echo old > out.wav && echo old > out.opus").status, 0);
    EXPECT_EQ(Run("generate 12x -o out.wav").status, 1);
    EXPECT_EQ(Run("generate 12 -o out.opus").status, 1);  // fails once the file is being written
    EXPECT_EQ(ReadFile(File("out.wav")), "old\n");
    EXPECT_EQ(ReadFile(File("out.opus")), "old\n");
    EXPECT_EQ(CountEntries(m_Dir.Path()), 2);  // no temporary file left behind
    EXPECT_EQ(Run("generate 12 -o nowhere.wav").status, 0);
    EXPECT_EQ(CountEntries(m_Dir.Path()), 3);
}

TEST_F(ToolTest, AGoodFileIsReportedThoughAnotherFails)
{
    ASSERT_EQ(Run("generate 42 -o a.wav").status, 0);
    const RunResult result = Run("detect missing.wav a.wav");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(Summary(result.out), "a.wav: 42");
}

}  // namespace
}  // namespace dtmf_tool_test
