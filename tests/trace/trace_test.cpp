// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// trace/trace.cpp in each build variant: whether a line is written, where the default mode sends it, and lines from many threads.
// Built once per trace variant (see CMakeLists.txt): DTMF_TEST_TRACE_ON says
// whether the linked trace is switched on, DTMF_TEST_DEFAULT_ROUTE where a
// line sent with the default mode must end up.
#include "trace/trace.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using dtmf::TraceMessage;

// Destinations of a line, as bits.
enum Route : unsigned {
    kRoute_none = 0,
    kRoute_stdout = 1,
    kRoute_main = 2,    // dtmf_debug.txt
    kRoute_second = 4,  // dtmf_debug1.txt
    kRoute_stdout_main = kRoute_stdout | kRoute_main,
};

constexpr bool kTraceOn = DTMF_TEST_TRACE_ON != 0;
constexpr unsigned kDefaultRoute = DTMF_TEST_DEFAULT_ROUTE;

const char kHeader[] = "cDTMFdecoder::Init Error";
const char kDetail[] = " !m_Decimator.Init";

// What a process left behind: its standard output and every file in its
// working directory (name -> bytes).
struct Outcome {
    std::string standardOutput;
    std::map<std::string, std::string> files;
};

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Runs body in a child process that starts in a fresh, empty working
// directory with its standard output sent to a file. The child ends with
// exit(), so the trace files hold what the runtime flushes at process end,
// and each run starts with the trace files closed.
Outcome RunInFreshProcess(const std::function<void()>& body)
{
    std::string scratch = (fs::temp_directory_path() / "dtmf_trace_XXXXXX").string();
    if (mkdtemp(scratch.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp failed";
        return {};
    }
    const fs::path workDir = fs::path(scratch) / "cwd";
    const fs::path stdoutPath = fs::path(scratch) / "stdout.txt";
    fs::create_directory(workDir);

    std::fflush(nullptr);  // nothing of ours may be written twice by the child
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0 || chdir(workDir.c_str()) != 0) _exit(2);
        close(fd);
        body();
        std::exit(0);
    }
    int status = 0;
    EXPECT_GT(pid, 0) << "fork failed";
    if (pid > 0) waitpid(pid, &status, 0);
    EXPECT_TRUE(pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;

    Outcome outcome;
    outcome.standardOutput = ReadFile(stdoutPath);
    for (const fs::directory_entry& entry : fs::directory_iterator(workDir)) {
        outcome.files[entry.path().filename().string()] = ReadFile(entry.path());
    }
    fs::remove_all(scratch);
    return outcome;
}

// The outcome of writing lines to route: "\n" after each line on standard
// output, CR LF after each line in the files.
Outcome Expected(unsigned route, const std::vector<std::string>& lines)
{
    std::string out, file;
    for (const std::string& line : lines) {
        out += line + "\n";
        file += line + "\r\n";
    }
    Outcome outcome;
    if (route & kRoute_stdout) outcome.standardOutput = out;
    if (route & kRoute_main) outcome.files["dtmf_debug.txt"] = file;
    if (route & kRoute_second) outcome.files["dtmf_debug1.txt"] = file;
    return outcome;
}

void ExpectOutcome(const Outcome& actual, const Outcome& expected)
{
    EXPECT_EQ(actual.standardOutput, expected.standardOutput);
    EXPECT_EQ(actual.files, expected.files);
}

struct ModeCase {
    int32_t mode;
    unsigned route;  // with the trace on
};

// Explicit modes go to the same place in every variant; 16-bit truncation
// of the mode would send -1 or 65536 elsewhere.
const ModeCase kModeCases[] = {
    {0, kRoute_stdout},
    {1, kRoute_main},
    {2, kRoute_second},
    {3, kRoute_stdout_main},
    {4, kRoute_main},
    {-1, kRoute_main},
    {65534, kRoute_main},
    {65536, kRoute_main},
    {INT32_MIN, kRoute_main},
    {INT32_MAX, kRoute_main},
    {dtmf::kTraceDefaultMode, kDefaultRoute},
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << "mode " << c.mode; }

std::string ModeName(const ::testing::TestParamInfo<ModeCase>& info)
{
    const int64_t mode = info.param.mode;
    return mode < 0 ? "ModeMinus" + std::to_string(-mode) : "Mode" + std::to_string(mode);
}

class TraceModeTest : public ::testing::TestWithParam<ModeCase> {
protected:
    unsigned Route() const { return kTraceOn ? GetParam().route : kRoute_none; }
};

