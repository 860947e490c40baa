// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "generate_command.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

#include "audio_writer.h"
#include "dtmf.h"
#include "interruption.h"
#include "option_checks.h"
#include "params/host_constants.h"
#include "resampler.h"
#include "symbols.h"

namespace dtmf {
namespace tool {
namespace {

// The coder renders at these two rates; other rates are converted from the
// one that divides them evenly.
constexpr int kCoderRate44 = 44100;
constexpr int kCoderRate48 = 48000;
constexpr int kTelephoneFileRate = 8000;  // .sln, and the default of .ul and .al

// A rate the coder renders itself comes back unchanged, which lets Run skip the resampler.
// Otherwise 22050 gives 44100, a 2 to 1 conversion, while 8000 is no multiple of 11025 and gives
// 48000, a 6 to 1 conversion.
int CoderRateFor(int rate)
{
    if (rate == kCoderRate44 || rate == kCoderRate48) return rate;
    return rate % 11025 == 0 ? kCoderRate44 : kCoderRate48;
}

// The text after the last dot, in lower case and without the dot: "Tone.ULAW" gives "ulaw". A dot
// before the last slash belongs to a directory, so "out.d/tone" gives an empty string, as does a
// name with no dot.
std::string ExtensionOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    std::string extension = path.substr(dot + 1);
    // The cast matters for bytes above 127: where char is signed they would reach tolower as
    // negative values, which is undefined.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// The encoding a telephone file name stands for, as the -e name; empty for
// other names.
std::string EncodingOfName(const std::string& extension)
{
    if (extension == "ul" || extension == "ulaw") return "ulaw";
    if (extension == "al" || extension == "alaw") return "alaw";
    if (extension == "sln") return "signed";
    return std::string();
}

// A word rounded to bits, left-aligned in 32 bits.
int LeftAlignedWord(double sample, int bits)
{
    const double scale = bits == 16 ? 32768.0 : 8388608.0;
    // Positive full scale has no code of its own, so the upper limit is one step lower: at 16
    // bits, 1.0 becomes 32767 and -1.0 becomes -32768.
    const double word = std::min(scale - 1.0, std::max(-scale, std::nearbyint(sample * scale)));
    // Multiplying also aligns negative words, where a left shift could be undefined. The clamp
    // above keeps the product within an int: 32767 * 65536 is 2147418112.
    return static_cast<int>(word) * (bits == 16 ? 65536 : 256);
}

}  // namespace

void cGenerateCommand::Register(CLI::App* app)
{
    // The members must hold their defaults before the options are added, because
    // capture_default_str copies the current values into the help text. Tone and pause start from
    // the tool's own constants, the rest from the library's parameters.
    cDTMFparameters defaults;
    DTMF_DefaultParameters(&defaults);
    m_nRate = defaults.m_nSampleRate;
    m_nTone = kGenerateToneMs;
    m_nPause = kGeneratePauseMs;
    m_nSilence = defaults.m_nSilenceDuration;
    m_fLevel = defaults.m_fToneLevel;
    std::vector<int> rates(std::begin(kTelephoneRates), std::end(kTelephoneRates));

    m_pCommand = app->add_subcommand("generate", "render SYMBOLS (0-9 A-D * #, ',' a pause) to an audio file");
    // Checked in Run, after the options: an unknown option is the complaint
    // then, not a missing argument.
    m_pCommand->add_option("SYMBOLS", m_Symbols, "symbols to render, any case; ',' is a pause");
    m_pCommand->add_option("-o,--output", m_Output,
                           "output file, its format chosen by the extension (.wav, .flac, .aiff, .au, .raw, "
                           ".ul/.ulaw and .al/.alaw for raw µ-law and A-law, .sln for raw 16-bit 8000 Hz, ...); "
                           "'-' writes raw samples to standard output")
        ->required();
    // The pointers to the rate, bits and encoding options are kept because Run needs count() to
    // tell a value the user typed from a default of the same value.
    m_pRateOption = m_pCommand
                        ->add_option("-r,--rate", m_nRate,
                                     "sample rate, Hz: the coder renders 44100 and 48000; the others are converted "
                                     "from them (8000 by default for .ul, .al and .sln)")
                        ->check(CLI::IsMember(rates))
                        ->capture_default_str();
    m_pBitsOption = m_pCommand->add_option("-b,--bits", m_nBits, "bits per linear sample")
                        ->check(CLI::IsMember({16, 24}))
                        ->capture_default_str();
    m_pEncodingOption = m_pCommand
                            ->add_option("-e,--encoding", m_Encoding,
                                         "'signed' linear PCM of -b bits, or 8-bit 'ulaw' (µ-law) or 'alaw' "
                                         "(raw, .wav, .au, ...)")
                            ->check(CLI::IsMember({"signed", "ulaw", "alaw"}))
                            ->capture_default_str();
    // The upper limit of 32767 on this and the next two durations is the largest int16_t, the type
    // Run narrows them to.
    m_pCommand->add_option("--tone", m_nTone,
                           "duration of each tone, ms, from its first sample to its last, its fade-in (about 1 ms) "
                           "and fade-out (about 9 ms) included: receivers measure a 40 ms tone as about 32 ms")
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

// Settles encoding and rate, renders at a coder rate, converts if needed and writes. Options that
// contradict each other return 2; symbols that do not parse and failures in rendering, conversion
// or writing return 1.
int cGenerateCommand::Run() const
{
    InstallInterruptionHandlers();
    std::string error;
    if (m_pCommand->get_option("SYMBOLS")->count() == 0) {
        std::fprintf(stderr, "dtmf: generate: SYMBOLS are required (see dtmf generate --help)\n");
        return 2;
    }
    // The output's encoding and rate: as asked, or as a telephone file name
    // stands for.
    const std::string extension = m_Output == "-" ? std::string() : ExtensionOf(m_Output);
    const std::string named = EncodingOfName(extension);
    // Local copies, since the file name may override the options and Run is const.
    std::string encoding = m_Encoding;
    int rate = m_nRate;
    if (!named.empty()) {
        // Only an encoding the user typed can clash: the default "signed" must not make a plain
        // .ul output fail.
        if (m_pEncodingOption->count() > 0 && m_Encoding != named) {
            std::fprintf(stderr, "dtmf: generate: a .%s file is %s; -e %s does not fit it\n", extension.c_str(),
                         named == "signed" ? "16-bit linear" : named.c_str(), m_Encoding.c_str());
            return 2;
        }
        encoding = named;
        // An explicit -r survives for .ul and .al, so -r 16000 writes 16000 Hz codes; .sln refuses
        // anything but 8000 just below.
        if (m_pRateOption->count() == 0) rate = kTelephoneFileRate;
        if (extension == "sln" && rate != kTelephoneFileRate) {
            std::fprintf(stderr, "dtmf: generate: a .sln file is 8000 Hz; use .raw for %d Hz\n", rate);
            return 2;
        }
        if (extension == "sln" && m_pBitsOption->count() > 0 && m_nBits != 16) {
            std::fprintf(stderr, "dtmf: generate: a .sln file is 16-bit; use .raw for %d bits\n", m_nBits);
            return 2;
        }
    }
    const bool coded = encoding != "signed";
    // The test is on the option's presence, not its value, so even -b 16 is refused here.
    if (coded && m_pBitsOption->count() > 0) {
        std::fprintf(stderr, "dtmf: generate: -b applies to linear samples; µ-law and A-law are 8-bit codes\n");
        return 2;
    }
    std::vector<int32_t> codes;
    if (!ParseSymbols(m_Symbols, &codes, &error)) {
        std::fprintf(stderr, "dtmf: generate: %s\n", error.c_str());
        return 1;
    }
    // Coded output is rendered as 16-bit linear words; the choice of code travels to the writer in
    // audio.encoding.
    const int bits = coded ? 16 : m_nBits;
    const int coderRate = CoderRateFor(rate);
    cDTMFparameters params;
    DTMF_DefaultParameters(&params);
    params.m_nSampleRate = coderRate;
    // 24-bit words arrive in 4-byte integers, so the sample count and the reads below depend on
    // this size.
    params.m_nBytePerOUTSample = static_cast<int16_t>(bits == 16 ? 2 : 4);
    params.m_nToneDuration = static_cast<int16_t>(m_nTone);
    params.m_nPauseDuration = static_cast<int16_t>(m_nPause);
    params.m_nSilenceDuration = static_cast<int16_t>(m_nSilence);
    params.m_fToneLevel = static_cast<float>(m_fLevel);

    // A zero handle means failure, and there is then nothing to delete; every later exit has to
    // delete the coder.
    const int32_t coder = DTMF_CreateCoder(static_cast<int32_t>(codes.size()), codes.data(), &params);
    if (coder == 0) {
        std::fprintf(stderr, "dtmf: generate: the coder cannot render %zu symbols with these durations "
                     "(the output would exceed 2 GB)\n", codes.size());
        return 1;
    }
    const void* words = DTMF_GenerateSignal(coder);
    const int32_t bytes = DTMF_GetOutputBufferSize(coder);
    bool ok = words != nullptr && bytes >= 0;
    if (!ok) {
        std::fprintf(stderr, "dtmf: generate: the coder failed\n");
        DTMF_DeleteObject(coder);
        return 1;
    }
    OutputSamples audio;
    audio.rate = rate;
    audio.bits = bits;
    audio.encoding = encoding == "ulaw" ? eOutputEncoding::kUlaw
                     : encoding == "alaw" ? eOutputEncoding::kAlaw
                                          : eOutputEncoding::kLinear;
    // Bytes to samples: 800 bytes are 400 samples at 16 bits and 200 at 24 bits.
    const std::size_t count = static_cast<std::size_t>(bytes / params.m_nBytePerOUTSample);
    if (coderRate == rate) {
        // The coder's own words, as they are.
        audio.samples.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            // The same left alignment as LeftAlignedWord, but in integers, so no rounding touches
            // the words: a 16-bit 1 becomes 65536, a 24-bit 1 becomes 256.
            audio.samples[i] = bits == 16 ? static_cast<int>(static_cast<const int16_t*>(words)[i]) * 65536
                                          : static_cast<int>(static_cast<const int32_t*>(words)[i]) * 256;
        }
    } else {
        std::vector<float> in(count);
        for (std::size_t i = 0; i < count; ++i) {
            // Dividing by a power of two is exact here, as a float's 24-bit significand holds
            // either word size in full.
            in[i] = bits == 16 ? static_cast<float>(static_cast<const int16_t*>(words)[i] / 32768.0)
                               : static_cast<float>(static_cast<const int32_t*>(words)[i] / 8388608.0);
        }
        std::vector<float> out;
        cResampler resampler;
        // Both Process calls share out: the first passes all the samples, the second has no input
        // and ends the stream. The chain stops at the first failure, so error describes that step.
        ok = resampler.Init(coderRate, rate, 1, &error) && resampler.Process(in.data(), count, &out, &error) &&
             resampler.Process(nullptr, 0, &out, &error);
        // No return here: control must still reach the deletion below, and ok then skips the
        // write.
        if (!ok) std::fprintf(stderr, "dtmf: generate: %s\n", error.c_str());
        audio.samples.resize(out.size());
        // Filtering can overshoot full scale, which LeftAlignedWord clamps instead of letting it
        // wrap.
        for (std::size_t i = 0; i < out.size(); ++i) audio.samples[i] = LeftAlignedWord(out[i], bits);
    }
    // audio now holds its own copy of the samples, so words is no longer needed.
    DTMF_DeleteObject(coder);
    if (ok) {
        ok = WriteAudio(m_Output, audio, &error);
        if (!ok) {
            const std::string name = m_Output == "-" ? "standard output" : m_Output;
            std::fprintf(stderr, "dtmf: %s: %s\n", name.c_str(), error.c_str());
        }
    }
    // An interruption outranks the result, even when the write succeeded.
    if (Interruption() != 0) return InterruptedStatus(Interruption());
    return ok ? 0 : 1;
}

}  // namespace tool
}  // namespace dtmf
