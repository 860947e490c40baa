// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// apps/dtmf as a stream: early symbols, signals, failed writes, ordered parallel files, odd input.
// Tests of the dtmf tool as a stream: symbols appear while the input is
// still open, a signal ends it with what it found, a failed write to
// standard output is an error, files decoded in parallel keep their order,
// and input no recording has is refused or repaired.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include "keypad_recording.h"
#include "tool_runner.h"

namespace dtmf_tool_test {
namespace {

class ToolStreamTest : public ::testing::Test {
protected:
    RunResult Shell(const std::string& script) { return RunShell(m_Dir.Path(), script); }
    RunResult Run(const std::string& arguments) { return RunTool(m_Dir.Path(), arguments); }

    cScratchDirectory m_Dir;
};

// Raw 16-bit mono at 44100 Hz, as `generate -o -` writes it.
const char kRawInput[] = " detect -t raw -r 44100 -c 1 -b 16 ";

TEST_F(ToolStreamTest, EachSymbolIsPrintedWhileTheInputIsStillOpen)
{
    // The writer holds the pipe open after the first symbols until the tool
    // has printed the first (or 10 s have passed), then sends the rest.
    ASSERT_EQ(Run("generate 12 -o - > first.raw && " + Tool() + " generate 34 -o - > rest.raw").status, 0);
    const RunResult r = Shell("{ cat first.raw; i=0; until grep -q ' 1 ' out.txt 2>/dev/null; do "
                              "i=$((i+1)); [ $i -gt 200 ] && { echo late > late.txt; break; }; sleep 0.05; done; "
                              "cat rest.raw; } | " + Tool() + kRawInput + "- > out.txt");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(FileExists(m_Dir.File("late.txt"))) << "the first symbols waited for the end of input";
    const std::string out = ReadFile(m_Dir.File("out.txt"));
    EXPECT_NE(out.find("(standard input): 1234\n"), std::string::npos) << out;
}

struct TimedLine {
    double at;  // seconds after the first chunk was written
    std::string text;
};

// Runs the tool with arguments, writing interleaved 16-bit frames to its
// standard input in chunks of chunkSeconds paced by the clock, as a live
// line delivers them; returns each line it printed with when it came.
std::vector<TimedLine> RunPaced(const std::string& arguments, const std::vector<double>& frames, int channels,
                                int rate, double chunkSeconds, int* status)
{
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        const std::string line = "exec " + Tool() + " " + arguments + " 2>/dev/null";
        execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    std::vector<int16_t> words(frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) words[i] = static_cast<int16_t>(std::lround(frames[i] * 32767.0));
    const auto start = std::chrono::steady_clock::now();
    std::thread writer([&]() {
        const std::size_t chunk = static_cast<std::size_t>(chunkSeconds * rate) * static_cast<std::size_t>(channels);
        std::size_t k = 0;
        for (std::size_t at = 0; at < words.size(); at += chunk, ++k) {
            std::this_thread::sleep_until(start + std::chrono::duration<double>(chunkSeconds * static_cast<double>(k)));
            const std::size_t n = std::min(chunk, words.size() - at) * sizeof(int16_t);
            if (write(in[1], words.data() + at, n) != static_cast<ssize_t>(n)) break;
        }
        close(in[1]);
    });
    std::vector<TimedLine> lines;
    std::string pending;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof(buffer))) > 0;) {
        const double at = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            lines.push_back({at, pending.substr(0, end)});
            pending.erase(0, end + 1);
        }
    }
    close(out[0]);
    writer.join();
    int raw = 0;
    waitpid(child, &raw, 0);
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return lines;
}

