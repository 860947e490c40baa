// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "decoder_settings.h"

#include <cstdio>

#include "option_checks.h"
#include "params/host_constants.h"
#include "params/host_settings.h"
#include "presets.h"

namespace dtmf {
namespace tool {
namespace {

using Setting = sHostSetting;
// Offers the decoder's settings as command line options and merges them into one parameter record.
// AddOptions walks the settings table and binds one option to each entry of m_Values, at the same
// index. After parsing, Resolve fills the record from the chosen preset, lays over it only the
// options that were really given, and checks that the result fits together. The same table and
// presets also produce the help text, so a new table entry shows up in options, merging and help
// alike.
constexpr std::size_t kSettingCount = kHostSettingCount;
const auto& kSettings = kHostSettings;

std::string OptionOf(const Setting& s) { return std::string("--") + s.name; }

}  // namespace

// The values get their final size here, because AddOptions gives the parser references to the
// elements. Growing the vector, or copying or moving this object after AddOptions, would leave the
// parser writing to the old place.
cDecoderSettings::cDecoderSettings() : m_Values(kSettingCount) {}

void cDecoderSettings::AddOptions(CLI::App* app)
{
    std::size_t count = 0;
    const Preset* presets = Presets(&count);
    std::vector<std::string> names;
    // The telephone receiver's record is stored among the presets but is not offered under
    // --preset; it is reached through --receiver, and Resolve looks it up by name.
    for (std::size_t i = 0; i < count; ++i)
        if (!presets[i].telephone) names.push_back(presets[i].name);
    m_pReceiverOption =
        app->add_option("--receiver", m_Receiver,
                        "'telephone' for recordings, calls and live lines (key presses, speech, noise, "
                        "any rate); 'standard' for what the library's coder sends at its own timing "
                        "(generate --tone 40 --pause 40), at 44100 or 48000 Hz (other rates are resampled)")
            ->check(CLI::IsMember({"telephone", "standard"}))
            ->capture_default_str()
            ->group("Decoder settings");
    m_pPresetOption = app->add_option("--preset", m_Preset,
                                      "named settings of the standard receiver, the table below (implies "
                                      "--receiver standard)")
                          ->check(CLI::IsMember(names))
                          ->capture_default_str()
                          ->group("Decoder settings");
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        const Setting& s = kSettings[i];
        // An entry has either an integer or a real field, and a null integer pointer marks the
        // real ones. Resolve makes the same choice, so the value is read back from the member that
        // the parser wrote.
        CLI::Option* option = s.integer != nullptr ? app->add_option(OptionOf(s), m_Values[i].whole, s.help)
                                                   : app->add_option(OptionOf(s), m_Values[i].number, s.help);
        // The longest tone may also be 0, no limit at all.
        const bool noLimit = s.integer == &cDTMFparameters::m_nMaxToneDuration;
        // The option is kept so that Resolve can tell whether it was given. The value cannot show
        // that: an option left out and one given as 0 both hold 0.
        m_Values[i].option =
            option->check(noLimit ? WithinOrZero(s.min, s.max) : Within(s.min, s.max))->group("Decoder settings");
    }
    app->add_flag("--dither", m_bDither, "add dither noise of --noise-level to the input")
        ->group("Decoder settings");
}

bool cDecoderSettings::Resolve(cDTMFparameters* params, int32_t* options, std::string* error) const
{
    const bool telephone = Receiver() == "telephone";
    // This is reached only when --receiver telephone was written out, since a preset alone makes
    // Receiver() answer "standard".
    if (telephone && m_pPresetOption != nullptr && m_pPresetOption->count() > 0) {
        *error = "--preset names settings of the standard receiver; use it without --receiver telephone";
        return false;
    }
    const Preset* preset = FindPreset(telephone ? "telephone" : m_Preset);
    if (preset == nullptr) {
        *error = "unknown preset '" + m_Preset + "'";
        return false;
    }
    // The preset has to come first, as it supplies the base that the given options then override.
    // *params may be partly changed when a later check fails, so a caller must not use it after
    // false.
    preset->fill(params);
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        if (m_Values[i].option == nullptr || m_Values[i].option->count() == 0) continue;
        const Setting& s = kSettings[i];
        if (s.integer != nullptr) {
            params->*s.integer = static_cast<int16_t>(m_Values[i].whole);
        } else {
            params->*s.real = static_cast<float>(m_Values[i].number);
        }
    }
    if (!telephone && params->m_nMaxToneDuration == 0) {
        *error = "--max-tone 0 (no limit) is for the telephone receiver; the standard receiver needs a limit";
        return false;
    }
    // The checks look at the merged record, so one given option is also compared with the preset's
    // value for the other. A maximum of 0 means no limit and is left out; otherwise a minimum of
    // 40 ms would be refused as above 0.
    if (params->m_nMaxToneDuration != 0 && params->m_nMinToneDuration > params->m_nMaxToneDuration) {
        *error = "--min-tone (" + std::to_string(params->m_nMinToneDuration) + " ms) is above --max-tone (" +
                 std::to_string(params->m_nMaxToneDuration) + " ms)";
        return false;
    }
    if (params->m_nMinPauseDuration > params->m_nMaxPauseDuration) {
        *error = "--min-pause (" + std::to_string(params->m_nMinPauseDuration) + " ms) is above --max-pause (" +
                 std::to_string(params->m_nMaxPauseDuration) + " ms)";
        return false;
    }
    *options = (m_bDither ? DTMF_OPTION_DITHER : 0) | (telephone ? DTMF_OPTION_TELEPHONE : 0);
    return true;
}

