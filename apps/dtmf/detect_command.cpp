// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "detect_command.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>

#include "interruption.h"
#include "params/host_constants.h"
#include "option_checks.h"
#include "progress_bar.h"
#include "sample_conversion.h"

namespace dtmf {
namespace tool {
namespace {

constexpr int64_t kReadFrames = 4096;
constexpr double kAheadSeconds = 1.0;  // read ahead of a pipe to compare its channels
// A channel is silent when no sample reaches one 16-bit step; two channels
// are the same when their difference stays 40 dB below the louder one.
constexpr float kSilentPeak = 1.0f / 32768.0f;
constexpr float kSameChannelsRatio = 0.01f;


// True when the library creates a decoder with these settings at rate.
bool DecoderTakes(cDTMFparameters params, int32_t options, int rate)
{
    params.m_nSampleRate = rate;
    const int32_t handle = DTMF_CreateDecoder(1, options, &params);
    if (handle == 0) return false;
    DTMF_DeleteObject(handle);
    return true;
}

// The rate the decoder runs at for a file at rate: its own when the
// receiver takes it.
int DecoderRateFor(const cDTMFparameters& params, int32_t options, int rate)
{
    if (DecoderTakes(params, options, rate)) return rate;
    if ((options & DTMF_OPTION_TELEPHONE) == 0) return kStandardFallbackRate;
    for (const int candidate : kTelephoneFallbackRates)
        if (candidate >= rate) return candidate;
    return kTelephoneFallbackRates[sizeof kTelephoneFallbackRates / sizeof kTelephoneFallbackRates[0] - 1];
}

// Peaks of a stretch of stereo frames: each channel's, and their difference's.
struct ChannelPeaks {
    float left = 0.0f;
    float right = 0.0f;
    float difference = 0.0f;

    void Add(const float* frames, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            const float l = frames[2 * i];
            const float r = frames[2 * i + 1];
            left = std::max(left, std::fabs(l));
            right = std::max(right, std::fabs(r));
            difference = std::max(difference, std::fabs(l - r));
        }
    }

    // The same from 16-bit words. A word w is the float sample w / 32768
    // exactly, and so is the difference of two: the peaks are the same.
    void Add(const int16_t* frames, std::size_t count)
    {
        int32_t l = 0;
        int32_t r = 0;
        int32_t d = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const int32_t a = frames[2 * i];
            const int32_t b = frames[2 * i + 1];
            l = std::max(l, std::abs(a));
            r = std::max(r, std::abs(b));
            d = std::max(d, std::abs(a - b));
        }
        const float unit = static_cast<float>(1.0 / kScale16);
        left = std::max(left, static_cast<float>(l) * unit);
        right = std::max(right, static_cast<float>(r) * unit);
        difference = std::max(difference, static_cast<float>(d) * unit);
    }

    // Whether the channels are already known to be decoded as their
    // difference, whatever follows: both sound, and the difference clears
    // the identical-channels bar of the loudest peak words can reach (full
    // scale, 1).
    bool DifferenceDecided() const
    {
        return left >= kSilentPeak && right >= kSilentPeak && difference > kSameChannelsRatio * 1.0f;
    }
};

// Non-finite samples become silence; returns how many there were.
int64_t SilenceNonFinite(float* samples, std::size_t count)
{
    int64_t bad = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::isfinite(samples[i])) {
            samples[i] = 0.0f;
            ++bad;
        }
    }
    return bad;
}

}  // namespace

// The decoder's channel 0 and channel 1 from a file's frames.
struct cDetectCommand::ChannelMap {
    std::size_t channels;  // of the file, 1 or 2
    bool right;    // the right channel alone
    bool both;     // left minus right; else one channel alone, as mono input

    bool Mono() const { return !both || channels == 1; }