TEST_F(ToolStreamTest, ALivePipeShowsEachSymbolShortlyAfterItsToneEnds)
{
    // 8000 Hz in 20 ms chunks, mono and stereo (the keys on the left). The
    // receiver has a symbol at the latest 50 ms after its tone ends; a read
    // of the pipe returns what has arrived. 0.25 s is generous for a loaded
    // machine and still far below the half second a fixed 8192-byte read
    // would wait at this rate (and the second a look ahead at stereo
    // channels took).
    const std::vector<KeyPress> presses = {{'1', 100, 300}, {'5', 80, 400}, {'9', 150, 300}, {'#', 60, 500}};
    RecordingShape shape;
    shape.leadMs = 100;
    const std::vector<double> mono = KeypadSignal(presses, shape);
    const std::vector<double> ends = PressEnds(presses, shape);
    std::vector<double> stereo;
    for (const double v : mono) stereo.insert(stereo.end(), {v, 0.0});
    for (const int channels : {1, 2}) {
        SCOPED_TRACE(std::to_string(channels) + " channels");
        int status = -1;
        const std::vector<TimedLine> lines =
            RunPaced("detect --jsonl -t raw -r 8000 -b 16 -c " + std::to_string(channels) + " -",
                     channels == 1 ? mono : stereo, channels, shape.rate, 0.020, &status);
        EXPECT_EQ(status, 0);
        std::string symbols;
        double worst = -1.0;
        for (const TimedLine& line : lines) {
            const nlohmann::json object = nlohmann::json::parse(line.text);
            if (object["type"] != "event") continue;
            const std::size_t k = symbols.size();
            symbols += object["symbol"].get<std::string>();
            ASSERT_LT(k, ends.size());
            EXPECT_NEAR(object["end"].get<double>(), ends[k], 0.012) << k;
            // From when the chunk holding the tone's last sample was written.
            const double delay = line.at - std::floor(ends[k] / 0.020) * 0.020;
            worst = std::max(worst, delay);
            EXPECT_LT(delay, 0.25) << "symbol " << k << " came " << delay << " s after its tone's end was sent";
        }
        EXPECT_EQ(symbols, Keys(presses));
        RecordProperty(channels == 1 ? "worst_delay_mono_ms" : "worst_delay_stereo_ms",
                       static_cast<int>(std::lround(worst * 1000.0)));
    }
}

TEST_F(ToolStreamTest, ASignalAfterACompleteKeyDecodesWhatWasReceived)
{
    // A 70 ms key at 8000 Hz, then nothing more while the writer keeps the
    // line open; Ctrl-C 0.3 s later must still give the key: raw, and the
    // start of a longer WAV file (its header, the key and 20 ms), read
    // through libsndfile.
    ASSERT_EQ(Run("generate 7 -r 8000 --pause 0 -o - > key.raw").status, 0);
    ASSERT_EQ(Run("generate 7,,,, -r 8000 --pause 20 -o long.wav").status, 0);
    const std::string wavStart = "head -c " + std::to_string(44 + 2 * 8 * 90) + " long.wav";
    for (const std::string& input : {std::string("-t raw -r 8000 -c 1 -b 16 -"), std::string("-")}) {
        SCOPED_TRACE(input);
        const std::string send = input.size() > 1 ? "cat key.raw" : wavStart;
        const RunResult r = Shell("rm -f in out.txt; mkfifo in; " + Tool() + " detect " + input +
                                  " < in > out.txt & pid=$!; exec 3>in; " + send +
                                  " >&3; sleep 0.3; kill -INT $pid; wait $pid; status=$?; exec 3>&-; exit $status");
        EXPECT_EQ(r.status, 130) << r.err;
        const std::string out = ReadFile(m_Dir.File("out.txt"));
        EXPECT_NE(out.find("(standard input): 7 (interrupted)\n"), std::string::npos) << out;
    }
}

