// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The diagnostic trace: the one channel through which the library reports
// its internal failures. Whether it does anything, and where the lines go by
// default, is fixed when the library is built.
#ifndef DTMF_TRACE_TRACE_H
#define DTMF_TRACE_TRACE_H

#include <cstdint>

namespace dtmf {

// The mode every caller in the library passes: "the build's default".
constexpr int32_t kTraceDefaultMode = 65535;

// Writes one line (message, a zero-terminated string) to the destination of
// mode. Empty and null messages are ignored.
void TraceMessage(const char* message, int32_t mode);

}  // namespace dtmf

#endif
