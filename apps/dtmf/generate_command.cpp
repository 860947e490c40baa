// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "generate_command.h"

#include <cstdio>
#include <vector>

#include "audio_writer.h"
#include "dtmf.h"
#include "interruption.h"
#include "option_checks.h"
#include "symbols.h"

namespace dtmf {
namespace tool {

// Binds each option to a member of this object, so the object must outlive the parse and Run must
// come after it. The library's defaults are loaded first because capture_default_str records a
// member's value at the moment of the call: set later, they would be missing from the help text.
// The bit depth is the exception, keeping its initial 16 from the class.
void cGenerateCommand::Register(CLI::App* app)
{
    cDTMFparameters defaults;
    DTMF_DefaultParameters(&defaults);
    m_nRate = defaults.m_nSampleRate;
    m_nTone = defaults.m_nToneDuration;
    m_nPause = defaults.m_nPauseDuration;
    m_nSilence = defaults.m_nSilenceDuration;
    m_fLevel = defaults.m_fToneLevel;

    m_pCommand = app->add_subcommand("generate", "render SYMBOLS (0-9 A-D * #, ',' a pause) to an audio file");
    m_pCommand->add_option("SYMBOLS", m_Symbols, "symbols to render, any case; ',' is a pause")->required();
    m_pCommand->add_option("-o,--output", m_Output,
                           "output file, its format chosen by the extension (.wav, .flac, .aiff, .au, .raw, ...); "
                           "'-' writes raw little-endian PCM to standard output")
        ->required();
    m_pCommand->add_option("-r,--rate", m_nRate, "sample rate, Hz")
        ->check(CLI::IsMember({44100, 48000}))
        ->capture_default_str();
    m_pCommand->add_option("-b,--bits", m_nBits, "bits per sample")
        ->check(CLI::IsMember({16, 24}))
        ->capture_default_str();
    // The upper bound of 32767 is the largest int16_t, the type Run casts the three durations to,
    // so an accepted value cannot wrap.
    m_pCommand->add_option("--tone", m_nTone, "duration of each tone, ms")
        ->check(Within(1, 32767))
        ->capture_default_str();
    m_pCommand->add_option("--pause", m_nPause, "silence after each symbol, ms")
        ->check(Within(0, 32767))
        ->capture_default_str();
    m_pCommand->add_option("--silence", m_nSilence, "silence that each ',' stands for, ms")
        ->check(Within(0, 32767))
        ->capture_default_str();
    m_pCommand->add_option("--level", m_fLevel, "tone level, dB (0 dB: the two tones peak at full scale)")
        ->check(Within(-120, 0))
        ->capture_default_str();
}

// Parses the symbols, renders them all into one buffer, then writes that buffer out. The handlers
// go in first, so a signal during rendering is recorded and still decides the exit status at the
// end.
int cGenerateCommand::Run() const
{
    InstallInterruptionHandlers();
    std::string error;
    std::vector<int32_t> codes;
    if (!ParseSymbols(m_Symbols, &codes, &error)) {
        std::fprintf(stderr, "dtmf: generate: %s\n", error.c_str());
        return 1;
    }
    cDTMFparameters params;
    DTMF_DefaultParameters(&params);
    params.m_nSampleRate = m_nRate;
    // 24-bit samples travel in 4-byte words, 16-bit ones in 2-byte words.
    params.m_nBytePerOUTSample = static_cast<int16_t>(m_nBits == 16 ? 2 : 4);
    params.m_nToneDuration = static_cast<int16_t>(m_nTone);
    params.m_nPauseDuration = static_cast<int16_t>(m_nPause);
    params.m_nSilenceDuration = static_cast<int16_t>(m_nSilence);
    params.m_fToneLevel = static_cast<float>(m_fLevel);

    const int32_t coder = DTMF_CreateCoder(static_cast<int32_t>(codes.size()), codes.data(), &params);
    if (coder == 0) {
        std::fprintf(stderr, "dtmf: generate: the coder cannot render %zu symbols with these durations "
                     "(the output would exceed 2 GB)\n", codes.size());
        return 1;
    }
    // The coder stays alive until WriteAudio has finished reading words, so both outcomes below
    // fall through to the single delete instead of returning early.
    const void* words = DTMF_GenerateSignal(coder);
    const int32_t bytes = DTMF_GetOutputBufferSize(coder);
    bool ok = words != nullptr && bytes >= 0;
    if (!ok) {
        std::fprintf(stderr, "dtmf: generate: the coder failed\n");
    } else {
        // Bytes become a sample count: 96000 bytes of 2-byte words are 48000 samples, one second
        // at 48000 Hz.
        const PcmBuffer pcm{words, bytes / params.m_nBytePerOUTSample, params.m_nBytePerOUTSample, m_nRate};
        ok = WriteAudio(m_Output, pcm, &error);
        if (!ok) {
            const std::string name = m_Output == "-" ? "standard output" : m_Output;
            std::fprintf(stderr, "dtmf: %s: %s\n", name.c_str(), error.c_str());
        }
    }
    DTMF_DeleteObject(coder);
    // A recorded signal outranks the result of the write: SIGINT, number 2, gives 130 even when
    // the file was written.
    if (Interruption() != 0) return InterruptedStatus(Interruption());
    return ok ? 0 : 1;
}

}  // namespace tool
}  // namespace dtmf