TEST_F(ToolStreamTest, JsonLinesAreOneObjectPerLineInTheFilesOrder)
{
    ASSERT_EQ(Run("generate 12 -o a.wav && " + Tool() + " generate '#' -r 8000 -o b.ul").status, 0);
    const RunResult r = Run("detect --jsonl -j 2 a.wav missing.wav b.ul");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "dtmf: missing.wav: no such file\n");
    std::istringstream lines(r.out);
    std::vector<nlohmann::ordered_json> objects;
    for (std::string line; std::getline(lines, line);) {
        ASSERT_NO_THROW(objects.push_back(nlohmann::ordered_json::parse(line))) << line;
    }
    std::string sequence;
    for (const nlohmann::ordered_json& o : objects) {
        sequence += o["type"].get<std::string>() + ":" + o.value("file", std::string()) + " ";
    }
    EXPECT_EQ(sequence, "event:a.wav event:a.wav file:a.wav file:missing.wav event:b.ul file:b.ul summary: ");
    ASSERT_EQ(objects.size(), 7u);
    const std::vector<std::string> eventFields = {"type", "file", "symbol", "start", "end", "duration", "accepted",
                                                  "channel", "low_level_db", "high_level_db", "confidence_db"};
    std::vector<std::string> fields;
    for (const auto& item : objects[0].items()) fields.push_back(item.key());
    EXPECT_EQ(fields, eventFields);
    EXPECT_EQ(objects[0]["symbol"], "1");
    EXPECT_EQ(objects[0]["channel"], "mono");
    EXPECT_EQ(objects[2]["symbols"], "12");
    EXPECT_EQ(objects[2]["channel_policy"], "mono");
    EXPECT_EQ(objects[2]["decoded_rate"], 44100);
    EXPECT_EQ(objects[3]["error"], "no such file");
    EXPECT_EQ(objects[5]["sample_rate"], 8000);
    EXPECT_EQ(objects[6]["files"], 3);
    EXPECT_EQ(objects[6]["failed"], 1);
    EXPECT_EQ(objects[6]["interrupted"], false);
    EXPECT_EQ(objects[6]["receiver"], "telephone");
}

TEST_F(ToolStreamTest, ASignalInTheMiddlePrintsWhatWasFound)
{
    ASSERT_EQ(Run("generate 5678 -o - > keys.raw").status, 0);
    struct Case {
        const char* signal;
        int status;
        const char* options;
    };
    for (const Case& c : {Case{"INT", 130, ""}, Case{"TERM", 143, ""}, Case{"INT", 130, "--json "}}) {
        SCOPED_TRACE(std::string(c.signal) + " " + c.options);
        // The tool reads from a FIFO that stays open; once it has printed
        // the first three symbols (or, with --json, after 1 s) it gets the
        // signal. The last one waits for the pause after it, which the end
        // the signal makes brings.
        const std::string wait = *c.options != '\0' ? "sleep 1" : "i=0; until grep -q ' 7 ' out.txt; do "
                                                                   "i=$((i+1)); [ $i -gt 200 ] && break; sleep 0.05; done";
        const RunResult r = Shell("rm -f in out.txt; mkfifo in; " + Tool() + kRawInput + c.options +
                                  "- < in > out.txt & pid=$!; exec 3>in; cat keys.raw >&3; " + wait +
                                  "; kill -" + c.signal + " $pid; wait $pid; status=$?; exec 3>&-; exit $status");
        EXPECT_EQ(r.status, c.status) << r.err;
        const std::string out = ReadFile(m_Dir.File("out.txt"));
        if (*c.options == '\0') {
            EXPECT_NE(out.find("(standard input): 5678 (interrupted)\n"), std::string::npos) << out;
        } else {
            const nlohmann::json report = nlohmann::json::parse(out);
            EXPECT_EQ(report["interrupted"], true);
            EXPECT_EQ(report["files"][0]["symbols"], "5678");
            EXPECT_EQ(report["files"][0]["interrupted"], true);
        }
    }
}

TEST_F(ToolStreamTest, AFailedWriteToStandardOutputIsAnError)
{
    ASSERT_EQ(Run("generate 12 -o t.wav").status, 0);
    for (const char* options : {"", "--json "}) {
        SCOPED_TRACE(options);
        const RunResult r = Run(std::string("detect ") + options + "t.wav > /dev/full");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "dtmf: standard output: No space left on device\n");
    }
}