TEST_P(TraceModeTest, FailureReportGoesWhereTheModeSays)
{
    const int32_t mode = GetParam().mode;
    const Outcome outcome = RunInFreshProcess([mode] {
        TraceMessage(kHeader, mode);
        TraceMessage(kDetail, mode);
    });
    ExpectOutcome(outcome, Expected(Route(), {kHeader, kDetail}));
}

TEST_P(TraceModeTest, EmptyAndNullMessagesWriteNothing)
{
    const int32_t mode = GetParam().mode;
    const Outcome alone = RunInFreshProcess([mode] {
        TraceMessage("", mode);
        TraceMessage(nullptr, mode);
    });
    ExpectOutcome(alone, Expected(kRoute_none, {}));

    // Not even a line end once the file is open.
    const Outcome between = RunInFreshProcess([mode] {
        TraceMessage(kHeader, mode);
        TraceMessage("", mode);
        TraceMessage(nullptr, mode);
        TraceMessage(kDetail, mode);
    });
    ExpectOutcome(between, Expected(Route(), {kHeader, kDetail}));
}

INSTANTIATE_TEST_SUITE_P(Modes, TraceModeTest, ::testing::ValuesIn(kModeCases), ModeName);

TEST(TraceFileTest, StaleFilesAreEmptiedByTheFirstLine)
{
    const Outcome outcome = RunInFreshProcess([] {
        for (const char* name : {"dtmf_debug.txt", "dtmf_debug1.txt"}) {
            std::ofstream(name, std::ios::binary) << "line of an earlier run\r\n";
        }
        TraceMessage(kDetail, 1);
        TraceMessage(kDetail, 2);
    });
    if (kTraceOn) {
        ExpectOutcome(outcome, Expected(kRoute_main | kRoute_second, {kDetail}));
    } else {
        ExpectOutcome(outcome, Expected(kRoute_main | kRoute_second, {"line of an earlier run"}));
    }
}

TEST(TraceFileTest, AFileThatCannotBeOpenedIsTriedAgainWithTheNextLine)
{
    const Outcome outcome = RunInFreshProcess([] {
        // A directory in the file's place makes the open fail, even for root.
        fs::create_directory("dtmf_debug.txt");
        fs::create_directory("dtmf_debug1.txt");
        TraceMessage("lost", 1);
        TraceMessage("lost", 2);
        fs::remove("dtmf_debug.txt");
        fs::remove("dtmf_debug1.txt");
        TraceMessage("kept", 1);
        TraceMessage("kept", 2);
    });
    ExpectOutcome(outcome, Expected(kTraceOn ? kRoute_main | kRoute_second : kRoute_none, {"kept"}));
}

TEST(TraceFileTest, MessagesAreWrittenVerbatim)
{
    // Longer than any stream buffer, and with conversions that a message
    // used as a format would expand (or crash on).
    std::string message = " 100% %s %d %n\t";
    while (message.size() < 20000) message += message;
    const Outcome outcome = RunInFreshProcess([&message] { TraceMessage(message.c_str(), 3); });
    ExpectOutcome(outcome, Expected(kTraceOn ? kRoute_stdout_main : kRoute_none, {message}));
}

TEST(TraceFileTest, LinesFromManyThreadsArriveWholeAndOnce)
{
    // Decoders on several threads may each write a failure report at once:
    // the files are opened once, and no line is cut, merged or lost.
    constexpr int kThreads = 6;
    constexpr int kLines = 300;
    const Outcome outcome = RunInFreshProcess([] {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([t] {
                const std::string line = "thread " + std::to_string(t) + std::string(40 + 7 * t, 'x');
                for (int i = 0; i < kLines; ++i) TraceMessage(line.c_str(), 3);
            });
        }
        for (std::thread& thread : threads) thread.join();
    });
    if (!kTraceOn) {
        ExpectOutcome(outcome, Expected(kRoute_none, {}));
        return;
    }
    std::map<std::string, int> expected;
    for (int t = 0; t < kThreads; ++t) {
        expected["thread " + std::to_string(t) + std::string(40 + 7 * t, 'x')] = kLines;
    }
    const auto countLines = [](const std::string& text, const std::string& end) {
        std::map<std::string, int> counts;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t next = text.find(end, at);
            if (next == std::string::npos) {
                ++counts["<unterminated> " + text.substr(at)];
                break;
            }
            ++counts[text.substr(at, next - at)];
            at = next + end.size();
        }
        return counts;
    };
    EXPECT_EQ(countLines(outcome.standardOutput, "\n"), expected);
    ASSERT_EQ(outcome.files.count("dtmf_debug.txt"), 1u);
    EXPECT_EQ(countLines(outcome.files.at("dtmf_debug.txt"), "\r\n"), expected);
}

}  // namespace
