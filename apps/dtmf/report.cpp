// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "report.h"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "symbols.h"

namespace dtmf {
namespace tool {
namespace {

// The result is still in seconds, rounded to a whole number of milliseconds: 1.23456 becomes
// 1234.56, then 1235, then 1.235.
double Milliseconds(double seconds)
{
    return std::round(seconds * 1000.0) / 1000.0;
}

// Halves round away from zero, on the negative side too: -12.34 gives -123.4, then -123, then
// -12.3.
double Tenths(double db)
{
    return std::round(db * 10.0) / 10.0;
}

// The record's decoder fields, by the names the options give them.
nlohmann::ordered_json SettingsJson(const RunSettings& s)
{
    const cDTMFparameters& p = s.params;
    // An ordered_json keeps its keys in insertion order, so the report lists the settings exactly
    // as they stand here.
    nlohmann::ordered_json settings = {
        {"min_tone_ms", p.m_nMinToneDuration},
        {"max_tone_ms", p.m_nMaxToneDuration},
        {"min_pause_ms", p.m_nMinPauseDuration},
        {"max_pause_ms", p.m_nMaxPauseDuration},
        {"min_burst_level_db", p.m_fMinBurstLevel},
        {"min_tone_level_db", p.m_fMinToneLevel},
        {"max_twist_db", p.m_fMaxTwist},
        {"silence_level_db", p.m_fSilenceLevel},
        {"max_freq_deviation", p.m_fMaxFreqDeviation},
        {"good_freq_deviation", p.m_fGoodFreqDeviation},
        {"valid_block_ratio", p.m_fValidBlockRatio},
        {"majority_ratio", p.m_fMajorityRatio},
        {"dither", (s.options & DTMF_OPTION_DITHER) != 0},
        {"noise_level_db", p.m_fNoiseLevel},
    };
    // The telephone receiver's record carries its reverse twist in m_fReserved, so only that
    // receiver reports the field. The unit is written for both receivers because the two deviation
    // fields above are percent for one and Hz for the other.
    if (s.receiver == "telephone") {
        settings["reverse_twist_db"] = p.m_fReserved;
        settings["freq_deviation_unit"] = "percent";
    } else {
        settings["freq_deviation_unit"] = "Hz";
    }
    return settings;
}

// Each function adds its fields to *into, after those already there.
void AddDetection(const DetectedSymbol& s, nlohmann::ordered_json* into)
{
    nlohmann::ordered_json& j = *into;
    j["symbol"] = std::string(1, SymbolChar(s.code));
    j["start"] = Milliseconds(s.start);
    j["end"] = Milliseconds(s.end);
    // Taken from the unrounded times, so it can differ by 1 ms from the printed end minus the
    // printed start: 0.0004 to 0.0406 prints as 0.0 and 0.041, but the duration as 0.04.
    j["duration"] = Milliseconds(s.end - s.start);
    j["accepted"] = Milliseconds(s.accepted);
    j["channel"] = s.channel;
    j["low_level_db"] = Tenths(s.lowLevel);
    j["high_level_db"] = Tenths(s.highLevel);
    j["confidence_db"] = Tenths(s.confidence);
}

// A file's fields, without its detections.
void AddFile(const FileResult& result, nlohmann::ordered_json* into)
{
    nlohmann::ordered_json& j = *into;
    j["file"] = result.file;
    // A failed file has its name and error and nothing else. JsonReport makes the same test before
    // it adds detections, so the two must stay in step.
    if (!result.error.empty()) {
        j["error"] = result.error;
        return;
    }
    j["sample_rate"] = result.rate;
    j["decoded_rate"] = result.decodedRate;
    j["channels"] = result.channels;
    j["channel_policy"] = result.channelPolicy;
    j["duration"] = Milliseconds(result.duration);
    j["symbols"] = SymbolString(result);
    // These two fields are left out when there is nothing to say; a reader must take a missing one
    // as false or as no warnings.
    if (result.interrupted) j["interrupted"] = true;
    if (!result.warnings.empty()) j["warnings"] = result.warnings;
}

// Shared by JsonReport and SummaryJsonLine, so a field added here appears in both outputs. The
// preset is left out when its name is empty.
void AddRun(const RunSettings& settings, nlohmann::ordered_json* into)
{
    nlohmann::ordered_json& j = *into;
    j["tool_version"] = DTMF_TOOL_VERSION;
    j["library_version"] = LibraryVersion();
    j["receiver"] = settings.receiver;
    if (!settings.preset.empty()) j["preset"] = settings.preset;
    j["settings"] = SettingsJson(settings);
}

// File names need not be UTF-8: replace what is not, rather than fail.
std::string Dump(const nlohmann::ordered_json& value, int indent)
{
    // An indent of -1 gives the compact form on one line. Line breaks inside strings are escaped,
    // so the newline added here is the only one, as JSON Lines needs.
    return value.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace

std::string SymbolString(const FileResult& result)
{
    std::string text;
    for (const DetectedSymbol& s : result.symbols) text += SymbolChar(s.code);
    return text;
}

std::string SymbolLine(const std::string& file, const DetectedSymbol& s)
{
    char line[160];
    std::snprintf(line, sizeof(line), "  %c  start %.3f s  duration %.3f s  levels %.1f / %.1f dB  confidence %.1f dB  %s",
                  SymbolChar(s.code), Milliseconds(s.start), Milliseconds(s.end - s.start), Tenths(s.lowLevel),
                  Tenths(s.highLevel), Tenths(s.confidence), s.channel);
    // The file name is joined outside the fixed buffer, so a long path cannot cut off the figures.
    return file + line + "\n";
}

std::string SummaryLine(const FileResult& result)
{
    return result.file + ": " + (result.symbols.empty() ? "(no symbols)" : SymbolString(result)) +
           (result.interrupted ? " (interrupted)" : "") + "\n";
}

std::string JsonReport(const RunSettings& settings, const std::vector<FileResult>& results, bool interrupted)
{
    // Made an array explicitly, as the detections are below: an empty list then prints as [],
    // where a default value would print as null.
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    for (const FileResult& result : results) {
        nlohmann::ordered_json file = nlohmann::ordered_json::object();
        AddFile(result, &file);
        if (result.error.empty()) {
            nlohmann::ordered_json detections = nlohmann::ordered_json::array();
            for (const DetectedSymbol& s : result.symbols) {
                nlohmann::ordered_json detection = nlohmann::ordered_json::object();
                AddDetection(s, &detection);
                detections.push_back(detection);
            }
            file["detections"] = detections;
        }
        files.push_back(file);
    }
    // The run's fields go in first, so they stand ahead of the potentially long list of files.
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    AddRun(settings, &document);
    document["interrupted"] = interrupted;
    document["files"] = files;
    return Dump(document, 2);
}

std::string EventJsonLine(const std::string& file, const DetectedSymbol& symbol)
{
    // A list of pairs that each begin with a string becomes a JSON object, not an array.
    // AddDetection then appends its fields after type and file.
    nlohmann::ordered_json line = {{"type", "event"}, {"file", file}};
    AddDetection(symbol, &line);
    return Dump(line, -1);
}

std::string FileJsonLine(const FileResult& result)
{
    nlohmann::ordered_json line = {{"type", "file"}};
    AddFile(result, &line);
    return Dump(line, -1);
}

// Here "files" is a number, whereas in JsonReport the same key holds the array of files. Both
// counts come from the caller and are printed as given.
std::string SummaryJsonLine(const RunSettings& settings, std::size_t files, std::size_t failed, bool interrupted)
{
    nlohmann::ordered_json line = {{"type", "summary"}};
    AddRun(settings, &line);
    line["files"] = files;
    line["failed"] = failed;
    line["interrupted"] = interrupted;
    return Dump(line, -1);
}

std::string LibraryVersion()
{
    // Unsigned, so that the shifts bring in no sign bits. Each byte is one number, the highest
    // first: 0x03090400 gives 3.9.4.0.
    const uint32_t id = static_cast<uint32_t>(DTMF_GetIDVersion());
    char text[32];
    std::snprintf(text, sizeof(text), "%u.%u.%u.%u", (id >> 24) & 0xffu, (id >> 16) & 0xffu, (id >> 8) & 0xffu,
                  id & 0xffu);
    return text;
}

}  // namespace tool
}  // namespace dtmf
