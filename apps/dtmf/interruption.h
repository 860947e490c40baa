// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// interruption.h - SIGINT and SIGTERM for the tool: detect ends its input,
// decodes what it has received and reports what it found; generate removes
// the temporary file it is writing.
#ifndef DTMF_TOOL_INTERRUPTION_H
#define DTMF_TOOL_INTERRUPTION_H

namespace dtmf {
namespace tool {

// Installs the handlers. Reads interrupted by a signal return early (no
// restart), so a tool blocked on a pipe notices at once.
void InstallInterruptionHandlers();

// The signal that arrived (SIGINT or SIGTERM), or 0.
int Interruption();

// The exit status for a signal, as a shell reports a process it ended:
// 128 + the signal's number.
int InterruptedStatus(int signal);

// A file to unlink if a signal ends the process while it is set; null
// clears it. The path must stay valid while it is set.
void SetFileToRemoveOnSignal(const char* path);

}  // namespace tool
}  // namespace dtmf

#endif
