// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// detect_command.h - `dtmf detect FILE...`: decodes audio files with the
// library's decoder and prints each symbol as it is found, with its tone's
// start, duration, levels, confidence and channel.
#ifndef DTMF_TOOL_DETECT_COMMAND_H
#define DTMF_TOOL_DETECT_COMMAND_H

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "audio_source.h"
#include "decoder_settings.h"
#include "ordered_output.h"
#include "report.h"
#include "resampler.h"
#include "symbol_detector.h"

namespace dtmf {
namespace tool {

class cDetectCommand {
public:
    // Adds the subcommand and its options to app.
    void Register(CLI::App* app);
    bool Chosen() const { return m_pCommand != nullptr && m_pCommand->parsed(); }
    // Decodes every file; returns the exit status: 1 when any file failed
    // or standard output could not be written, 2 for options that do not
    // fit together, 128 + the signal's number when interrupted.
    int Run() const;

private:
    struct ChannelMap;  // what the decoder hears of a file's channels

    // Decodes file index of the list; false with result->error set.
    bool DecodeFile(std::size_t index, const RunSettings& settings, cOrderedOutput* out, FileResult* result) const;
    // Reads, resamples if needed and decodes the whole input.
    bool Stream(cAudioSource* source, cResampler* resampler, const ChannelMap& map, cSymbolDetector* detector,
                bool progressBar, FileResult* result) const;
    bool CheckOptions(const RunSettings& settings, std::string* error) const;

    CLI::App* m_pCommand = nullptr;
    std::vector<std::string> m_Files;
    bool m_bJson = false;
    bool m_bJsonLines = false;
    int m_nJobs = 1;
    std::string m_Channel = "auto";  // auto, per-channel, difference, left or right
    double m_fMinConfidence = 0.0;
    std::string m_Type = "auto";
    std::string m_Encoding = "signed";
    RawFormat m_Raw;
    CLI::Option* m_pRateOption = nullptr;
    CLI::Option* m_pChannelsOption = nullptr;
    CLI::Option* m_pBitsOption = nullptr;
    CLI::Option* m_pEncodingOption = nullptr;
    cDecoderSettings m_Settings;
};

}  // namespace tool
}  // namespace dtmf

#endif