    // Channel 0 (mono) or the pairs, as the decoder takes them, from count
    // of the file's frames: those frames themselves when they already are
    // (a mono file, or pairs), else the one channel copied into *picked.
    template <typename Sample>
    const Sample* DecoderFrames(const Sample* frames, std::size_t count, std::vector<Sample>* picked) const
    {
        if (channels == 1 || !Mono()) return frames;
        picked->resize(count);
        const std::size_t from = right ? 1 : 0;
        for (std::size_t i = 0; i < count; ++i) (*picked)[i] = frames[i * channels + from];
        return picked->data();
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
                     "(a tone equally in both channels cancels; when the two channels are the same, or "
                     "one is silent, the other is decoded alone); a mono file is its left channel")
        ->check(CLI::IsMember({"left", "right", "both"}))
        ->capture_default_str();
    m_pCommand->add_option("-j,--jobs", m_nJobs, "files decoded at the same time; output stays in their order")
        ->check(Within(1, 256))
        ->capture_default_str();
    m_pCommand->add_option("-t,--type", m_Type, "input type: 'raw' for headerless little-endian PCM, "
                                                "else what libsndfile finds")
        ->check(CLI::IsMember({"auto", "raw"}))
        ->capture_default_str()
        ->group("Raw input");
    m_pRateOption = m_pCommand->add_option("-r,--rate", m_Raw.rate, "raw input: sample rate, Hz")
                        ->check(Within(kMinRate, kMaxRate))
                        ->group("Raw input");
    m_pChannelsOption = m_pCommand->add_option("-c,--channels", m_Raw.channels, "raw input: channels, 1 or 2")
                            ->check(Within(1, 64))
                            ->group("Raw input");
    m_pBitsOption = m_pCommand->add_option("-b,--bits", m_Raw.bits, "raw input: bits per sample, 8, 16, 24 or 32")
                        ->check(Within(1, 64))
                        ->group("Raw input");
    m_Settings.AddOptions(m_pCommand);
    m_pCommand->footer(
        "Receivers: the telephone receiver (the default) is for recordings, calls and live lines: key\n"
        "presses of any length, speech, music, noise and dial tone around them, at the file's own rate\n"
        "(8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000, 88200 or 96000 Hz; others are\n"
        "resampled). The standard receiver (--receiver standard, or any --preset) decodes exactly what\n"
        "generate and the library's coder send, at 44100 or 48000 Hz (others resampled to 48000 Hz).\n"
        "Each symbol is printed as it is found: its tone's start and duration (s) and the levels of its\n"
        "low and high tone (dB of a full-scale sine); then a line per file with all its symbols.\n"
        "Rates outside 4000..384000 Hz are refused; NaN or infinite samples are taken as silence, with\n"
        "a warning. Interrupted (Ctrl-C, SIGTERM), detect prints what it found and exits 130 or 143.\n\n" +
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
    RunSettings settings;
    if (!m_Settings.Resolve(&settings.params, &settings.options, &error)) {
        std::fprintf(stderr, "dtmf: detect: %s\n", error.c_str());
        return 2;
    }
    settings.receiver = m_Settings.Receiver();
    settings.preset = m_Settings.PresetName();
    InstallInterruptionHandlers();

    const std::size_t count = m_Files.size();
    std::vector<FileResult> results(count);
    std::vector<char> started(count, 0);  // not vector<bool>: workers set their own entries
    cOrderedOutput out(count);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&]() {
        for (std::size_t i; (i = next++) < count;) {
            if (Interruption() != 0 || !out.Failure().empty()) {
                out.Finish(i);
                continue;
            }
            started[i] = 1;
            if (!DecodeFile(i, settings, &out, &results[i])) {
                std::fprintf(stderr, "dtmf: %s: %s\n", results[i].file.c_str(), results[i].error.c_str());
                failed = true;
            } else if (!m_bJson) {
                out.Write(i, SummaryLine(results[i]));
            }
            out.Finish(i);
        }
    };
    // One file (above all standard input) is decoded on this thread, where
    // a signal interrupts its reads.
    const std::size_t jobs = std::min<std::size_t>(static_cast<std::size_t>(m_nJobs), count);
    if (jobs <= 1) {
        work();
    } else {
        std::vector<std::thread> workers;
        for (std::size_t j = 0; j < jobs; ++j) workers.emplace_back(work);
        for (std::thread& t : workers) t.join();
    }

    const int signal = Interruption();
    if (m_bJson) {
        std::vector<FileResult> reported;
        for (std::size_t i = 0; i < count; ++i)
            if (started[i] != 0) reported.push_back(results[i]);
        out.WriteNow(JsonReport(settings, reported, signal != 0));
    }
    const std::string failure = out.Failure();
    if (!failure.empty()) std::fprintf(stderr, "dtmf: standard output: %s\n", failure.c_str());
    if (signal != 0) return InterruptedStatus(signal);
    return failed || !failure.empty() ? 1 : 0;
}

