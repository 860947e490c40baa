// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "ordered_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace dtmf {
namespace tool {

cOrderedOutput::cOrderedOutput(std::size_t files) : m_Pending(files), m_Done(files, false) {}

void cOrderedOutput::Emit(const std::string& text)
{
    if (!m_Failure.empty() || text.empty()) return;
    errno = 0;
    // Flushed line by line: a reader on a pipe sees each symbol as it is found.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        m_Failure = errno != 0 ? std::strerror(errno) : "write failed";
    }
}

void cOrderedOutput::Write(std::size_t index, const std::string& text)
{
    const std::lock_guard<std::mutex> lock(m_Mutex);
    if (index == m_nCurrent) {
        Emit(text);
    } else {
        m_Pending[index] += text;
    }
}

void cOrderedOutput::Finish(std::size_t index)
{
    const std::lock_guard<std::mutex> lock(m_Mutex);
    m_Done[index] = true;
    while (m_nCurrent < m_Done.size() && m_Done[m_nCurrent]) {
        ++m_nCurrent;
        if (m_nCurrent < m_Pending.size()) {
            Emit(m_Pending[m_nCurrent]);
            m_Pending[m_nCurrent].clear();
            m_Pending[m_nCurrent].shrink_to_fit();
        }
    }
}

void cOrderedOutput::WriteNow(const std::string& text)
{
    const std::lock_guard<std::mutex> lock(m_Mutex);
    Emit(text);
}

std::string cOrderedOutput::Failure() const
{
    const std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Failure;
}

}  // namespace tool
}  // namespace dtmf
