// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The decoders the quality report rates: this library's standard receiver
// with the record's defaults and each of the tool's presets, its telephone
// receiver at 8 kHz mono and 44.1 kHz stereo, and SpanDSP when built in.
#ifndef DTMF_BENCH_QUALITY_CONFIGS_H
#define DTMF_BENCH_QUALITY_CONFIGS_H

#include <string>
#include <vector>

#include "dtmf.h"

namespace dtmf {
namespace quality {

constexpr int kLibraryRate = 44100;
constexpr int kSpanDspRate = 8000;

enum class Receiver { kLibrary, kTelephone, kSpanDsp };

struct Config {
    std::string key;    // column key in the CSV files
    std::string title;  // column heading in the table
    bool library = true;  // this library's decoder, either receiver
    Receiver receiver = Receiver::kLibrary;
    int rate = kLibraryRate;
    bool stereo = true;
    ::cDTMFparameters params{};
    double tone_ms = 45.0;  // timing of the families that do not vary it
    double pause_ms = 55.0;
};

// The decoders in the order of the table's columns.
std::vector<Config> Configs();

// "--try BASE:FIELD=VALUE,..." adds a column "try": the configuration of
// that key (defaults, preset_keypad, ...) with the fields changed; false for
// an unknown key or field.
bool AddTrial(std::vector<Config>* configs, const std::string& request);

}  // namespace quality
}  // namespace dtmf

#endif