TEST_F(ToolStreamTest, ParallelFilesAreReportedInTheirOrder)
{
    // A long file first, so that the short ones after it finish before it.
    ASSERT_EQ(Run("generate '" + std::string(60, '9') + "' --pause 100 -o a.wav").status, 0);
    std::string files = "a.wav";
    for (const char* keys : {"1", "23", "456", "7890"}) {
        const std::string name = std::string("f") + keys + ".wav";
        ASSERT_EQ(Run(std::string("generate ") + keys + " -o " + name).status, 0);
        files += " " + name;
        if (keys[1] == '3') files += " missing.wav";
    }
    const RunResult one = Run("detect " + files);
    const RunResult four = Run("detect -j 4 " + files);
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(four.status, 1);
    EXPECT_EQ(four.out, one.out);
    EXPECT_NE(one.out.find("f23.wav: 23\nf456.wav"), std::string::npos) << one.out;

    const RunResult json = Run("detect -j 4 --json " + files);
    const nlohmann::json report = nlohmann::json::parse(json.out);
    std::vector<std::string> order;
    for (const nlohmann::json& f : report["files"]) order.push_back(f["file"]);
    EXPECT_EQ(order, (std::vector<std::string>{"a.wav", "f1.wav", "f23.wav", "missing.wav", "f456.wav", "f7890.wav"}));
    EXPECT_EQ(report["files"][0]["symbols"], std::string(60, '9'));
    EXPECT_EQ(report["files"][3]["error"], "no such file");
}

// A mono 32-bit float WAV of samples.
void WriteFloatWav(const std::string& path, const std::vector<float>& samples, uint32_t rate)
{
    std::ofstream out(path, std::ios::binary);
    const auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 4);
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(3);  // IEEE float
    u16(1);
    u32(rate);
    u32(rate * 4);
    u16(4);
    u16(32);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

TEST_F(ToolStreamTest, NonFiniteSamplesAreSilenceWithAWarning)
{
    // Two tones of key 5, 100 ms each, with NaN and infinities in the pause.
    const uint32_t rate = 8000;
    std::vector<float> samples(rate, 0.0f);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const bool tone = (t >= 0.1 && t < 0.2) || (t >= 0.5 && t < 0.6);
        if (tone) samples[i] = static_cast<float>(0.25 * (std::sin(2 * M_PI * 770 * t) + std::sin(2 * M_PI * 1336 * t)));
    }
    samples[3000] = std::numeric_limits<float>::quiet_NaN();
    samples[3001] = std::numeric_limits<float>::infinity();
    samples[3002] = -std::numeric_limits<float>::infinity();
    WriteFloatWav(m_Dir.File("nan.wav"), samples, rate);
    const RunResult r = Run("detect --json nan.wav");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "dtmf: nan.wav: warning: 3 samples were NaN or infinite and were taken as silence\n");
    const nlohmann::json file = nlohmann::json::parse(r.out)["files"][0];
    EXPECT_EQ(file["symbols"], "55");
    EXPECT_EQ(file["warnings"].size(), 1u);
}

TEST_F(ToolStreamTest, InterruptedGenerateLeavesNoTemporaryFile)
{
    // About 180 MB to write: the signal comes once the temporary file
    // exists, while it is being written.
    const RunResult r = Shell(Tool() + " generate '" + std::string(1000, '1') +
                              "' --tone 1000 --pause 1000 -o big.wav & pid=$!; seen=no; "
                              "while kill -0 $pid 2>/dev/null; do for f in .big.wav.*; do "
                              "[ -e \"$f\" ] && { kill -TERM $pid; seen=yes; break 2; }; done; done; "
                              "wait $pid; status=$?; echo $seen; exit $status");
    EXPECT_EQ(r.out, "yes\n") << "the signal came too late to test";
    EXPECT_EQ(r.status, 143);
    EXPECT_EQ(CountEntries(m_Dir.Path()), 0);
}

}  // namespace
}  // namespace dtmf_tool_test