std::string cDecoderSettings::Receiver() const
{
    // An explicit --receiver outranks what --preset implies. Without either, or before AddOptions
    // has run, the answer is "telephone".
    if (m_pReceiverOption != nullptr && m_pReceiverOption->count() > 0) return m_Receiver;
    return m_pPresetOption != nullptr && m_pPresetOption->count() > 0 ? "standard" : "telephone";
}

std::string cDecoderSettings::PresetName() const
{
    return Receiver() == "standard" ? m_Preset : std::string();
}

std::string cDecoderSettings::PresetTable()
{
    std::size_t count = 0;
    const Preset* presets = Presets(&count);
    // One record per preset is filled while the heading is built, and then read row by row below.
    // The records and the columns share the index p, so they stay in step.
    std::vector<cDTMFparameters> records(count);
    std::string table = "Settings of the telephone receiver and of the standard receiver's presets (--preset NAME);\n"
                        "an option given on the command line overrides its value:\n";
    char line[160];
    // The blank cell is as wide as the option names in the rows below, 2 plus 22 characters, which
    // puts each 10-character preset name above its values.
    std::snprintf(line, sizeof(line), "  %-22s", "");
    table += line;
    for (std::size_t p = 0; p < count; ++p) {
        presets[p].fill(&records[p]);
        std::snprintf(line, sizeof(line), "%10s", presets[p].name);
        table += line;
    }
    table += "\n";
    for (const Setting& s : kSettings) {
        std::snprintf(line, sizeof(line), "  %-22s", OptionOf(s).c_str());
        table += line;
        for (std::size_t p = 0; p < count; ++p) {
            std::snprintf(line, sizeof(line), "%10s", FormatNumber(HostSettingValue(s, records[p])).c_str());
            table += line;
        }
        table += "\n";
    }
    for (std::size_t p = 0; p < count; ++p) {
        // Descriptions are appended as strings because their length is not bounded, whereas line
        // holds at most 159 characters and snprintf would cut them off.
        table += std::string("  ") + presets[p].name + ": " + presets[p].description + "\n";
    }
    return table;
}

}  // namespace tool
}  // namespace dtmf
