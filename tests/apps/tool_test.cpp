// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// apps/dtmf as a user runs it: generate, detect, pipelines, channels, progress, errors, exit codes.
// Tests of the dtmf tool, run as a user runs it: render and decode files,
// decode a telephone-like keypad recording, pipelines, channel choice, the
// progress bar, and the one-line errors and exit codes of bad input.
#include <gtest/gtest.h>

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
    // The coder's 40 ms tones start every 80 ms and fade out from 30 ms on;
    // both receivers place and measure them alike, and accept each once its
    // trailing pause has lasted long enough.
    ASSERT_EQ(Run("generate '" + kAllSymbols + "' -o t.wav").status, 0);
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
        EXPECT_EQ(file["channel"], "left");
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
    // 16-bit samples are two bytes each: 1A5# at 40/40 ms is 4 x 3528.
    EXPECT_EQ(RunShell(m_Dir.Path(), Tool() + " generate 1A5# -o - | wc -c").out, "28224\n");
}

TEST_F(ToolTest, ChannelChoosesWhatTheDecoderHears)
{
    const RecordingShape shape = CleanShape(44100);
    const std::vector<double> tones = KeypadSignal(ShortPresses("147"), shape);
    std::vector<double> same;   // the tones in both channels
    std::vector<double> right;  // the tones in the right channel only
    for (const double s : tones) {
        same.insert(same.end(), {s, s});
        right.insert(right.end(), {0.0, s});
    }
    ASSERT_TRUE(WritePcm16(File("same.wav"), same, shape.rate, 2));
    ASSERT_TRUE(WritePcm16(File("right.wav"), right, shape.rate, 2));

    // Identical channels would cancel in left minus right: one is decoded.
    EXPECT_EQ(Summary(Run("detect same.wav").out), "same.wav: 147");
    const nlohmann::json identical = nlohmann::json::parse(Run("detect --json same.wav").out)["files"][0];
    EXPECT_EQ(identical["channel"], "left");
    EXPECT_EQ(identical["channel_reason"], "channels identical");
    EXPECT_EQ(Summary(Run("detect --channel left same.wav").out), "same.wav: 147");
    EXPECT_EQ(Summary(Run("detect --channel right right.wav").out), "right.wav: 147");
    EXPECT_EQ(Summary(Run("detect --channel left right.wav").out), "right.wav: (no symbols)");
    EXPECT_EQ(Summary(Run("detect right.wav").out), "right.wav: 147");
    const nlohmann::json silent = nlohmann::json::parse(Run("detect --json right.wav").out)["files"][0];
    EXPECT_EQ(silent["channel"], "right");
    EXPECT_EQ(silent["channel_reason"], "left channel silent");
    // On a pipe the channels are compared over the first second.
    const RunResult piped = RunShell(m_Dir.Path(), "cat same.wav | " + Tool() + " detect --json -");
    const nlohmann::json pipe = nlohmann::json::parse(piped.out)["files"][0];
    EXPECT_EQ(pipe["symbols"], "147");
    EXPECT_EQ(pipe["channel_reason"], "channels identical in the first second");
}

TEST_F(ToolTest, ASilentChannel1GivesTheSameReportWhicheverWayItIsFed)
{
    // The mono file and --channel left/right go to the decoder as mono
    // input; the stereo file with a silent right channel goes as pairs. The
    // symbols and their times must agree, with and without dither, at a
    // native rate and at one that is resampled.
    for (const int rate : {44100, 8000}) {
        RecordingShape shape;
        shape.rate = rate;
        const std::vector<double> mono = KeypadSignal(kPresses, shape);
        std::vector<double> left, right;
        for (const double s : mono) {
            left.insert(left.end(), {s, 0.0});
            right.insert(right.end(), {0.0, s});
        }
        ASSERT_TRUE(WritePcm16(File("mono.wav"), mono, rate, 1));
        ASSERT_TRUE(WritePcm16(File("left.wav"), left, rate, 2));
        ASSERT_TRUE(WritePcm16(File("right.wav"), right, rate, 2));
        for (const std::string dither : {"", " --dither --noise-level -70"}) {
            SCOPED_TRACE(std::to_string(rate) + " Hz" + dither);
            const auto symbols = [&](const std::string& arguments) {
                const RunResult r = Run("detect --json --preset keypad" + dither + " " + arguments);
                EXPECT_EQ(r.status, 0) << r.err;
                return nlohmann::json::parse(r.out)["files"][0]["detections"];
            };
            const nlohmann::json pairs = symbols("left.wav");
            EXPECT_GE(pairs.size(), 10u);
            EXPECT_EQ(symbols("mono.wav"), pairs);
            EXPECT_EQ(symbols("--channel left left.wav"), pairs);
            EXPECT_EQ(symbols("--channel right right.wav"), pairs);
        }
    }
}

