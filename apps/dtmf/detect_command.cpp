#include "detect_command.h"

#include <cstdio>

#include "option_checks.h"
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

// The decoder's channel 0 and channel 1 from a file's frames.
struct cDetectCommand::ChannelMap {
    std::size_t channels;  // of the file, 1 or 2
    bool right;    // the right channel alone
    bool both;     // left and right as they stand; else channel 1 is silent

    // Channel 1 is silent: the decoder then takes channel 0 alone as mono
    // input, which decodes as the pairs would.
    bool Mono() const { return !both || channels == 1; }

    // Channel 0 (mono) or the pairs, as the decoder takes them.
    void ToDecoderFrames(const float* frames, std::size_t count, std::vector<float>* out) const
    {
        if (Mono()) {
            out->resize(count);
            const std::size_t from = right ? 1 : 0;
            for (std::size_t i = 0; i < count; ++i) (*out)[i] = frames[i * channels + from];
            return;
        }
        out->assign(frames, frames + 2 * count);
    }
};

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
                        ->check(Within(1000, 768000))
                        ->group("Raw input");
    m_pChannelsOption = m_pCommand->add_option("-c,--channels", m_Raw.channels, "raw input: channels, 1 or 2")
                            ->check(Within(1, 64))
                            ->group("Raw input");
    m_pBitsOption = m_pCommand->add_option("-b,--bits", m_Raw.bits, "raw input: bits per sample, 8, 16, 24 or 32")
                        ->check(Within(1, 64))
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
    if (!m_Settings.Resolve(&params, &options, error)) return false;
    const ChannelMap map{static_cast<std::size_t>(channels), m_Channel == "right", m_Channel == "both"};
    if (map.Mono()) options |= DTMF_OPTION_MONO;
    params.m_nSampleRate = resample ? kResampleRate : source.Rate();
    params.m_nBytePerINSample = static_cast<int16_t>(resample || source.IsWide() ? 4 : 2);
    cSymbolDetector detector;
    if (!detector.Init(params, options, error)) return false;

    int64_t frames = 0;
    if (!Stream(&source, resample ? &resampler : nullptr, map, &detector, result->file, &frames, error)) return false;
    if (!detector.Finish(error)) return false;
    result->duration = static_cast<double>(frames) / source.Rate();
    result->symbols = detector.Symbols();
    return true;
}

bool cDetectCommand::Stream(cAudioSource* source, cResampler* resampler, const ChannelMap& map,
                            cSymbolDetector* detector, const std::string& label, int64_t* framesRead,
                            std::string* error) const
{
    const int channels = source->Channels();
    cProgressBar progress;
    progress.Start(label, source->Frames(), source->Rate());
    std::vector<float> block(static_cast<std::size_t>(kReadFrames * channels));
    std::vector<float> converted;
    std::vector<float> decoderFrames;
    bool ok = true;
    for (bool end = false; ok && !end;) {
        const int64_t got = source->Read(block.data(), kReadFrames, error);
        if (got < 0) {
            ok = false;
            break;
        }
        end = got == 0;
        *framesRead += got;
        const float* frames = block.data();
        std::size_t count = static_cast<std::size_t>(got);
        if (resampler != nullptr) {
            converted.clear();
            ok = resampler->Process(end ? nullptr : block.data(), count, &converted, error);
            frames = converted.data();
            count = converted.size() / static_cast<std::size_t>(channels);
        }
        map.ToDecoderFrames(frames, count, &decoderFrames);
        ok = ok && detector->Feed(decoderFrames.data(), count, error);
        progress.Update(*framesRead);
    }
    progress.Finish();
    return ok;
}

}  // namespace tool
}  // namespace dtmf
