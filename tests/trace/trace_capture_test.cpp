// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// support/trace_capture.cpp: a report captured line by line, nothing traced, a capture left unread.
#include "support/trace_capture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "trace/trace.h"

namespace {

using dtmf_test::TraceCapture;
using Lines = std::vector<std::string>;

TEST(TraceCaptureTest, ReturnsAFailureReportLineByLine)
{
    TraceCapture capture;
    dtmf::TraceMessage("cDTMFdecoder::Init Error", dtmf::kTraceDefaultMode);
    dtmf::TraceMessage(" !m_Decimator.Init", dtmf::kTraceDefaultMode);
    const Lines expected = {"cDTMFdecoder::Init Error", " !m_Decimator.Init"};
    EXPECT_EQ(capture.Lines(), expected);
    EXPECT_EQ(capture.Lines(), expected);  // stopped once, kept
}

TEST(TraceCaptureTest, NothingTracedGivesNoLines)
{
    TraceCapture capture;
    dtmf::TraceMessage("", dtmf::kTraceDefaultMode);
    EXPECT_EQ(capture.Lines(), Lines{});
}

TEST(TraceCaptureTest, ACaptureLeftUnreadEndsWithItsScope)
{
    {
        TraceCapture unread;
        dtmf::TraceMessage("unread", dtmf::kTraceDefaultMode);
    }
    TraceCapture next;  // would abort if the first were still capturing
    std::printf("partial");
    EXPECT_EQ(next.Lines(), Lines{"partial"});
}

}  // namespace
