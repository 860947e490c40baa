// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// ordered_output.h - standard output for files decoded at the same time:
// each file's text appears in the order of the files, the text of the first
// unfinished file as soon as it is written, that of later files once every
// file before them is done. A failed write is remembered, not retried.
#ifndef DTMF_TOOL_ORDERED_OUTPUT_H
#define DTMF_TOOL_ORDERED_OUTPUT_H

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace dtmf {
namespace tool {

class cOrderedOutput {
public:
    explicit cOrderedOutput(std::size_t files);

    // Text of file index; written and flushed at once when every earlier
    // file is done, else kept until then.
    void Write(std::size_t index, const std::string& text);
    // File index has no more text.
    void Finish(std::size_t index);
    // Text outside the files' order (the JSON document), written now.
    void WriteNow(const std::string& text);

    // Empty, or why a write to standard output failed.
    std::string Failure() const;

private:
    void Emit(const std::string& text);  // with the lock held

    mutable std::mutex m_Mutex;
    std::vector<std::string> m_Pending;
    std::vector<bool> m_Done;
    std::size_t m_nCurrent = 0;
    std::string m_Failure;
};

}  // namespace tool
}  // namespace dtmf

#endif
