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

    // Adds --preset, --dither and one option per decoder field of the record.
    void AddOptions(CLI::App* app);

    // The preset's record with the given options applied over it, and the
    // decoder's option bits; false with a message when the settings do not
    // fit together (a minimum above its maximum).
    bool Resolve(cDTMFparameters* params, int32_t* options, std::string* error) const;

    // Every setting with its value in each preset, for --help.
    static std::string PresetTable();

private:
    struct Value {
        int whole = 0;       // millisecond settings
        double number = 0.0; // the others
        CLI::Option* option = nullptr;
    };

    std::string m_Preset = "default";
    bool m_bDither = false;
    std::vector<Value> m_Values;  // one per entry of the settings table
};

}  // namespace tool
}  // namespace dtmf

#endif
