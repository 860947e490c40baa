// detect_command.h - `dtmf detect FILE...`: decodes audio files with the
// library's decoder and prints their symbols with the times they were
// accepted.
#ifndef DTMF_TOOL_DETECT_COMMAND_H
#define DTMF_TOOL_DETECT_COMMAND_H

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "audio_source.h"
#include "decoder_settings.h"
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
    // Decodes every file; returns the exit status (1 when any file failed).
    int Run() const;

private:
    struct ChannelMap;  // what the decoder hears of a file's channels

    bool DecodeFile(const std::string& path, FileResult* result, std::string* error) const;
    // Reads, resamples if needed and decodes the whole input.
    bool Stream(cAudioSource* source, cResampler* resampler, const ChannelMap& map, cSymbolDetector* detector,
                const std::string& label, int64_t* framesRead, std::string* error) const;
    bool CheckRawOptions(std::string* error) const;

    CLI::App* m_pCommand = nullptr;
    std::vector<std::string> m_Files;
    bool m_bJson = false;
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
