// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "detect_command.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>

#include "interruption.h"
#include "option_checks.h"
#include "params/host_constants.h"
#include "progress_bar.h"
#include "sample_conversion.h"

namespace dtmf {
namespace tool {
namespace {

// Runs the detect subcommand: it checks the options, decodes the files on one or more threads and
// reports symbols as text, JSON or JSON Lines. Run resolves the settings once and shares them
// read-only; each worker claims a file index, and DecodeFile opens the source, settles channels
// and rate, and sets up the detector. Stream then moves blocks from source to detector, through a
// resampler when the rates differ. Symbols leave through a listener as they are found, and
// cOrderedOutput receives them under their file's index. A signal ends the reading, but what was
// found is still reported before the exit status tells of it.
constexpr int64_t kReadFrames = 4096;
// libsndfile waits for every frame it is asked for: a live stream read
// through it is asked for this much at a time.
constexpr int kLiveReadsPerSecond = 100;
constexpr double kMaxMinConfidenceDb = 100.0;

// True when the library creates a decoder with these settings at rate.
bool DecoderTakes(cDTMFparameters params, int32_t options, int rate)
{
    // The record was passed by value, so setting the rate here leaves the caller's record alone.
    // The decoder is created only for the answer, with 0 meaning refused, and is deleted at once.
    params.m_nSampleRate = rate;
    const int32_t handle = DTMF_CreateDecoder(1, options, &params);
    if (handle == 0) return false;
    DTMF_DeleteObject(handle);
    return true;
}

// The rate the decoder runs at for a file at rate: its own when the
// receiver takes it. The rates a receiver takes do not depend on how its
// channels are decoded, so that is left out of the question.
int DecoderRateFor(const cDTMFparameters& params, int32_t options, int rate)
{
    options &= ~DTMF_OPTION_PER_CHANNEL;
    if (DecoderTakes(params, options, rate)) return rate;
    if ((options & DTMF_OPTION_TELEPHONE) == 0) return kStandardFallbackRate;
    // The first table entry at or above the file's rate is taken, so that resampling goes upwards
    // and loses none of the signal's band. When no entry is high enough, the table's last one is
    // used.
    for (const int candidate : kTelephoneFallbackRates)
        if (candidate >= rate) return candidate;
    return kTelephoneFallbackRates[sizeof kTelephoneFallbackRates / sizeof kTelephoneFallbackRates[0] - 1];
}

// Non-finite samples become silence; returns how many there were.
int64_t SilenceNonFinite(float* samples, std::size_t count)
{
    int64_t bad = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::isfinite(samples[i])) {
            // One NaN or infinity would spread through the sums of any later filtering, so the
            // value is replaced before resampling or decoding sees it.
            samples[i] = 0.0f;
            ++bad;
        }
    }
    return bad;
}

eRawEncoding EncodingNamed(const std::string& name)
{
    if (name == "ulaw") return eRawEncoding::kUlaw;
    if (name == "alaw") return eRawEncoding::kAlaw;
    // The parser admits only three names, so what is left here is "signed".
    return eRawEncoding::kSigned;
}

}  // namespace

// The decoder's frames from a file's: the file's own (mono, or pairs for
// the difference or for per-channel decoding), or one channel of a stereo
// file as mono input.
struct cDetectCommand::ChannelMap {
    std::size_t channels;  // of the file, 1 or 2
    int pick;              // the channel fed alone, or -1 for the frames as they are

    // Returns either frames itself or picked's storage, so the result is good only until one of
    // them changes. For a stereo file with pick 1, L0 R0 L1 R1 is read at indices 1 and 3 and
    // gives R0 R1. The caller's picked is reused from block to block to avoid allocating each
    // time.
    template <typename Sample>
    const Sample* DecoderFrames(const Sample* frames, std::size_t count, std::vector<Sample>* picked) const
    {
        if (pick < 0) return frames;
        picked->resize(count);
        for (std::size_t i = 0; i < count; ++i) (*picked)[i] = frames[i * channels + static_cast<std::size_t>(pick)];
        return picked->data();
    }
};