bool cDetectCommand::ChooseChannels(cAudioSource* source, ChannelMap* map, std::vector<float>* ahead,
                                    int64_t* nonFinite, FileResult* result) const
{
    // Identical channels cancel in their difference, and a silent one adds
    // nothing to it: the other is then decoded alone.
    ChannelPeaks peaks;
    const bool whole = source->Seekable();
    // A whole file of 16-bit samples is compared in its own words: no
    // conversion, and nothing is kept.
    const bool words = whole && source->IsPcm16();
    std::vector<float> block(words ? 0 : static_cast<std::size_t>(2 * kReadFrames));
    std::vector<int16_t> wordBlock(words ? static_cast<std::size_t>(2 * kReadFrames) : 0);
    const int64_t limit = whole ? -1 : static_cast<int64_t>(kAheadSeconds * source->Rate());
    for (int64_t read = 0; limit < 0 || read < limit;) {
        const int64_t want = limit < 0 ? kReadFrames : std::min(kReadFrames, limit - read);
        const int64_t got = words ? source->Read(wordBlock.data(), want, &result->error)
                                  : source->Read(block.data(), want, &result->error);
        if (got < 0) return false;
        if (got == 0) break;
        if (words) {
            peaks.Add(wordBlock.data(), static_cast<std::size_t>(got));
            if (peaks.DifferenceDecided()) break;  // the rest of the file need not be read twice
        } else {
            const std::size_t samples = static_cast<std::size_t>(2 * got);
            const int64_t bad = SilenceNonFinite(block.data(), samples);
            if (!whole) *nonFinite += bad;
            peaks.Add(block.data(), static_cast<std::size_t>(got));
            if (!whole)
                ahead->insert(ahead->end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(samples));
        }
        read += got;
        if (Interruption() != 0) break;
    }
    if (whole && !source->Rewind()) {
        result->error = "cannot read the file a second time";
        return false;
    }
    const std::string scope = whole ? "" : " in the first second";
    const float louder = std::max(peaks.left, peaks.right);
    if (louder < kSilentPeak) {
        result->channel = "left-minus-right";
    } else if (peaks.right < kSilentPeak) {
        map->both = false;
        result->channel = "left";
        result->channelReason = "right channel silent" + scope;
    } else if (peaks.left < kSilentPeak) {
        map->both = false;
        map->right = true;
        result->channel = "right";
        result->channelReason = "left channel silent" + scope;
    } else if (peaks.difference <= kSameChannelsRatio * louder) {
        map->both = false;
        result->channel = "left";
        result->channelReason = "channels identical" + scope;
    } else {
        result->channel = "left-minus-right";
    }
    return true;
}

bool cDetectCommand::DecodeFile(std::size_t index, const RunSettings& settings, cOrderedOutput* out,
                                FileResult* result) const
{
    const std::string& path = m_Files[index];
    result->file = path == "-" ? "(standard input)" : path;
    RawFormat raw = m_Raw;
    raw.enabled = m_Type == "raw";
    cAudioSource source;
    if (!source.Open(path, raw, &result->error)) return false;
    const int channels = source.Channels();
    if (channels != 1 && channels != 2) {
        result->error = "unsupported channel count " + std::to_string(channels) + " (mono or stereo only)";
        return false;
    }
    if (!CheckRate(source.Rate(), &result->error)) return false;
    if (channels == 1 && m_Channel == "right") {
        result->error = "--channel right needs two channels; this input is mono";
        return false;
    }
    result->rate = source.Rate();
    result->channels = channels;

    ChannelMap map{static_cast<std::size_t>(channels), m_Channel == "right", m_Channel == "both"};
    std::vector<float> ahead;
    int64_t nonFinite = 0;
    if (channels == 1) {
        result->channel = "left";
    } else if (!map.both) {
        result->channel = map.right ? "right" : "left";
    } else if (!ChooseChannels(&source, &map, &ahead, &nonFinite, result)) {
        return false;
    }

    cDTMFparameters params = settings.params;
    int32_t options = settings.options;
    if (map.Mono()) options |= DTMF_OPTION_MONO;
    const int rate = DecoderRateFor(params, options, source.Rate());
    const bool resample = rate != source.Rate();
    result->decodedRate = rate;
    cResampler resampler;
    if (resample && !resampler.Init(source.Rate(), rate, static_cast<unsigned>(channels), &result->error)) {
        return false;
    }
    params.m_nSampleRate = rate;
    params.m_nBytePerINSample = static_cast<int16_t>(resample || source.IsWide() ? 4 : 2);
    cSymbolDetector detector;
    cSymbolDetector::Listener listener;
    if (!m_bJson) {
        const std::string file = result->file;
        listener = [out, index, file](const DetectedSymbol& s) { out->Write(index, SymbolLine(file, s)); };
    }
    if (!detector.Init(params, options, listener, &result->error)) return false;

    const bool progressBar = m_nJobs == 1 || m_Files.size() == 1;
    if (!Stream(&source, std::move(ahead), nonFinite, resample ? &resampler : nullptr, map, &detector, progressBar,
                result))
        return false;
    if (!detector.Finish(&result->error)) return false;
    result->symbols = detector.Symbols();
    return true;
}

