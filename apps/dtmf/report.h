// report.h - what `dtmf detect` prints for each decoded file: plain text
// or one JSON document.
#ifndef DTMF_TOOL_REPORT_H
#define DTMF_TOOL_REPORT_H

#include <string>
#include <vector>

#include "symbol_detector.h"

namespace dtmf {
namespace tool {

struct FileResult {
    std::string file;
    int rate = 0;          // of the file, before any resampling
    int channels = 0;
    double duration = 0.0; // seconds
    std::vector<DetectedSymbol> symbols;
};

// The symbols as one string, "0123".
std::string SymbolString(const FileResult& result);

// "FILE: SYMBOLS", then one line per symbol: its time (s) and the symbol.
std::string TextReport(const FileResult& result);

// {"files": [{"file", "sample_rate", "channels", "duration", "symbols",
//   "detections": [{"symbol", "time"}]}]}, times in seconds to the ms.
std::string JsonReport(const std::vector<FileResult>& results);

}  // namespace tool
}  // namespace dtmf

#endif