// The parser stores into this object's members, so the object must stay where it is until parsing
// is over. The checks given here look at one option at a time; rules between options are left to
// CheckOptions and to Resolve.
void cDetectCommand::Register(CLI::App* app)
{
    m_pCommand = app->add_subcommand("detect", "decode the DTMF symbols of audio files");
    // Checked in Run, after the options: an unknown option is the complaint
    // then, not a missing file.
    m_pCommand->add_option("FILE", m_Files, "audio files, '-' for standard input");
    m_pCommand->add_flag("--json", m_bJson, "print one JSON document when every file is done");
    m_pCommand->add_flag("--jsonl", m_bJsonLines,
                         "print JSON Lines as they happen: an object per symbol, one per file, a summary last");
    m_pCommand
        ->add_option("--channel", m_Channel,
                     "what the decoder hears of stereo input: 'auto' (the telephone receiver decodes each channel "
                     "on its own and says where each symbol was heard, left, right or both; the standard "
                     "receiver decodes the difference), 'per-channel', 'difference' (left minus right: a tone "
                     "equally in both cancels), 'left' or 'right' alone; mono input is decoded as it is "
                     "('right' and 'difference' need two channels)")
        ->check(CLI::IsMember({"auto", "per-channel", "difference", "left", "right"}))
        ->capture_default_str();
    m_pCommand
        ->add_option("--min-confidence", m_fMinConfidence,
                     "drop symbols whose confidence (dB by which the tone cleared the receiver's closest limit) "
                     "is below this; raising it trades misses for fewer false symbols")
        ->check(Within(0, kMaxMinConfidenceDb))
        ->capture_default_str();
    m_pCommand->add_option("-j,--jobs", m_nJobs, "files decoded at the same time; output stays in their order")
        ->check(Within(1, 256))
        ->capture_default_str();
    m_pCommand->add_option("-t,--type", m_Type, "input type: 'raw' for headerless samples, else what libsndfile "
                                                "finds (.ul/.ulaw, .al/.alaw and .sln files are raw 8000 Hz mono)")
        ->check(CLI::IsMember({"auto", "raw"}))
        ->capture_default_str()
        ->group("Raw input");
    // The option objects of the raw group are kept because CheckOptions asks whether each was
    // given, which the values alone would not tell.
    m_pRateOption = m_pCommand->add_option("-r,--rate", m_Raw.rate, "raw input: sample rate, Hz")
                        ->check(Within(kMinRate, kMaxRate))
                        ->group("Raw input");
    // The parser allows more than the two channels that can be decoded; DecodeFile refuses the
    // others, with the same message as for an audio file with too many channels.
    m_pChannelsOption = m_pCommand->add_option("-c,--channels", m_Raw.channels, "raw input: channels, 1 or 2")
                            ->check(Within(1, 64))
                            ->group("Raw input");
    // A width within this range but not supported, such as 12, passes the parser and is refused
    // when the source is opened.
    m_pBitsOption =
        m_pCommand->add_option("-b,--bits", m_Raw.bits, "raw input: bits per signed sample, 8, 16, 24 or 32")
            ->check(Within(1, 64))
            ->group("Raw input");
    m_pEncodingOption =
        m_pCommand
            ->add_option("-e,--encoding", m_Encoding,
                         "raw input: 'signed' little-endian PCM of -b bits, or 8-bit 'ulaw' (µ-law) or 'alaw'")
            ->check(CLI::IsMember({"signed", "ulaw", "alaw"}))
            ->capture_default_str()
            ->group("Raw input");
    m_Settings.AddOptions(m_pCommand);
    m_pCommand->footer(
        "Receivers: the telephone receiver (the default) is for recordings, calls and live lines: key\n"
        "presses of any length, speech, music, noise and dial tone around them, at the file's own rate\n"
        "(8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000, 88200 or 96000 Hz; others are\n"
        "resampled). The standard receiver (--receiver standard, or any --preset) decodes exactly what\n"
        "the library's coder sends, at 44100 or 48000 Hz (others resampled to 48000 Hz).\n"
        "Each symbol is printed as it is found: its tone's start and duration (s), the levels of its\n"
        "low and high tone (dB of a full-scale sine), its confidence (dB) and its channel (mono, left,\n"
        "right, both or difference); then a line per file with all its symbols. Input is decoded as it\n"
        "arrives; a live pipe shows each symbol shortly after its tone ends.\n"
        "Rates outside 4000..384000 Hz are refused; NaN or infinite samples are taken as silence, with\n"
        "a warning. Interrupted (Ctrl-C, SIGTERM), detect decodes what it has received, prints what it\n"
        "found and exits 130 or 143.\n\n" +
        cDecoderSettings::PresetTable());
}

