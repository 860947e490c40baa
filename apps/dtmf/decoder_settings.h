// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// decoder_settings.h - the decoder's options of `dtmf detect`: a named
// preset, then any setting of the record given on the command line.
#ifndef DTMF_TOOL_DECODER_SETTINGS_H
#define DTMF_TOOL_DECODER_SETTINGS_H

#include <cstdint>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "dtmf.h"

namespace dtmf {
namespace tool {

class cDecoderSettings {
public:
    cDecoderSettings();

    // Adds --receiver, --preset, --dither and one option per decoder field
    // of the record.
    void AddOptions(CLI::App* app);

    // The receiver's record (the telephone receiver's, or the standard
    // receiver's preset) with the given options applied over it, and the
    // decoder's option bits; false with a message when the settings do not
    // fit together (a minimum above its maximum, a preset for the telephone
    // receiver).
    bool Resolve(cDTMFparameters* params, int32_t* options, std::string* error) const;

    // "telephone" or "standard": --receiver, else standard when a preset is
    // named, else telephone.
    std::string Receiver() const;
    // The standard receiver's preset, empty for the telephone receiver.
    std::string PresetName() const;

    // Every setting with its value in each preset, for --help.
    static std::string PresetTable();

private:
    struct Value {
        int whole = 0;       // millisecond settings
        double number = 0.0; // the others
        CLI::Option* option = nullptr;
    };

    std::string m_Receiver = "telephone";
    std::string m_Preset = "default";
    CLI::Option* m_pReceiverOption = nullptr;
    CLI::Option* m_pPresetOption = nullptr;
    bool m_bDither = false;
    std::vector<Value> m_Values;  // one per entry of the settings table
};

}  // namespace tool
}  // namespace dtmf

#endif
