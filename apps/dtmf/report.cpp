#include "report.h"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "symbols.h"

namespace dtmf {
namespace tool {
namespace {

double Milliseconds(double seconds)
{
    return std::round(seconds * 1000.0) / 1000.0;
}

}  // namespace

std::string SymbolString(const FileResult& result)
{
    std::string text;
    for (const DetectedSymbol& s : result.symbols) text += SymbolChar(s.code);
    return text;
}

std::string TextReport(const FileResult& result)
{
    std::string text = result.file + ": " + (result.symbols.empty() ? "(no symbols)" : SymbolString(result)) + "\n";
    for (const DetectedSymbol& s : result.symbols) {
        char line[64];
        std::snprintf(line, sizeof(line), "  %8.3f  %c\n", Milliseconds(s.time), SymbolChar(s.code));
        text += line;
    }
    return text;
}

std::string JsonReport(const std::vector<FileResult>& results)
{
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    for (const FileResult& result : results) {
        nlohmann::ordered_json detections = nlohmann::ordered_json::array();
        for (const DetectedSymbol& s : result.symbols) {
            detections.push_back({{"symbol", std::string(1, SymbolChar(s.code))}, {"time", Milliseconds(s.time)}});
        }
        files.push_back({{"file", result.file},
                         {"sample_rate", result.rate},
                         {"channels", result.channels},
                         {"duration", Milliseconds(result.duration)},
                         {"symbols", SymbolString(result)},
                         {"detections", detections}});
    }
    // File names need not be UTF-8: replace what is not, rather than fail.
    return nlohmann::ordered_json({{"files", files}}).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace tool
}  // namespace dtmf