// Needs settings.receiver already filled in, so Run calls it after Resolve.
bool cDetectCommand::CheckOptions(const RunSettings& settings, std::string* error) const
{
    if (m_Files.empty()) {
        *error = "FILE is required (an audio file, or - for standard input)";
        return false;
    }
    if (m_bJson && m_bJsonLines) {
        *error = "--json and --jsonl exclude each other";
        return false;
    }
    if (m_Channel == "per-channel" && settings.receiver != "telephone") {
        *error = "--channel per-channel needs the telephone receiver";
        return false;
    }
    const bool coded = m_Encoding != "signed";
    // Counting uses rather than comparing values also catches an option given with its default
    // value, such as -e signed without -t raw.
    const bool any =
        m_pRateOption->count() + m_pChannelsOption->count() + m_pBitsOption->count() + m_pEncodingOption->count() > 0;
    if (m_Type == "raw") {
        // Rate and channels have no usable default, as headerless data does not state them. Bits
        // may be left out only for µ-law and A-law, whose width DecodeFile fills in; with -e
        // signed they are still required.
        if (m_pRateOption->count() == 0 || m_pChannelsOption->count() == 0 || (m_pBitsOption->count() == 0 && !coded)) {
            *error = "-t raw needs -r RATE, -c CHANNELS and -b BITS (or -e ulaw|alaw)";
            return false;
        }
    } else if (any) {
        *error = "-r, -c, -b and -e describe raw input and need -t raw";
        return false;
    }
    return true;
}

