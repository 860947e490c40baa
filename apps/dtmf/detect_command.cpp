#include "detect_command.h"

#include <cstdio>

#include "progress_bar.h"
#include "resampler.h"
#include "symbol_detector.h"

namespace dtmf {
namespace tool {
namespace {

constexpr int kResampleRate = 48000;   // for files at other rates than the decoder's two
constexpr int64_t kReadFrames = 4096;

bool DecoderRate(int rate)
{
    return rate == 44100 || rate == 48000;
}

}  // namespace

void cDetectCommand::Register(CLI::App* app)
{
    m_pCommand = app->add_subcommand("detect", "decode the DTMF symbols of audio files");
    m_pCommand->add_option("FILE", m_Files, "audio files, '-' for standard input")->required();
    m_pCommand->add_flag("--json", m_bJson, "print one JSON document instead of text");
    m_pCommand
        ->add_option("--channel", m_Channel,
                     "what the decoder hears: 'left' or 'right' alone, or 'both', left minus right "
                     "(a tone equally in both channels cancels); a mono file is its left channel")
        ->check(CLI::IsMember({"left", "right", "both"}))
        ->capture_default_str();
    m_pCommand->add_option("-t,--type", m_Type, "input type: 'raw' for headerless little-endian PCM, "
                                                "else what libsndfile finds")
        ->check(CLI::IsMember({"auto", "raw"}))
        ->capture_default_str()
        ->group("Raw input");
    m_pRateOption = m_pCommand->add_option("-r,--rate", m_Raw.rate, "raw input: sample rate, Hz")
                        ->check(CLI::Range(1000, 768000))
                        ->group("Raw input");
    m_pChannelsOption = m_pCommand->add_option("-c,--channels", m_Raw.channels, "raw input: channels, 1 or 2")
                            ->check(CLI::Range(1, 64))
                            ->group("Raw input");
    m_pBitsOption = m_pCommand->add_option("-b,--bits", m_Raw.bits, "raw input: bits per sample, 8, 16, 24 or 32")
                        ->check(CLI::Range(1, 64))
                        ->group("Raw input");
    m_Settings.AddOptions(m_pCommand);
    m_pCommand->footer("Files at other rates than 44100 and 48000 Hz are resampled to 48000 Hz.\n"
                       "Times are those of the sample at which the decoder accepted each symbol.\n\n" +
                       cDecoderSettings::PresetTable());
}

bool cDetectCommand::CheckRawOptions(std::string* error) const
{
    const bool any = m_pRateOption->count() + m_pChannelsOption->count() + m_pBitsOption->count() > 0;
    if (m_Type == "raw") {
        if (m_pRateOption->count() == 0 || m_pChannelsOption->count() == 0 || m_pBitsOption->count() == 0) {
            *error = "-t raw needs -r RATE, -c CHANNELS and -b BITS";
            return false;
        }
    } else if (any) {
        *error = "-r, -c and -b describe raw input and need -t raw";
        return false;
    }
    return true;
}

int cDetectCommand::Run() const
{
    std::string error;
    if (!CheckRawOptions(&error)) {
        std::fprintf(stderr, "dtmf: detect: %s\n", error.c_str());
        return 2;
    }
    cDTMFparameters params;
    int32_t options = 0;
    if (!m_Settings.Resolve(&params, &options, &error)) {
        std::fprintf(stderr, "dtmf: detect: %s\n", error.c_str());
        return 2;
    }
    std::vector<FileResult> results;
    int status = 0;
    for (const std::string& path : m_Files) {
        FileResult result;
        result.file = path == "-" ? "(standard input)" : path;
        if (!DecodeFile(path, &result, &error)) {
            std::fprintf(stderr, "dtmf: %s: %s\n", result.file.c_str(), error.c_str());
            status = 1;
            continue;
        }
        if (m_bJson) {
            results.push_back(result);
        } else {
            std::fputs(TextReport(result).c_str(), stdout);
            std::fflush(stdout);
        }
    }
    if (m_bJson) std::fputs(JsonReport(results).c_str(), stdout);
    return status;
}

bool cDetectCommand::DecodeFile(const std::string& path, FileResult* result, std::string* error) const
{
    RawFormat raw = m_Raw;
    raw.enabled = m_Type == "raw";
    cAudioSource source;
    if (!source.Open(path, raw, error)) return false;
    const int channels = source.Channels();
    if (channels != 1 && channels != 2) {
        *error = "unsupported channel count " + std::to_string(channels) + " (mono or stereo only)";
        return false;
    }
    if (channels == 1 && m_Channel == "right") {
        *error = "--channel right needs two channels; this input is mono";
        return false;
    }
    result->rate = source.Rate();
    result->channels = channels;

    const bool resample = !DecoderRate(source.Rate());
    cResampler resampler;
    if (resample && !resampler.Init(source.Rate(), kResampleRate, static_cast<unsigned>(channels), error)) {
        return false;
    }
    cDTMFparameters params;
    int32_t options = 0;
    m_Settings.Resolve(&params, &options, error);
    params.m_nSampleRate = resample ? kResampleRate : source.Rate();
    params.m_nBytePerINSample = static_cast<int16_t>(resample || source.IsWide() ? 4 : 2);
    cSymbolDetector detector;
    if (!detector.Init(params, options, error)) return false;

    cProgressBar progress;
    progress.Start(result->file, source.Frames(), source.Rate());
    std::vector<float> block(static_cast<std::size_t>(kReadFrames * channels));
    std::vector<float> converted;
    std::vector<float> pairs;
    int64_t framesRead = 0;
    bool ok = true;
    for (bool end = false; ok && !end;) {
        const int64_t got = source.Read(block.data(), kReadFrames, error);
        if (got < 0) {
            ok = false;
            break;
        }
        end = got == 0;
        framesRead += got;
        const float* frames = block.data();
        std::size_t count = static_cast<std::size_t>(got);
        if (resample) {
            converted.clear();
            ok = resampler.Process(end ? nullptr : block.data(), count, &converted, error);
            frames = converted.data();
            count = converted.size() / static_cast<std::size_t>(channels);
        }
        // Channel 0 and channel 1 of the decoder from the chosen channels.
        pairs.resize(2 * count);
        for (std::size_t i = 0; i < count; ++i) {
            const float left = frames[i * channels];
            const float right = channels == 2 ? frames[i * channels + 1] : 0.0f;
            pairs[2 * i] = m_Channel == "right" ? right : left;
            pairs[2 * i + 1] = m_Channel == "both" ? right : 0.0f;
        }
        ok = ok && detector.Feed(pairs.data(), count, error);
        progress.Update(framesRead);
    }
    progress.Finish();
    if (!ok || !detector.Finish(error)) return false;
    result->duration = static_cast<double>(framesRead) / source.Rate();
    result->symbols = detector.Symbols();
    return true;
}

}  // namespace tool
}  // namespace dtmf
