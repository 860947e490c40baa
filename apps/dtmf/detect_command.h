// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// detect_command.h - `dtmf detect FILE...`: decodes audio files with the
// library's decoder and prints each symbol as it is found, with its tone's
// start, duration and levels.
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
    // or standard output could not be written, 128 + the signal's number
    // when interrupted.
    int Run() const;

private:
    struct ChannelMap;  // what the decoder hears of a file's channels

    // Decodes file index of the list; false with result->error set.
    bool DecodeFile(std::size_t index, const RunSettings& settings, cOrderedOutput* out, FileResult* result) const;
    // What the decoder hears of a stereo file: from the whole file when it
    // can be read twice, else from the frames read ahead into *ahead.
    // *nonFinite counts the NaN and infinite samples of *ahead.
    bool ChooseChannels(cAudioSource* source, ChannelMap* map, std::vector<float>* ahead, int64_t* nonFinite,
                        FileResult* result) const;
    // Reads, resamples if needed and decodes the whole input.
    bool Stream(cAudioSource* source, std::vector<float> ahead, int64_t nonFinite, cResampler* resampler,
                const ChannelMap& map, cSymbolDetector* detector, bool progressBar, FileResult* result) const;
    bool CheckRawOptions(std::string* error) const;

    CLI::App* m_pCommand = nullptr;
    std::vector<std::string> m_Files;
    bool m_bJson = false;
    int m_nJobs = 1;
    std::string m_Channel = "both";  // left, right or both
    std::string m_Type = "auto";
    RawFormat m_Raw;
    CLI::Option* m_pRateOption = nullptr;
    CLI::Option* m_pChannelsOption = nullptr;
    CLI::Option* m_pBitsOption = nullptr;
    cDecoderSettings m_Settings;
};

}  // namespace tool
}  // namespace dtmf

#endif