int cDetectCommand::Run() const
{
    std::string error;
    RunSettings settings;
    // Errors in the options end with status 2 before any file is opened, apart from status 1 for
    // files that fail to decode.
    if (!m_Settings.Resolve(&settings.params, &settings.options, &error)) {
        std::fprintf(stderr, "dtmf: detect: %s\n", error.c_str());
        return 2;
    }
    settings.receiver = m_Settings.Receiver();
    settings.preset = m_Settings.PresetName();
    if (!CheckOptions(settings, &error)) {
        std::fprintf(stderr, "dtmf: detect: %s (see dtmf detect --help)\n", error.c_str());
        return 2;
    }
    // The handlers go in before the first file is opened, so that a signal during decoding ends
    // the input and leaves time to report instead of killing the process.
    InstallInterruptionHandlers();

    const std::size_t count = m_Files.size();
    // Both vectors have their full size before the threads start and are not resized. Each worker
    // touches only the entries of the index it claimed, so they need no lock.
    std::vector<FileResult> results(count);
    std::vector<char> started(count, 0);  // not vector<bool>: workers set their own entries
    cOrderedOutput out(count);
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> failures{0};
    const auto work = [&]() {
        // The atomic increment gives each index to exactly one worker. With 3 files and 2 workers,
        // 0, 1 and 2 are handed out once and both workers stop on a value of 3 or more.
        for (std::size_t i; (i = next++) < count;) {
            // After a signal or a failed output the remaining files are passed over without being
            // opened. Finish is still called for them, so that cOrderedOutput hears of the end of
            // each index.
            if (Interruption() != 0 || !out.Failure().empty()) {
                out.Finish(i);
                continue;
            }
            started[i] = 1;
            const bool ok = DecodeFile(i, settings, &out, &results[i]);
            if (!ok) {
                std::fprintf(stderr, "dtmf: %s: %s\n", results[i].file.c_str(), results[i].error.c_str());
                ++failures;
            }
            // JSON Lines has a line for a failed file too, while the text form gives it only the
            // message on standard error. With --json nothing is written here, since the document
            // is made after the last file.
            if (m_bJsonLines) {
                out.Write(i, FileJsonLine(results[i]));
            } else if (ok && !m_bJson) {
                out.Write(i, SummaryLine(results[i]));
            }
            out.Finish(i);
        }
    };
    // One file (above all standard input) is decoded on this thread, where
    // a signal interrupts its reads.
    const std::size_t jobs = std::min<std::size_t>(static_cast<std::size_t>(m_nJobs), count);
    // More threads than files would find nothing to do: 8 jobs for 3 files start 3 threads.
    if (jobs <= 1) {
        work();
    } else {
        std::vector<std::thread> workers;
        for (std::size_t j = 0; j < jobs; ++j) workers.emplace_back(work);
        // Joining comes before the reports below, as they read the results that the workers wrote.
        for (std::thread& t : workers) t.join();
    }

    // The signal is read once so that the report and the exit status agree, even if one arrives
    // while the report is being written.
    const int signal = Interruption();
    if (m_bJson) {
        // Files that were passed over have empty results and are left out, so the document lists
        // only those that were begun.
        std::vector<FileResult> reported;
        for (std::size_t i = 0; i < count; ++i)
            if (started[i] != 0) reported.push_back(results[i]);
        out.WriteNow(JsonReport(settings, reported, signal != 0));
    } else if (m_bJsonLines) {
        std::size_t done = 0;
        for (std::size_t i = 0; i < count; ++i) done += started[i] != 0 ? 1 : 0;
        out.WriteNow(SummaryJsonLine(settings, done, failures, signal != 0));
    }
    const std::string failure = out.Failure();
    if (!failure.empty()) std::fprintf(stderr, "dtmf: standard output: %s\n", failure.c_str());
    // An interruption decides the status ahead of failed files or output: their messages are
    // already on standard error, and a calling shell can see that the run was cut short.
    if (signal != 0) return InterruptedStatus(signal);
    return failures > 0 || !failure.empty() ? 1 : 0;
}

