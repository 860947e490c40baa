// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The tool's input path: fuzzer bytes as a file read by the tool's audio
// source (libsndfile: WAV, FLAC and the rest; or headerless PCM as
// `-t raw -r -c -b` describes it), resampled when its rate is neither of
// the default receiver's, and decoded by the tool's symbol detector, as
// `dtmf detect` streams a file. Nothing may crash, hang or grow without
// bound; a file the tool refuses is refused with a message.
//
// Input: four bytes of choices, then the file's bytes.
//   byte 0: bit 0 raw input, bits 1-2 channel (both, left, right),
//           bit 3 the telephone receiver
//   byte 1: raw rate (an index), byte 2: raw channels (1..3),
//   byte 3: raw bits (an index; 12 is refused)
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio_source.h"
#include "dtmf.h"
#include "fuzz_input.h"
#include "interface/module_state.h"
#include "resampler.h"
#include "symbol_detector.h"

namespace {

using dtmf::tool::cAudioSource;
using dtmf::tool::cResampler;
using dtmf::tool::cSymbolDetector;
using dtmf::tool::RawFormat;
using dtmf_fuzz::Check;

// What the tool does with a file's rate and frames.
constexpr int kResampleRate = 48000;
constexpr int64_t kReadFrames = 4096;
// A few bytes of a compressed file can stand for minutes of audio; the
// first minute at the file's rate is enough to reach every stage.
constexpr int64_t kMaxSeconds = 60;

constexpr int kRawRates[] = {8000, 11025, 16000, 22050, 44100, 48000, 1000, 768000};
constexpr int kRawBits[] = {8, 16, 24, 32, 12};

std::string g_path;

void RemoveFile()
{
    if (!g_path.empty()) unlink(g_path.c_str());
}

bool WriteFile(const uint8_t* data, std::size_t size)
{
    const int fd = open(g_path.c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    return done == size;
}

// The decoder frames of a file's frames: channel 0 alone (mono input) or
// the pairs, as the tool maps its --channel choice.
void ToDecoderFrames(const float* frames, std::size_t count, int channels, int channel, std::vector<float>* out)
{
    if (channel != 0 || channels == 1) {
        out->resize(count);
        const std::size_t from = channel == 2 ? 1 : 0;
        for (std::size_t i = 0; i < count; ++i) (*out)[i] = frames[i * static_cast<std::size_t>(channels) + from];
        return;
    }
    out->assign(frames, frames + 2 * count);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char name[] = "/tmp/fuzz_audio_XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) std::abort();
    close(fd);
    g_path = name;
    std::atexit(RemoveFile);
    // The library's objects are linked in, not loaded: start the module as
    // a load would.
    dtmf::ModuleStaticConstruct();
    dtmf::ModuleProcessAttach();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 4) return 0;
    const int flags = data[0];
    RawFormat raw;
    raw.enabled = (flags & 1) != 0;
    raw.rate = kRawRates[data[1] % 8];
    raw.channels = 1 + data[2] % 3;
    raw.bits = kRawBits[data[3] % 5];
    const int channel = (flags >> 1) & 3;  // 0 both, 1 left, 2 right (3: both)
    const bool telephone = (flags & 8) != 0;
    if (!WriteFile(data + 4, size - 4)) std::abort();

    cAudioSource source;
    std::string error;
    if (!source.Open(g_path, raw, &error)) {
        Check(!error.empty(), "a refused file has a message");
        return 0;
    }
    const int channels = source.Channels();
    if (channels != 1 && channels != 2) return 0;       // refused by the tool
    if (channels == 1 && channel == 2) return 0;        // --channel right of a mono file
    if (!dtmf::tool::CheckRate(source.Rate(), &error)) {
        Check(!error.empty(), "a refused rate has a message");
        return 0;
    }
    const bool resample = source.Rate() != 44100 && source.Rate() != 48000;
    cResampler resampler;
    if (resample && !resampler.Init(source.Rate(), kResampleRate, static_cast<unsigned>(channels), &error)) return 0;

    cDTMFparameters params;
    int32_t options = 0;
    if (telephone) {
        DTMF_TelephoneParameters(&params);
        options = DTMF_OPTION_TELEPHONE;
    } else {
        DTMF_DefaultParameters(&params);
    }
    const bool mono = channel != 0 || channels == 1;
    if (mono) options |= DTMF_OPTION_MONO;
    params.m_nSampleRate = resample ? kResampleRate : source.Rate();
    params.m_nBytePerINSample = static_cast<int16_t>(resample || source.IsWide() ? 4 : 2);
    cSymbolDetector detector;
    Check(detector.Init(params, options, mono ? "mono" : "difference", 0.0f, {}, &error),
          "the detector takes the tool's record");

    const int64_t limit = kMaxSeconds * source.Rate();
    std::vector<float> block(static_cast<std::size_t>(kReadFrames * channels));
    std::vector<float> converted;
    std::vector<float> frames;
    int64_t read = 0;
    bool ok = true;
    for (bool end = false; ok && !end;) {
        const int64_t got = source.Read(block.data(), kReadFrames, &error);
        if (got < 0) {
            Check(!error.empty(), "a read error has a message");
            return 0;
        }
        Check(got <= kReadFrames, "frames read", got, kReadFrames);
        read += got;
        end = got == 0 || read >= limit;
        const float* in = block.data();
        std::size_t count = static_cast<std::size_t>(got);
        if (resample) {
            converted.clear();
            ok = resampler.Process(end && got == 0 ? nullptr : block.data(), count, &converted, &error);
            in = converted.data();
            count = converted.size() / static_cast<std::size_t>(channels);
        }
        ToDecoderFrames(in, count, channels, channel, &frames);
        ok = ok && detector.Feed(frames.data(), count, &error);
    }
    Check(ok, "decoding a file that opened");
    Check(detector.Finish(&error), "finishing the stream");
    for (const auto& s : detector.Symbols()) Check(s.code >= 0 && s.code <= 15, "symbol code", s.code);
    return 0;
}
