// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// Captures what the trace writes to standard output, so that a test can check
// a failure report line by line. The unit tests link the trace switched on
// with standard output as its default destination.
#ifndef DTMF_TESTS_SUPPORT_TRACE_CAPTURE_H
#define DTMF_TESTS_SUPPORT_TRACE_CAPTURE_H

#include <string>
#include <vector>

namespace dtmf_test {

// Only one capture may run at a time (standard output is redirected).
class TraceCapture {
public:
    TraceCapture();   // starts capturing standard output
    ~TraceCapture();  // stops, if Lines() has not
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    // Stops capturing on the first call and returns the lines written since
    // construction, without their newlines; later calls return the same.
    std::vector<std::string> Lines();

private:
    void Stop();

    bool m_bCapturing = false;
    std::vector<std::string> m_Lines;
};

}  // namespace dtmf_test

#endif
