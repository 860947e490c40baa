// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "receivers.h"

#include <sndfile.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#if defined(DTMF_RECORDINGS_HAVE_SOXR)
#include <soxr.h>
#endif
#if defined(DTMF_RECORDINGS_HAVE_SPANDSP)
#include <spandsp.h>
#endif

namespace dtmf {
namespace recordings {
namespace {

// Indexed by the decoder's symbol code, so 10 gives 'A', 14 '*' and 15 '#'; IsSymbol searches the
// same string to filter the programs' text output.
const char kSymbolChars[] = "0123456789ABCD*#";
// Silence after the file so that a tone running to its end is closed.
constexpr double kTailS = 0.2;

// CPU time of the calling thread alone: time spent waiting or in other threads does not count. One
// reading means nothing by itself; the decoders subtract two.
double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Takes the samples by value, so the caller's recording stays as it was. At 8000 Hz the tail is
// 1600 zero words. The rate must be that of the samples passed, thus the new rate after
// resampling.
std::vector<int16_t> WithTail(std::vector<int16_t> out, int rate)
{
    out.resize(out.size() + static_cast<std::size_t>(kTailS * rate), 0);
    return out;
}

#if defined(DTMF_RECORDINGS_HAVE_SOXR)
// An empty result stands for a soxr error, but an empty input may also give one, so a caller has
// to look at both to tell them apart.
std::vector<int16_t> Resample(const Mono& in, int rate)
{
    if (in.rate == rate)
        return in.samples;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    // Expected length plus 1024 spare samples, as the resampler's count may differ a little from
    // the ratio. One second at 44100 Hz going to 8000 Hz gets 8000 + 1024 = 9024 places, cut
    // afterwards to the number really written.
    std::vector<int16_t> out(static_cast<std::size_t>(static_cast<double>(in.samples.size()) * rate / in.rate) + 1024);
    std::size_t done = 0;
    const soxr_error_t error = soxr_oneshot(in.rate, rate, 1, in.samples.data(), in.samples.size(), nullptr,
                                            out.data(), out.size(), &done, &io, nullptr, nullptr);
    if (error != nullptr)
        return {};
    out.resize(done);
    return out;
}
#endif

// Makes one shell word of any path. Nothing can be escaped inside single quotes, so an embedded
// quote closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Appends the command's standard output to *output. True means only that the shell was started and
// waited for; the command's exit status is not part of the result, which is why HaveProgram also
// asks for some output.
bool RunCapture(const std::string& command, std::string* output)
{
    std::FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return false;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output->append(buffer, n);
    return pclose(pipe) != -1;
}

bool IsSymbol(char c)
{
    // strchr also finds the terminating zero, so 0 is ruled out first; DecodeMultimon passes 0
    // when the output ends right after a marker.
    return c != 0 && std::strchr(kSymbolChars, c) != nullptr;
}

}  // namespace

bool ApplySetting(::cDTMFparameters& p, const std::string& assignment)
{
    const std::size_t eq = assignment.find('=');
    if (eq == std::string::npos)
        return false;
    const std::string name = assignment.substr(0, eq);
    const char* text = assignment.c_str() + eq + 1;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // Refuses an empty value (nothing parsed) and trailing text, as in "-6dB", before the record
    // is touched.
    if (end == text || *end != '\0')
        return false;
    // "int16_t ::cDTMFparameters" would read as a member of int16_t.
    using Record = ::cDTMFparameters;
    // Pointers to members let one loop per type find the field by name and write it; a new setting
    // needs just a table entry.
    struct Int16Field { const char* name; int16_t Record::*field; };
    struct FloatField { const char* name; float Record::*field; };
    static const Int16Field kInts[] = {
        {"m_nMinToneDuration", &::cDTMFparameters::m_nMinToneDuration},
        {"m_nMaxToneDuration", &::cDTMFparameters::m_nMaxToneDuration},
        {"m_nMinPauseDuration", &::cDTMFparameters::m_nMinPauseDuration},
        {"m_nMaxPauseDuration", &::cDTMFparameters::m_nMaxPauseDuration},
    };
    static const FloatField kFloats[] = {
        {"m_fMinBurstLevel", &::cDTMFparameters::m_fMinBurstLevel},
        {"m_fMinToneLevel", &::cDTMFparameters::m_fMinToneLevel},
        {"m_fMaxTwist", &::cDTMFparameters::m_fMaxTwist},
        {"m_fSilenceLevel", &::cDTMFparameters::m_fSilenceLevel},
        {"m_fMaxFreqDeviation", &::cDTMFparameters::m_fMaxFreqDeviation},
        {"m_fGoodFreqDeviation", &::cDTMFparameters::m_fGoodFreqDeviation},
        {"m_fReserved", &::cDTMFparameters::m_fReserved},
        {"m_fValidBlockRatio", &::cDTMFparameters::m_fValidBlockRatio},
        {"m_fMajorityRatio", &::cDTMFparameters::m_fMajorityRatio},
        {"m_fNoiseLevel", &::cDTMFparameters::m_fNoiseLevel},
    };
    for (const Int16Field& f : kInts) {
        if (name == f.name) {
            // The fraction is dropped: 40.7 is stored as 40.
            p.*f.field = static_cast<int16_t>(value);
            return true;
        }
    }
    for (const FloatField& f : kFloats) {
        if (name == f.name) {
            p.*f.field = static_cast<float>(value);
            return true;
        }
    }
    return false;
}

Found DecodeTelephone(const ::cDTMFparameters& record, const Mono& in)
{
    Found found;
    ::cDTMFparameters p = record;
    // The rate and word width follow the input, whatever the record passed in says.
    p.m_nSampleRate = in.rate;
    p.m_nBytePerINSample = 2;
    const int32_t decoder = DTMF_CreateDecoder(4096, DTMF_OPTION_TELEPHONE | DTMF_OPTION_MONO, &p);
    if (decoder == 0) {
        found.note = "refused at " + std::to_string(in.rate) + " Hz";
        return found;
    }
    const std::vector<int16_t> words = WithTail(in.samples, in.rate);
    const int32_t total = static_cast<int32_t>(words.size());
    // 10 ms of samples, rounded down: 80 at 8000 Hz, 110 at 11025 Hz.
    const int32_t chunk = in.rate / 100;
    const double start = CpuSeconds();
    for (int32_t done = 0; done < total; done += chunk) {
        const int32_t n = total - done < chunk ? total - done : chunk;
        // Leaves the loop rather than the function, so that the decoder is still deleted below.
        // The note then keeps ran false, while symbols found so far stay in the result.
        if (DTMF_Decoder(decoder, words.data() + done, n) < 0) {
            found.note = "DTMF_Decoder failed";
            break;
        }
        // Emptied after every chunk, because a symbol's time is taken from the chunk that
        // delivered it; a negative return ends the loop.
        for (int32_t s; (s = DTMF_PopSymbolFromReceiveBuffer(decoder, nullptr)) >= 0;) {
            found.symbols += s < 16 ? kSymbolChars[s] : '?';
            // End of the chunk, not of the tone: the third chunk at 8000 Hz gives (160 + 80) /
            // 8000 = 0.03 s. A symbol let out by the tail can lie past the recording's end.
            found.at_s.push_back(static_cast<double>(done + n) / in.rate);
        }
    }
    found.cpu_s = CpuSeconds() - start;
    DTMF_DeleteObject(decoder);
    found.ran = found.note.empty();
    return found;
}

#if defined(DTMF_RECORDINGS_HAVE_SPANDSP)

namespace {
// What the callback needs: where to put digits and the input time to give them.
struct SpanDspSink {
    Found* found;
    double now_s;
};

void CollectDigits(void* user, const char* digits, int len)
{
    SpanDspSink* sink = static_cast<SpanDspSink*>(user);
    for (int i = 0; i < len; ++i) {
        sink->found->symbols += digits[i];
        sink->found->at_s.push_back(sink->now_s);
    }
}
}  // namespace

bool HaveSpanDsp()
{
    return true;
}

Found DecodeSpanDsp(const Mono& in)
{
    Found found;
    constexpr int kRate = 8000, kChunk = kRate / 100;
    const std::vector<int16_t> resampled = Resample(in, kRate);
    // An empty recording is no failure; it goes on as the tail alone.
    if (resampled.empty() && !in.samples.empty()) {
        found.note = "resampling failed";
        return found;
    }
    std::vector<int16_t> words = WithTail(resampled, kRate);
    SpanDspSink sink{&found, 0.0};
    // With a null first argument SpanDSP allocates the state, released by dtmf_rx_free. It keeps
    // the sink's address, so the sink must outlive it.
    dtmf_rx_state_t* rx = dtmf_rx_init(nullptr, CollectDigits, &sink);
    if (rx == nullptr) {
        found.note = "dtmf_rx_init failed";
        return found;
    }
    const int total = static_cast<int>(words.size());
    const double start = CpuSeconds();
    for (int done = 0; done < total; done += kChunk) {
        const int n = total - done < kChunk ? total - done : kChunk;
        // Set before the call, since CollectDigits runs inside dtmf_rx and stamps its digits with
        // this time.
        sink.now_s = static_cast<double>(done + n) / kRate;
        dtmf_rx(rx, words.data() + done, n);
    }
    found.cpu_s = CpuSeconds() - start;
    dtmf_rx_free(rx);
    found.ran = true;
    return found;
}

#else

bool HaveSpanDsp()
{
    return false;
}

Found DecodeSpanDsp(const Mono&)
{
    Found found;
    found.note = "built without SpanDSP";
    return found;
}

#endif

bool HaveProgram(const char* name)
{
    std::string out;
    return RunCapture(std::string("command -v ") + name, &out) && !out.empty();
}

Found DecodeMultimon(const Mono& in, const std::string& temp_dir)
{
    Found found;
#if defined(DTMF_RECORDINGS_HAVE_SOXR)
    // Its DTMF demodulator runs at 22050 Hz; raw input skips its own call
    // of sox.
    constexpr int kRate = 22050;
    const std::vector<int16_t> words = WithTail(Resample(in, kRate), kRate);
    const std::string path = temp_dir + "/multimon.raw";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(words.data(), sizeof(int16_t), words.size(), f) != words.size()) {
        if (f != nullptr)
            std::fclose(f);
        found.note = "cannot write " + path;
        return found;
    }
    std::fclose(f);
    std::string out;
    if (!RunCapture("multimon-ng -q -c -a DTMF -t raw " + Quote(path), &out)) {
        found.note = "multimon-ng did not run";
        return found;
    }
    // One line "DTMF: X" per symbol.
    for (std::size_t at = 0; (at = out.find("DTMF: ", at)) != std::string::npos; at += 6) {
        // The marker is 6 characters long, so the symbol is the one right after it.
        const char c = at + 6 < out.size() ? out[at + 6] : 0;
        if (IsSymbol(c))
            found.symbols += c;
    }
    std::remove(path.c_str());
    found.ran = true;
#else
    (void)in;
    (void)temp_dir;
    found.note = "built without libsoxr";
#endif
    return found;
}

Found DecodeDtmf2num(const Mono& in, const std::string& temp_dir)
{
    Found found;
    const std::vector<int16_t> words = WithTail(in.samples, in.rate);
    const std::string path = temp_dir + "/dtmf2num.wav";
    SF_INFO info{};
    info.samplerate = in.rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr) {
        found.note = "cannot write " + path;
        return found;
    }
    const sf_count_t written = sf_write_short(f, words.data(), static_cast<sf_count_t>(words.size()));
    sf_close(f);
    // A short write would have the program judge a truncated recording, so it is reported as a
    // failure.
    if (written != static_cast<sf_count_t>(words.size())) {
        found.note = "cannot write " + path;
        return found;
    }
    std::string out;
    if (!RunCapture("dtmf2num " + Quote(path), &out)) {
        found.note = "dtmf2num did not run";
        return found;
    }
    // The symbols follow "- DTMF numbers:" on one line.
    const std::size_t at = out.find("- DTMF numbers:");
    if (at != std::string::npos) {
        // Starts behind the 15 characters of the marker and stops at the line's end, skipping
        // whatever is no symbol. Without the marker the run still counts, with no symbols found.
        for (std::size_t i = at + 15; i < out.size() && out[i] != '\n'; ++i)
            if (IsSymbol(out[i]))
                found.symbols += out[i];
    }
    std::remove(path.c_str());
    found.ran = true;
    return found;
}

}  // namespace recordings
}  // namespace dtmf