TEST_F(ToolTest, SixteenBitFilesReadAsWordsGiveWhatTheirFloatSamplesGive)
{
    // A 16-bit file at a rate the receiver takes is read as the decoder's
    // words; a stereo pipe is read ahead as floats to compare its channels.
    // Both must give the same detections: left minus right over presses with
    // other noise on the right, and the right channel alone when the left
    // is silent.
    for (const int rate : {8000, 44100}) {
        SCOPED_TRACE(std::to_string(rate) + " Hz");
        RecordingShape shape;
        shape.rate = rate;
        const std::vector<double> presses = KeypadSignal(kPresses, shape);
        std::mt19937 random(7);
        std::uniform_real_distribution<double> noise(-0.003, 0.003);
        std::vector<double> stereo, right;
        for (const double s : presses) {
            stereo.insert(stereo.end(), {s, noise(random)});
            right.insert(right.end(), {0.0, s});
        }
        ASSERT_TRUE(WritePcm16(File("stereo.wav"), stereo, rate, 2));
        ASSERT_TRUE(WritePcm16(File("right.wav"), right, rate, 2));
        for (const std::string name : {"stereo.wav", "right.wav"}) {
            SCOPED_TRACE(name);
            const RunResult file = Run("detect --json " + name);
            const RunResult pipe = RunShell(m_Dir.Path(), "cat " + name + " | " + Tool() + " detect --json -");
            ASSERT_EQ(file.status, 0) << file.err;
            ASSERT_EQ(pipe.status, 0) << pipe.err;
            const nlohmann::json fromFile = nlohmann::json::parse(file.out)["files"][0];
            const nlohmann::json fromPipe = nlohmann::json::parse(pipe.out)["files"][0];
            EXPECT_EQ(fromFile["channel"], fromPipe["channel"]);
            EXPECT_GE(fromFile["detections"].size(), 10u);
            EXPECT_EQ(fromFile["detections"], fromPipe["detections"]);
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
    for (const char* text : {"--rate", "=44100", "--bits", "=16", "--tone", "--pause", "--silence", "--level", "=-12"}) {
        EXPECT_NE(generate.out.find(text), std::string::npos) << text;
    }
    const RunResult detect = Run("detect --help");
    EXPECT_EQ(detect.status, 0);
    for (const char* text : {"--preset", "--min-tone", "--max-tone", "--min-pause", "--max-pause", "--min-burst-level",
                             "--min-tone-level", "--max-twist", "--silence-level", "--max-freq-deviation",
                             "--good-freq-deviation", "--valid-block-ratio", "--majority-ratio", "--noise-level",
                             "--dither", "--channel", "--json", "--receiver", "--jobs", "telephone", "standard",
                             "default", "keypad", "recordings"}) {
        EXPECT_NE(detect.out.find(text), std::string::npos) << text;
    }
    const RunResult version = Run("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "dtmf " DTMF_PROJECT_VERSION ", library " DTMF_PROJECT_VERSION ".0\n");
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
        BadInput{"generate 12 -r 22050 -o out.wav", 2, "--rate"},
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
                                       "for headerless PCM use -t raw -r RATE -c CHANNELS -b BITS"},
        BadInput{"detect --valid-block-ratio 1.5 mono.wav", 2, "--valid-block-ratio"},
        BadInput{"detect --max-twist nan mono.wav", 2, "--max-twist"},
        BadInput{"detect --min-tone 40.5 mono.wav", 2, "--min-tone"},
        BadInput{"detect --preset loud mono.wav", 2, "--preset"},
        BadInput{"detect --channel middle mono.wav", 2, "--channel"},
        BadInput{"detect -t raw mono.wav", 2, "-t raw needs -r RATE, -c CHANNELS and -b BITS"},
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
