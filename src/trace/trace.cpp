#include "trace/trace.h"

#ifndef DTMF_TRACE_ENABLED
#define DTMF_TRACE_ENABLED 0
#endif
#ifndef DTMF_TRACE_DEFAULT_MODE
#define DTMF_TRACE_DEFAULT_MODE 0
#endif

#include <cstdio>
#include <cstring>

namespace dtmf {

void TraceMessage(const char* message, int32_t mode)
{
    if ((DTMF_TRACE_ENABLED & 1) == 0) return;
    if (message == nullptr || message[0] == '\0') return;
    if (mode == kTraceDefaultMode) mode = DTMF_TRACE_DEFAULT_MODE;
    // Placeholder until the file modes land: standard output only.
    (void)mode;
    std::printf("%s\n", message);
}

}  // namespace dtmf
