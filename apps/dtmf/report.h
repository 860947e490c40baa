// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// report.h - what `dtmf detect` prints: a line per symbol as it is found and
// a line per file in text, or one JSON document.
#ifndef DTMF_TOOL_REPORT_H
#define DTMF_TOOL_REPORT_H

#include <string>
#include <vector>

#include "dtmf.h"
#include "symbol_detector.h"

namespace dtmf {
namespace tool {

struct FileResult {
    std::string file;
    std::string error;        // set when the file failed
    int rate = 0;             // of the file, before any resampling
    int decodedRate = 0;      // what the decoder ran at
    int channels = 0;
    std::string channelPolicy;  // mono, per-channel, difference, left or right
    double duration = 0.0;    // seconds
    bool interrupted = false; // a signal stopped the decoding
    std::vector<std::string> warnings;
    std::vector<DetectedSymbol> symbols;
};

// What the tool ran: the receiver, its record and option bits.
struct RunSettings {
    std::string receiver;     // telephone or standard
    std::string preset;       // of the standard receiver, else empty
    cDTMFparameters params;
    int32_t options = 0;
};

// The symbols as one string, "0123".
std::string SymbolString(const FileResult& result);

// "FILE  SYMBOL  start S s  duration S s  levels L / H dB  confidence C dB
// CHANNEL", for a symbol as it is found.
std::string SymbolLine(const std::string& file, const DetectedSymbol& symbol);

// "FILE: SYMBOLS" (or "(no symbols)"), after the file's symbol lines.
std::string SummaryLine(const FileResult& result);

// {"tool_version", "library_version", "receiver", "settings", "interrupted",
//  "files": [{"file", "sample_rate", "decoded_rate", "channels",
//  "channel_policy", "duration", "symbols", "detections": [{"symbol",
//  "start", "duration", "end", "accepted", "channel", "low_level_db",
//  "high_level_db", "confidence_db"}], "warnings"} or {"file", "error"}]},
//  times in seconds to the ms.
std::string JsonReport(const RunSettings& settings, const std::vector<FileResult>& results, bool interrupted);

// JSON Lines, one object and a newline each: {"type": "event", "file", and
// the fields of a detection} as a symbol is found; {"type": "file", and the
// file's fields without its detections} when a file is done (or {"type":
// "file", "file", "error"}); {"type": "summary", "tool_version",
// "library_version", "receiver", "settings", "files", "failed",
// "interrupted"} last.
std::string EventJsonLine(const std::string& file, const DetectedSymbol& symbol);
std::string FileJsonLine(const FileResult& result);
std::string SummaryJsonLine(const RunSettings& settings, std::size_t files, std::size_t failed, bool interrupted);

// "3.9.4.0", the loaded library's version identifier as four numbers.
std::string LibraryVersion();

}  // namespace tool
}  // namespace dtmf

#endif
