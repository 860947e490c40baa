// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// tool_runner.h - runs the dtmf tool (or a shell pipeline around it) in a
// scratch directory and collects its exit status and output.
#ifndef DTMF_TESTS_APPS_TOOL_RUNNER_H
#define DTMF_TESTS_APPS_TOOL_RUNNER_H

#include <string>

namespace dtmf_tool_test {

struct RunResult {
    int status = -1;  // exit status; 128 + n when killed by signal n
    std::string out;
    std::string err;
};

// A fresh directory under the system's temporary folder, removed with
// everything in it when the object goes.
class cScratchDirectory {
public:
    cScratchDirectory();
    ~cScratchDirectory();
    cScratchDirectory(const cScratchDirectory&) = delete;
    cScratchDirectory& operator=(const cScratchDirectory&) = delete;

    const std::string& Path() const { return m_Path; }
    std::string File(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};

// The tool's path, quoted for the shell.
std::string Tool();

// Runs a shell command line in directory; "dtmf" in the line is not
// replaced: use Tool().
RunResult RunShell(const std::string& directory, const std::string& command);

// Runs the tool with arguments (a shell fragment) in directory.
RunResult RunTool(const std::string& directory, const std::string& arguments);

// Runs the tool with standard error on a terminal (standard output goes to
// a file); returns what the terminal received.
std::string RunToolOnTerminal(const std::string& directory, const std::string& arguments);

std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);
// Names in directory, "." and ".." left out.
int CountEntries(const std::string& directory);

}  // namespace dtmf_tool_test

#endif
