// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "report.h"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "symbols.h"

namespace dtmf {
namespace tool {
namespace {

// Builds the text lines and the JSON document that report decoded symbols. Times and levels pass
// through the two rounding helpers first, so a symbol's text line and its JSON entry agree to the
// last digit. JsonReport assembles the whole document, taking the decoder settings from
// SettingsJson, the version from LibraryVersion and the symbol text from SymbolString, which
// SummaryLine uses too. The functions keep no state and print nothing: they return strings for the
// caller to write.
double Milliseconds(double seconds)
{
    // The result is still in seconds, rounded to a multiple of 0.001: 1.23456 becomes 1235 and
    // then 1.235.
    return std::round(seconds * 1000.0) / 1000.0;
}

double Tenths(double db)
{
    // Halves round away from zero, for negative levels too: -12.34 becomes -123 and then -12.3.
    return std::round(db * 10.0) / 10.0;
}

// The record's decoder fields, by the names the options give them.
nlohmann::ordered_json SettingsJson(const RunSettings& s)
{
    const cDTMFparameters& p = s.params;
    // An ordered_json keeps its keys in insertion order, so the output follows this list. Dither
    // is the one entry read from the option bits instead of the record.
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
    // For the telephone receiver m_fReserved carries the reverse twist and the two frequency
    // deviations are percentages; for any other receiver they are in Hz. The unit key lets a
    // reader tell which applies.
    if (s.receiver == "telephone") {
        settings["reverse_twist_db"] = p.m_fReserved;
        settings["freq_deviation_unit"] = "percent";
    } else {
        settings["freq_deviation_unit"] = "Hz";
    }
    return settings;
}

}  // namespace

std::string SymbolString(const FileResult& result)
{
    std::string text;
    // A code without a character adds '?', so the text is as long as the symbol list.
    for (const DetectedSymbol& s : result.symbols) text += SymbolChar(s.code);
    return text;
}

std::string SymbolLine(const std::string& file, const DetectedSymbol& s)
{
    char line[160];
    std::snprintf(line, sizeof(line), "  %c  start %.3f s  duration %.3f s  levels %.1f / %.1f dB", SymbolChar(s.code),
                  Milliseconds(s.start), Milliseconds(s.end - s.start), Tenths(s.lowLevel), Tenths(s.highLevel));
    // The file name is joined outside the fixed buffer, so a long path cannot cut the figures off.
    return file + line + "\n";
}

std::string SummaryLine(const FileResult& result)
{
    // The parentheses are needed because + binds tighter than ?:. An interrupted file still lists
    // the symbols found before it stopped.
    return result.file + ": " + (result.symbols.empty() ? "(no symbols)" : SymbolString(result)) +
           (result.interrupted ? " (interrupted)" : "") + "\n";
}

std::string JsonReport(const RunSettings& settings, const std::vector<FileResult>& results, bool interrupted)
{
    // Starting from array() makes an empty list print as [] where a default-constructed value
    // would print null.
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    for (const FileResult& result : results) {
        // A failed file gets only its name and message; its other fields are not reported.
        if (!result.error.empty()) {
            files.push_back({{"file", result.file}, {"error", result.error}});
            continue;
        }
        nlohmann::ordered_json detections = nlohmann::ordered_json::array();
        for (const DetectedSymbol& s : result.symbols) {
            // The one-character string matters: a bare char would be stored as a number, '5' as
            // 53. Each time is rounded on its own, so start plus duration can miss end by a
            // millisecond: 0.0104 to 0.0606 gives 0.010, 0.050 and 0.061.
            detections.push_back({{"symbol", std::string(1, SymbolChar(s.code))},
                                  {"start", Milliseconds(s.start)},
                                  {"duration", Milliseconds(s.end - s.start)},
                                  {"end", Milliseconds(s.end)},
                                  {"accepted", Milliseconds(s.accepted)},
                                  {"low_level_db", Tenths(s.lowLevel)},
                                  {"high_level_db", Tenths(s.highLevel)}});
        }
        nlohmann::ordered_json file = {{"file", result.file},
                                       {"sample_rate", result.rate},
                                       {"decoded_rate", result.decodedRate},
                                       {"channels", result.channels},
                                       {"channel", result.channel}};
        // The reason, the warnings and the file's interrupted mark are written only when there is
        // something to say, so a missing key means none.
        if (!result.channelReason.empty()) file["channel_reason"] = result.channelReason;
        file["duration"] = Milliseconds(result.duration);
        file["symbols"] = SymbolString(result);
        file["detections"] = detections;
        if (result.interrupted) file["interrupted"] = true;
        if (!result.warnings.empty()) file["warnings"] = result.warnings;
        files.push_back(file);
    }
    nlohmann::ordered_json document = {{"tool_version", DTMF_TOOL_VERSION},
                                       {"library_version", LibraryVersion()},
                                       {"receiver", settings.receiver}};
    if (!settings.preset.empty()) document["preset"] = settings.preset;
    document["settings"] = SettingsJson(settings);
    // Unlike the mark on a single file, this one for the whole run is written even when false.
    document["interrupted"] = interrupted;
    document["files"] = files;
    // File names need not be UTF-8: replace what is not, rather than fail.
    return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string LibraryVersion()
{
    const uint32_t id = static_cast<uint32_t>(DTMF_GetIDVersion());
    char text[32];
    // The highest byte comes first: 0x03090400 gives 3.9.4.0. The longest result takes 16 bytes
    // with its terminator.
    std::snprintf(text, sizeof(text), "%u.%u.%u.%u", (id >> 24) & 0xffu, (id >> 16) & 0xffu, (id >> 8) & 0xffu,
                  id & 0xffu);
    return text;
}

}  // namespace tool
}  // namespace dtmf
