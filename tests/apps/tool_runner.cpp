// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "tool_runner.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <dirent.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dtmf_tool_test {

// Gives a test its own scratch directory, runs commands there and reads back what they left.
// RunTool passes its line to RunShell, which captures both streams in files, while
// RunToolOnTerminal runs the tool on a pseudo-terminal and reads that until it closes. Directory
// paths are put between single quotes in the shell lines, so they must contain none.
cScratchDirectory::cScratchDirectory()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/dtmf_tool_test.XXXXXX";
    if (mkdtemp(&pattern[0]) != nullptr) m_Path = pattern;
}

cScratchDirectory::~cScratchDirectory()
{
    // The path stays empty when mkdtemp failed, and then there is nothing to remove.
    if (!m_Path.empty() && std::system(("rm -rf '" + m_Path + "'").c_str()) != 0) {
        // Nothing more to do: a left-over scratch directory fails no test.
    }
}

std::string Tool()
{
    return std::string("'") + DTMF_TOOL_PATH + "'";
}

RunResult RunShell(const std::string& directory, const std::string& command)
{
    const std::string out = directory + "/.stdout";
    const std::string err = directory + "/.stderr";
    // The parentheses make the redirections cover a whole pipeline or list. Input from /dev/null
    // gives a command that reads it an immediate end of file instead of a wait.
    const std::string line = "cd '" + directory + "' && (" + command + ") >'" + out + "' 2>'" + err + "' </dev/null";
    const int raw = std::system(line.c_str());
    RunResult result;
    // Exit code 3 gives 3 and death by signal 15 gives 143; if system itself fails with -1,
    // neither test holds and status stays -1.
    if (WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) result.status = 128 + WTERMSIG(raw);
    result.out = ReadFile(out);
    result.err = ReadFile(err);
    // The capture files lie in the directory itself, so they must go before CountEntries is used
    // on it.
    unlink(out.c_str());
    unlink(err.c_str());
    return result;
}

RunResult RunTool(const std::string& directory, const std::string& arguments)
{
    return RunShell(directory, Tool() + " " + arguments);
}

std::string RunToolOnTerminal(const std::string& directory, const std::string& arguments)
{
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child < 0) return std::string();
    if (child == 0) {
        // Standard error stays on the terminal; standard output does not.
        const std::string line = "cd '" + directory + "' && exec " + Tool() + " " + arguments + " >/dev/null";
        execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails; _exit keeps the child from running the parent's exit
        // handlers or flushing its copied buffers.
        _exit(127);
    }
    std::string seen;
    char buffer[4096];
    // Read to the end before waiting, since a child blocked on a full terminal buffer would never
    // exit. On Linux the closed terminal shows up as a read error, which ends the loop as zero
    // does.
    for (ssize_t n; (n = read(master, buffer, sizeof(buffer))) > 0;) seen.append(buffer, static_cast<std::size_t>(n));
    close(master);
    int status = 0;
    waitpid(child, &status, 0);
    return seen;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool FileExists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

int CountEntries(const std::string& directory)
{
    DIR* dir = opendir(directory.c_str());
    // -1 keeps an unreadable directory apart from an empty one, which gives 0.
    if (dir == nullptr) return -1;
    int count = 0;
    for (dirent* entry; (entry = readdir(dir)) != nullptr;) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") ++count;
    }
    closedir(dir);
    return count;
}

}  // namespace dtmf_tool_test
