// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "support/trace_capture.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace dtmf_test {

TraceCapture::TraceCapture()
{
    ::testing::internal::CaptureStdout();
    m_bCapturing = true;
}

TraceCapture::~TraceCapture() { Stop(); }

std::vector<std::string> TraceCapture::Lines()
{
    Stop();
    return m_Lines;
}

void TraceCapture::Stop()
{
    if (!m_bCapturing) return;
    m_bCapturing = false;
    std::fflush(stdout);  // the trace prints through stdio, which buffers
    const std::string text = ::testing::internal::GetCapturedStdout();
    std::string::size_type begin = 0;
    while (begin < text.size()) {
        std::string::size_type end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        m_Lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
}

}  // namespace dtmf_test