bool cDetectCommand::Stream(cAudioSource* source, std::vector<float> ahead, int64_t nonFinite,
                            cResampler* resampler, const ChannelMap& map, cSymbolDetector* detector,
                            bool progressBar, FileResult* result) const
{
    const int channels = source->Channels();
    cProgressBar progress;
    if (progressBar) progress.Start(result->file, source->Frames(), source->Rate());
    int64_t framesRead = 0;
    bool ok = true;
    // 16-bit samples at the decoder's rate are its words as they are read:
    // the same words as through floats (16-bit PCM has no NaN), without the
    // two conversions.
    if (resampler == nullptr && ahead.empty() && source->IsPcm16()) {
        std::vector<int16_t> block(static_cast<std::size_t>(kReadFrames * channels));
        std::vector<int16_t> picked;
        for (;;) {
            int64_t got = source->Read(block.data(), kReadFrames, &result->error);
            if (got < 0) {
                ok = false;
                break;
            }
            if (Interruption() != 0) {
                result->interrupted = true;
                got = 0;
            }
            if (got == 0) break;
            framesRead += got;
            const std::size_t count = static_cast<std::size_t>(got);
            ok = detector->Feed(map.DecoderFrames(block.data(), count, &picked), count, &result->error);
            if (!ok) break;
            if (progressBar) progress.Update(framesRead);
        }
    } else {
        std::vector<float> block(static_cast<std::size_t>(kReadFrames * channels));
        std::vector<float> converted;
        std::vector<float> picked;
        // The frames read ahead come first, then the rest of the stream.
        std::size_t aheadUsed = 0;
        for (bool end = false; ok && !end;) {
            int64_t got = 0;
            if (aheadUsed < ahead.size()) {
                const std::size_t n = std::min(block.size(), ahead.size() - aheadUsed);
                std::copy(ahead.begin() + static_cast<std::ptrdiff_t>(aheadUsed),
                          ahead.begin() + static_cast<std::ptrdiff_t>(aheadUsed + n), block.begin());
                aheadUsed += n;
                got = static_cast<int64_t>(n) / channels;
            } else {
                got = source->Read(block.data(), kReadFrames, &result->error);
                if (got < 0) {
                    ok = false;
                    break;
                }
                nonFinite += SilenceNonFinite(block.data(), static_cast<std::size_t>(got * channels));
            }
            if (Interruption() != 0) {
                result->interrupted = true;
                got = 0;
            }
            end = got == 0;
            framesRead += got;
            const float* frames = block.data();
            std::size_t count = static_cast<std::size_t>(got);
            if (resampler != nullptr) {
                converted.clear();
                ok = resampler->Process(end ? nullptr : block.data(), count, &converted, &result->error);
                frames = converted.data();
                count = converted.size() / static_cast<std::size_t>(channels);
            }
            ok = ok && detector->Feed(map.DecoderFrames(frames, count, &picked), count, &result->error);
            if (progressBar) progress.Update(framesRead);
        }
    }
    if (progressBar) progress.Finish();
    result->duration = static_cast<double>(framesRead) / source->Rate();
    if (nonFinite > 0) {
        const std::string warning = std::to_string(nonFinite) + " samples were NaN or infinite and were taken as silence";
        result->warnings.push_back(warning);
        std::fprintf(stderr, "dtmf: %s: warning: %s\n", result->file.c_str(), warning.c_str());
    }
    return ok;
}

}  // namespace tool
}  // namespace dtmf