bool cDetectCommand::DecodeFile(std::size_t index, const RunSettings& settings, cOrderedOutput* out,
                                FileResult* result) const
{
    const std::string& path = m_Files[index];
    result->file = path == "-" ? "(standard input)" : path;
    // A copy, because the format is adjusted for each file while m_Raw is shared by all workers.
    RawFormat raw = m_Raw;
    raw.enabled = m_Type == "raw";
    raw.encoding = EncodingNamed(m_Encoding);
    // Open insists on 8 bits for the coded forms. A width that was given is left as it is, so that
    // -b 16 with -e ulaw is refused and not quietly changed.
    if (raw.enabled && raw.encoding != eRawEncoding::kSigned && m_pBitsOption->count() == 0) raw.bits = 8;
    // The name decides only when -t raw was not given. The result is not needed: for other names
    // raw stays disabled, and Open then goes to libsndfile.
    if (!raw.enabled && path != "-") TelephoneRawFormatFor(path, &raw);
    cAudioSource source;
    if (!source.Open(path, raw, &result->error)) return false;
    const int channels = source.Channels();
    if (channels != 1 && channels != 2) {
        result->error = "unsupported channel count " + std::to_string(channels) + " (mono or stereo only)";
        return false;
    }
    if (!CheckRate(source.Rate(), &result->error)) return false;
    result->rate = source.Rate();
    result->channels = channels;

    // The channel policy: per channel is the telephone receiver's way with
    // stereo, the difference the standard receiver's.
    const bool telephone = (settings.options & DTMF_OPTION_TELEPHONE) != 0;
    std::string policy = m_Channel;
    // On mono input "auto", "left" and "per-channel" all come down to "mono". The two policies
    // that need a second channel are refused, as nothing sensible could be decoded for them.
    if (channels == 1) {
        if (policy == "right" || policy == "difference") {
            result->error = "--channel " + policy + " needs two channels; this input is mono";
            return false;
        }
        policy = "mono";
    } else if (policy == "auto") {
        policy = telephone ? "per-channel" : "difference";
    }
    result->channelPolicy = policy;
    // "left" picks 0 and "right" picks 1; any other policy gives -1, which passes the frames on
    // unchanged.
    const ChannelMap map{static_cast<std::size_t>(channels), policy == "left" ? 0 : policy == "right" ? 1 : -1};
    // This is about what the decoder is fed, not about the file: a stereo file with one channel
    // picked is mono from here on.
    const bool mono = channels == 1 || map.pick >= 0;
    const char* inputChannel = policy == "mono" ? "mono" : policy == "left" ? "left" : policy == "right" ? "right"
                                                                                                       : "difference";

    cDTMFparameters params = settings.params;
    int32_t options = settings.options;
    if (mono) options |= DTMF_OPTION_MONO;
    if (policy == "per-channel") options |= DTMF_OPTION_PER_CHANNEL;
    // The mono bit must be set before this call, because the trial decoder is created with these
    // options.
    const int rate = DecoderRateFor(params, options, source.Rate());
    const bool resample = rate != source.Rate();
    result->decodedRate = rate;
    cResampler resampler;
    // Resampling comes before a channel is picked, so the resampler is set up for the file's
    // channel count even when only one channel will be decoded.
    if (resample && !resampler.Init(source.Rate(), rate, static_cast<unsigned>(channels), &result->error)) {
        return false;
    }
    params.m_nSampleRate = rate;
    // Resampled values do not fall on 16-bit steps, so they take 4 bytes even when the file is
    // 16-bit. A 16-bit file decoded at its own rate takes 2.
    params.m_nBytePerINSample = static_cast<int16_t>(resample || source.IsWide() ? 4 : 2);
    cSymbolDetector detector;
    cSymbolDetector::Listener listener;
    const std::string file = result->file;
    if (m_bJsonLines) {
        // The listener holds its own copy of the file name and the index, so that each symbol goes
        // out under the right file. With --json it stays empty, and the symbols are collected from
        // the detector at the end.
        listener = [out, index, file](const DetectedSymbol& s) { out->Write(index, EventJsonLine(file, s)); };
    } else if (!m_bJson) {
        listener = [out, index, file](const DetectedSymbol& s) { out->Write(index, SymbolLine(file, s)); };
    }
    if (!detector.Init(params, options, inputChannel, static_cast<float>(m_fMinConfidence), listener,
                       &result->error))
        return false;

    // A bar is shown only when one file is decoded at a time, as bars from several threads would
    // write over each other.
    const bool progressBar = m_nJobs == 1 || m_Files.size() == 1;
    if (!Stream(&source, resample ? &resampler : nullptr, map, &detector, progressBar, result)) return false;
    // Finish must come after the last block and before Symbols() is read, so that a tone still
    // open at the end of the input can be settled.
    if (!detector.Finish(&result->error)) return false;
    result->symbols = detector.Symbols();
    return true;
}

