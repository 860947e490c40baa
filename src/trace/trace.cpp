// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "trace/trace.h"

// The build sets both: DTMF_TRACE_ENABLED (bit 0 switches the trace on, the
// other bits are ignored) and DTMF_TRACE_DEFAULT_MODE (where mode 65535 goes).
#ifndef DTMF_TRACE_ENABLED
#define DTMF_TRACE_ENABLED 0
#endif
#ifndef DTMF_TRACE_DEFAULT_MODE
#define DTMF_TRACE_DEFAULT_MODE 0
#endif

#include <cstdio>
#include <cstring>

#include "common/spin_lock.h"

namespace dtmf {
namespace {

constexpr bool kTraceEnabled = (DTMF_TRACE_ENABLED & 1) != 0;
constexpr int32_t kTraceBuildDefaultMode = DTMF_TRACE_DEFAULT_MODE;

// Opened on their first line and never closed: the runtime flushes them when
// the process ends, and a new process empties them again.
std::FILE* g_mainTraceFile = nullptr;
std::FILE* g_secondTraceFile = nullptr;
// Calls on different objects may run on several threads at once: one line
// at a time, and each file opened once.
cSpinLock g_traceLock;

void WriteToStandardOutput(const char* message) { std::printf("%s\n", message); }

// The line ends in CR LF on every platform ("wb": no newline translation).
// A file that cannot be opened loses this line; the next one tries again.
void WriteToFile(std::FILE*& file, const char* name, const char* message)
{
    if (file == nullptr) file = std::fopen(name, "wb");
    if (file == nullptr) return;
    // A line the file does not take is lost: the trace has nobody to tell.
    static_cast<void>(std::fwrite(message, 1, std::strlen(message), file));
    static_cast<void>(std::fwrite("\r\n", 1, 2, file));
}

}  // namespace

void TraceMessage(const char* message, int32_t mode)
{
    if (!kTraceEnabled) return;
    if (message == nullptr || message[0] == '\0') return;
    // Looked up once: a build default of 65535 itself lands in the main file.
    if (mode == kTraceDefaultMode) mode = kTraceBuildDefaultMode;

    g_traceLock.Lock();
    switch (mode) {
    case 0:
        WriteToStandardOutput(message);
        break;
    case 2:
        WriteToFile(g_secondTraceFile, "dtmf_debug1.txt", message);
        break;
    case 3:
        WriteToStandardOutput(message);
        WriteToFile(g_mainTraceFile, "dtmf_debug.txt", message);
        break;
    default:
        WriteToFile(g_mainTraceFile, "dtmf_debug.txt", message);
        break;
    }
    g_traceLock.Unlock();
}

}  // namespace dtmf
