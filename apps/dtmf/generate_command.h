// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// generate_command.h - `dtmf generate SYMBOLS -o FILE`: renders symbols with
// the library's coder and writes them as audio.
#ifndef DTMF_TOOL_GENERATE_COMMAND_H
#define DTMF_TOOL_GENERATE_COMMAND_H

#include <string>

#include <CLI/CLI.hpp>

namespace dtmf {
namespace tool {

class cGenerateCommand {
public:
    // Adds the subcommand and its options to app.
    void Register(CLI::App* app);
    bool Chosen() const { return m_pCommand != nullptr && m_pCommand->parsed(); }
    // Returns the exit status; reports a failure on standard error.
    int Run() const;

private:
    CLI::App* m_pCommand = nullptr;
    CLI::Option* m_pRateOption = nullptr;
    CLI::Option* m_pBitsOption = nullptr;
    CLI::Option* m_pEncodingOption = nullptr;
    std::string m_Encoding = "signed";
    std::string m_Symbols;
    std::string m_Output;
    int m_nRate = 0;
    int m_nBits = 16;
    int m_nTone = 0;
    int m_nPause = 0;
    int m_nSilence = 0;
    double m_fLevel = 0.0;
};

}  // namespace tool
}  // namespace dtmf

#endif