bool cDetectCommand::Stream(cAudioSource* source, cResampler* resampler, const ChannelMap& map,
                            cSymbolDetector* detector, bool progressBar, FileResult* result) const
{
    const int channels = source->Channels();
    cProgressBar progress;
    if (progressBar) progress.Start(result->file, source->Frames(), source->Rate());
    // Live input is decoded as it comes: each read returns what has arrived
    // (libsndfile is asked for a short stretch), and what a read brought is
    // decoded before the next.
    const bool live = source->Live();
    // At 8000 Hz this is 80 frames, at 44100 Hz 441, about 10 ms of sound. Without it, libsndfile
    // would hold back a symbol until 4096 frames had come, half a second at 8000 Hz. It is never
    // more than kReadFrames, which the blocks below are sized for.
    const int64_t readFrames =
        live ? std::min<int64_t>(kReadFrames, std::max(1, source->Rate() / kLiveReadsPerSecond)) : kReadFrames;
    int64_t framesRead = 0;
    int64_t nonFinite = 0;
    bool ok = true;
    // A signal ends the input: the reads return what had arrived, then the end.
    // 16-bit samples at the decoder's rate are its words as they are read:
    // the same words as through floats (16-bit PCM has no NaN), without the
    // two conversions.
    if (resampler == nullptr && source->IsPcm16()) {
        std::vector<int16_t> block(static_cast<std::size_t>(kReadFrames * channels));
        std::vector<int16_t> picked;
        for (;;) {
            const int64_t got = source->Read(block.data(), readFrames, &result->error);
            if (got < 0) {
                ok = false;
                break;
            }
            if (got == 0) break;
            framesRead += got;
            const std::size_t count = static_cast<std::size_t>(got);
            // The flush after each live block brings out symbols that are complete by then; for a
            // file it is left out, as nobody waits between blocks. The && skips it when feeding
            // failed, which keeps the first error message.
            ok = detector->Feed(map.DecoderFrames(block.data(), count, &picked), count, &result->error) &&
                 (!live || detector->Flush(&result->error));
            if (!ok) break;
            if (progressBar) progress.Update(framesRead);
        }
    } else {
        std::vector<float> block(static_cast<std::size_t>(kReadFrames * channels));
        std::vector<float> converted;
        std::vector<float> picked;
        // The end is noted and acted on after the pass, not by leaving at once: the resampler
        // needs one more call after the last frames.
        for (bool end = false; ok && !end;) {
            const int64_t got = source->Read(block.data(), readFrames, &result->error);
            if (got < 0) {
                ok = false;
                break;
            }
            nonFinite += SilenceNonFinite(block.data(), static_cast<std::size_t>(got * channels));
            end = got == 0;
            framesRead += got;
            const float* frames = block.data();
            std::size_t count = static_cast<std::size_t>(got);
            if (resampler != nullptr) {
                converted.clear();
                // A null input tells the resampler that no more will come, so that it gives out
                // the frames it still holds. Leaving this out would lose the last moments of the
                // recording. converted is emptied first, so each pass feeds only new frames.
                ok = resampler->Process(end ? nullptr : block.data(), count, &converted, &result->error);
                frames = converted.data();
                // The resampler gives interleaved samples, and their number divided by the
                // channels is the frame count, which may differ from the number read.
                count = converted.size() / static_cast<std::size_t>(channels);
            }
            ok = ok && detector->Feed(map.DecoderFrames(frames, count, &picked), count, &result->error) &&
                 (!live || detector->Flush(&result->error));
            if (progressBar) progress.Update(framesRead);
        }
    }
    if (progressBar) progress.Finish();
    result->interrupted = Interruption() != 0;
    // The frames were counted as read, before resampling, so the source's rate is the right
    // divisor: 80000 frames at 8000 Hz are 10 seconds, whatever rate the decoder ran at.
    result->duration = static_cast<double>(framesRead) / source->Rate();
    // The count is 0 unless raw input has come to its end. A file of 4002 bytes in 4-byte frames
    // leaves 2 bytes. This is a warning and not a failure, since all whole frames were decoded.
    if (source->TrailingBytes() > 0) {
        const std::size_t bytes = source->TrailingBytes();
        const std::string warning = "the last " + std::to_string(bytes) +
                                    (bytes == 1 ? " byte makes" : " bytes make") + " no whole frame and was left out";
        result->warnings.push_back(warning);
        std::fprintf(stderr, "dtmf: %s: warning: %s\n", result->file.c_str(), warning.c_str());
    }
    if (nonFinite > 0) {
        // Samples are counted, not frames, so a stereo frame with both values bad adds 2. The
        // 16-bit path leaves the count at 0.
        const std::string warning = std::to_string(nonFinite) + " samples were NaN or infinite and were taken as silence";
        result->warnings.push_back(warning);
        std::fprintf(stderr, "dtmf: %s: warning: %s\n", result->file.c_str(), warning.c_str());
    }
    return ok;
}

}  // namespace tool
}  // namespace dtmf
