// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// dtmf_soak: hours of synthetic line traffic through one decoder, in chunks
// of random length, with every symbol sent checked against what the decoder
// delivers, and the process's resident memory compared at start and end.
//
//   dtmf_soak [--hours H] [--seed N] [--rate HZ] [--width 2|4] [--dither]
//             [--telephone] [--mono] [--speech] [--max-chunk PAIRS]
//             [--tone-ms MIN MAX] [--replay FROM TO]
//
// Tones last 38 to 45 ms by default, well inside the decoder's default 30
// to 50 ms: near either limit the filters' spread makes the block count of
// a tone uncertain, and rare misses there are the detector's edge, not a
// fault that time brings (--tone-ms 35 48 shows them).
//
// --telephone runs the telephone receiver (its own record, any of its ten
// rates) on presses of 40 to 200 ms by default; --mono feeds channel 0
// alone as mono input; --speech puts speech-like sound in most pauses of
// 300 ms and more. A short run: --hours 0.1.
//
// Every error is reported with the traffic played around it (tones, pauses,
// speech-like sound, levels); the received symbol's own start and end come
// from its event. --replay FROM TO runs the same traffic (same --seed and
// options) but decodes only pairs FROM to TO, with a decoder of its own
// started on a 2.5 ms block of the telephone receiver, and prints every
// segment, symbol sent and event there: an error of a day's run in seconds.
//
// Exits with 1 when a symbol was missed, changed or invented, or when the
// resident memory grew (by more than 256 KiB) between the start and the end.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "dtmf.h"
#include "traffic.h"

namespace {

struct Options {
    double hours = 1.0;
    uint64_t seed = 1;
    int rate = 44100;
    int width = 2;
    bool dither = false;
    bool telephone = false;
    bool mono = false;
    bool speech = false;
    bool toneMsGiven = false;
    int32_t maxChunk = 20000;  // more than the 18432 pairs the decoder starts with
    double minToneMs = 38.0;
    double maxToneMs = 45.0;
    int64_t replayFrom = -1, replayTo = -1;
};

bool TelephoneRate(int rate)
{
    for (int r : {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000, 88200, 96000})
        if (r == rate) return true;
    return false;
}

bool ParseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--hours" && hasValue) o.hours = std::atof(argv[++i]);
        else if (arg == "--seed" && hasValue) o.seed = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--rate" && hasValue) o.rate = std::atoi(argv[++i]);
        else if (arg == "--width" && hasValue) o.width = std::atoi(argv[++i]);
        else if (arg == "--max-chunk" && hasValue) o.maxChunk = std::atoi(argv[++i]);
        else if (arg == "--dither") o.dither = true;
        else if (arg == "--telephone") o.telephone = true;
        else if (arg == "--mono") o.mono = true;
        else if (arg == "--speech") o.speech = true;
        else if (arg == "--replay" && i + 2 < argc) {
            o.replayFrom = std::strtoll(argv[++i], nullptr, 10);
            o.replayTo = std::strtoll(argv[++i], nullptr, 10);
        }
        else if (arg == "--tone-ms" && i + 2 < argc) {
            o.minToneMs = std::atof(argv[++i]);
            o.maxToneMs = std::atof(argv[++i]);
            o.toneMsGiven = true;
        }
        else return false;
    }
    if (o.telephone && !o.toneMsGiven) {
        // Presses with human timing, inside the receiver's 28 ms shortest
        // tone by a shaped edge's worth.
        o.minToneMs = 40.0;
        o.maxToneMs = 200.0;
    }
    const bool rateOk = o.telephone ? TelephoneRate(o.rate) : (o.rate == 44100 || o.rate == 48000);
    const bool replayOk = o.replayFrom < 0 || (o.replayFrom < o.replayTo);
    return o.hours > 0 && rateOk && replayOk && (o.width == 2 || o.width == 4) &&
           o.maxChunk >= 1 && o.minToneMs > 0 && o.minToneMs <= o.maxToneMs;
}

// VmHWM and VmRSS of this process in KiB, from /proc/self/status.
struct Memory {
    long hwm = -1;
    long rss = -1;
    long maxrss = -1;  // getrusage, KiB on Linux
};

Memory ReadMemory()
{
    Memory m;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f) != nullptr) {
            if (std::strncmp(line, "VmHWM:", 6) == 0) m.hwm = std::strtol(line + 6, nullptr, 10);
            if (std::strncmp(line, "VmRSS:", 6) == 0) m.rss = std::strtol(line + 6, nullptr, 10);
        }
        std::fclose(f);
    }
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0) m.maxrss = usage.ru_maxrss;
    return m;
}

// Matches what the decoder delivers against what was sent, in order. A
// symbol not delivered within the timeout counts as missed; a delivered one
// that matches none of the next few outstanding as invented.
class Checker {
public:
    Checker(int64_t timeoutPairs, const dtmf::soak::Traffic& traffic, int rate)
        : m_nTimeout(timeoutPairs), m_Traffic(traffic), m_nRate(rate)
    {
    }

    void Sent(const dtmf::soak::SentSymbol& s) { m_Outstanding.push_back(s); }

    void Received(const DTMF_SymbolEvent& event)
    {
        const int symbol = event.m_nSymbol;
        ++m_nReceived;
        for (std::size_t k = 0; k < m_Outstanding.size() && k < 4; ++k) {
            if (m_Outstanding[k].symbol != symbol) continue;
            m_nMissed += static_cast<int64_t>(k);
            if (k > 0) Report("missed", m_Outstanding.front());
            const int64_t latency = m_nNow - m_Outstanding[k].endPair;
            if (latency > m_nMaxLatency) m_nMaxLatency = latency;
            if (latency > m_nTimeout / 40 && m_nLate++ < 20) Report("late (over a second)", m_Outstanding[k]);
            m_Outstanding.erase(m_Outstanding.begin(), m_Outstanding.begin() + static_cast<std::ptrdiff_t>(k + 1));
            ++m_nMatched;
            return;
        }
        ++m_nInvented;
        std::printf("  invented symbol %d at pair %lld: tone from pair %lld to %lld, low %.1f dB, high %.1f dB\n", symbol,
                    static_cast<long long>(m_nNow), static_cast<long long>(event.m_nStartFrame),
                    static_cast<long long>(event.m_nEndFrame), static_cast<double>(event.m_fLowLevel),
                    static_cast<double>(event.m_fHighLevel));
        if (Errors() < 50) m_Traffic.Describe(event.m_nStartFrame - m_nRate / 2, event.m_nEndFrame + m_nRate / 5, stdout);
    }

    // Sent symbols that should have been delivered by now are missed.
    void Advance(int64_t now)
    {
        m_nNow = now;
        while (!m_Outstanding.empty() && m_Outstanding.front().endPair + m_nTimeout < now) {
            Report("missed", m_Outstanding.front());
            m_Outstanding.pop_front();
            ++m_nMissed;
        }
    }

    int64_t Received() const { return m_nReceived; }
    int64_t Matched() const { return m_nMatched; }
    int64_t Missed() const { return m_nMissed; }
    int64_t Invented() const { return m_nInvented; }
    int64_t Errors() const { return m_nMissed + m_nInvented; }
    std::size_t Outstanding() const { return m_Outstanding.size(); }
    // Longest time from a tone's end to the end of the chunk that delivered it.
    int64_t MaxLatency() const { return m_nMaxLatency; }

private:
    void Report(const char* what, const dtmf::soak::SentSymbol& s)
    {
        if (Errors() < 50)
            std::printf("  %s symbol %d ending at pair %lld: %.1f ms after %.0f ms of silence, %.1f dB, twist %.1f dB,"
                        " errors %+.2f %% %+.2f %%, edges %.1f ms, noise %.1f dB\n",
                        what, s.symbol, static_cast<long long>(s.endPair), s.ms, s.gapMs, s.levelDb, s.twistDb,
                        s.lowError, s.highError, s.edgeMs, s.noiseDb);
        if (Errors() < 50 && std::strncmp(what, "late", 4) != 0) {
            const auto tone = static_cast<int64_t>(static_cast<double>(s.ms) * 0.001 * m_nRate);
            m_Traffic.Describe(s.endPair - tone - m_nRate / 2, s.endPair + m_nRate / 5, stdout);
        }
    }

    int64_t m_nTimeout;
    const dtmf::soak::Traffic& m_Traffic;
    int64_t m_nRate;
    int64_t m_nNow = 0;
    std::deque<dtmf::soak::SentSymbol> m_Outstanding;
    int64_t m_nReceived = 0, m_nMatched = 0, m_nMissed = 0, m_nInvented = 0;
    int64_t m_nMaxLatency = 0;
    int64_t m_nLate = 0;
};

void PrintMemory(const char* when, const Memory& m)
{
    std::printf("%s: VmHWM %ld KiB, VmRSS %ld KiB, ru_maxrss %ld KiB\n", when, m.hwm, m.rss, m.maxrss);
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: dtmf_soak [--hours H] [--seed N] [--rate HZ] [--width 2|4] [--dither] [--telephone]"
                     " [--mono] [--speech] [--max-chunk PAIRS] [--tone-ms MIN MAX] [--replay FROM TO]\n");
        return 2;
    }
    cDTMFparameters p;
    if (o.telephone) DTMF_TelephoneParameters(&p);
    else DTMF_DefaultParameters(&p);
    p.m_nSampleRate = o.rate;
    p.m_nBytePerINSample = static_cast<int16_t>(o.width);
    p.m_fNoiseLevel = -90.0f;  // used only with --dither
    const int32_t kCapacity = 64;
    const int32_t options = (o.dither ? DTMF_OPTION_DITHER : 0) | (o.telephone ? DTMF_OPTION_TELEPHONE : 0) |
                            (o.mono ? DTMF_OPTION_MONO : 0);
    const int32_t decoder = DTMF_CreateDecoder(kCapacity, options, &p);
    if (decoder == 0) {
        std::fprintf(stderr, "dtmf_soak: DTMF_CreateDecoder failed\n");
        return 1;
    }

    dtmf::soak::Traffic traffic(o.rate, o.width, o.seed, o.minToneMs, o.maxToneMs, o.mono, o.speech);
    // A symbol is missed when a later one arrives first, or when it has not
    // arrived 40 s after its tone (longer than any silence of the traffic).
    Checker checker(40LL * o.rate, traffic, o.rate);
    std::vector<uint8_t> chunk;
    chunk.reserve(static_cast<std::size_t>(o.maxChunk) * (o.mono ? 1 : 2) * o.width);
    std::vector<dtmf::soak::SentSymbol> sent;
    sent.reserve(4096);
    const std::vector<uint8_t> silence(static_cast<std::size_t>(4096) * (o.mono ? 1 : 2) * o.width, 0);
    const bool replay = o.replayFrom >= 0;
    const int64_t totalPairs = replay ? o.replayTo : static_cast<int64_t>(o.hours * 3600.0 * o.rate);
    const int64_t reportEvery = static_cast<int64_t>(3600.0 * o.rate);
    int64_t nextReport = replay ? totalPairs : reportEvery;
    int64_t calls = 0, failedCalls = 0;
    // A replay decodes from the start of a telephone receiver's block (2.5
    // ms), the traffic before it generated alike but not decoded.
    const int64_t block = std::lround(o.rate / 400.0);
    const int64_t decodeFrom = replay ? o.replayFrom / block * block : 0;

    // Decodes pairs of input and checks what comes out.
    const auto decode = [&](const uint8_t* words, int32_t pairs) {
        ++calls;
        const int32_t waiting = DTMF_Decoder(decoder, words, pairs);
        if (waiting < 0) ++failedCalls;
        checker.Advance(traffic.PairsGenerated());
        for (int32_t k = 0; k < waiting; ++k) {
            DTMF_SymbolEvent event{};
            event.m_nSize = static_cast<int32_t>(sizeof event);
            if (DTMF_PopSymbolEvent(decoder, &event) < 0) break;
            // Frames count from the decoder's first input.
            event.m_nStartFrame += decodeFrom;
            event.m_nEndFrame += decodeFrom;
            if (replay)
                std::printf("  received symbol %d: tone from pair %lld to %lld, low %.1f dB, high %.1f dB\n",
                            event.m_nSymbol, static_cast<long long>(event.m_nStartFrame),
                            static_cast<long long>(event.m_nEndFrame), static_cast<double>(event.m_fLowLevel),
                            static_cast<double>(event.m_fHighLevel));
            checker.Received(event);
        }
    };
    // One chunk of the largest length first, so that the decoder's channel
    // buffers and this program's own buffers have their final size before
    // the first memory reading.
    const auto feed = [&](int32_t pairs) {
        if (traffic.PairsGenerated() < decodeFrom) {
            const auto skip = static_cast<int32_t>(std::min<int64_t>(pairs, decodeFrom - traffic.PairsGenerated()));
            traffic.Generate(skip, chunk, sent);
            sent.clear();
            pairs -= skip;
            if (pairs == 0) return;
        }
        traffic.Generate(pairs, chunk, sent);
        for (const dtmf::soak::SentSymbol& s : sent) {
            checker.Sent(s);
            if (replay)
                std::printf("  sent symbol %d ending at pair %lld (%.1f ms)\n", s.symbol, static_cast<long long>(s.endPair),
                            static_cast<double>(s.ms));
        }
        sent.clear();
        decode(chunk.data(), pairs);
    };
    feed(o.maxChunk);
    // The first reading comes after a warm-up (a tenth of the run, at most
    // six minutes of audio), when every code path and buffer has been used
    // once: what grows after that grows with time.
    const int64_t warmUp = std::min<int64_t>(totalPairs / 10, 360LL * o.rate);
    Memory start;
    bool started = false;
    const auto began = std::chrono::steady_clock::now();

    while (traffic.PairsGenerated() < totalPairs) {
        // Chunk lengths spread over several scales: single pairs, a few
        // frames, whole seconds.
        const double u = traffic.Uniform();
        int32_t pairs;
        if (u < 0.2) pairs = 1 + static_cast<int32_t>(traffic.Uniform() * 200);
        else if (u < 0.9) pairs = 1 + static_cast<int32_t>(traffic.Uniform() * 4096);
        else pairs = 1 + static_cast<int32_t>(traffic.Uniform() * o.maxChunk);
        if (pairs > o.maxChunk) pairs = o.maxChunk;
        feed(pairs);
        const bool warmedUp = !replay && !started && traffic.PairsGenerated() >= warmUp;
        if (warmedUp || traffic.PairsGenerated() >= nextReport) {
            if (!warmedUp) nextReport += reportEvery;
            const Memory now = ReadMemory();
            std::printf("%.1f h: %lld sent, %lld received, %lld errors, VmRSS %ld KiB\n",
                        static_cast<double>(traffic.PairsGenerated()) / o.rate / 3600.0,
                        static_cast<long long>(traffic.SymbolsSent()), static_cast<long long>(checker.Received()),
                        static_cast<long long>(checker.Errors()), now.rss);
            std::fflush(stdout);
            if (warmedUp) {
                // Read after the progress line, so that printing it the
                // first time counts before the start.
                start = ReadMemory();
                started = true;
                PrintMemory("start", start);
            }
        }
    }
    // The traffic stops between tones (a tone cut by the end would be no
    // symbol, or one never reported as sent), then trailing silence lets
    // the last symbol out, and the rest is due. Traffic in place of the
    // silence would cut the last press short or play one that the run
    // counts as missed.
    while (!traffic.BetweenTones()) feed(1);
    const int64_t tail = 2LL * o.rate;
    for (int64_t done = 0; done < tail; done += 4096) decode(silence.data(), 4096);
    checker.Advance(traffic.PairsGenerated() + 40LL * o.rate);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const Memory end = ReadMemory();
    if (!started) start = end;
    DTMF_DeleteObject(decoder);

    if (replay) {
        std::printf("traffic from pair %lld to %lld:\n", static_cast<long long>(decodeFrom), static_cast<long long>(o.replayTo));
        traffic.Describe(decodeFrom, o.replayTo, stdout);
    }
    const double audioHours = static_cast<double>(traffic.PairsGenerated()) / o.rate / 3600.0;
    std::printf("audio: %.2f h at %d Hz %s, %d-byte words%s, %s receiver, tones of %.0f to %.0f ms, %lld calls"
                " (%lld failed)\n",
                audioHours, o.rate, o.mono ? "mono" : "stereo", o.width, o.dither ? ", dither" : "",
                o.telephone ? "telephone" : "default", o.minToneMs, o.maxToneMs, static_cast<long long>(calls),
                static_cast<long long>(failedCalls));
    std::printf("speech-like sound: %.2f h between the presses\n", traffic.SpeechSeconds() / 3600.0);
    std::printf("symbols: %lld sent, %lld received, %lld matched; %lld common-mode tones sent (must not count)\n",
                static_cast<long long>(traffic.SymbolsSent()), static_cast<long long>(checker.Received()),
                static_cast<long long>(checker.Matched()), static_cast<long long>(traffic.DistractorsSent()));
    std::printf("errors: %lld (%lld missed, %lld invented)\n", static_cast<long long>(checker.Errors()),
                static_cast<long long>(checker.Missed()), static_cast<long long>(checker.Invented()));
    std::printf("latency: at most %.0f ms from a tone's end to the end of the chunk that delivered it\n",
                1000.0 * static_cast<double>(checker.MaxLatency()) / o.rate);
    std::printf("speed: %.0f x real time (%.1f s)\n", audioHours * 3600.0 / seconds, seconds);
    PrintMemory("start", start);
    PrintMemory("end  ", end);
    // Rare code paths touch a few pages of code for the first time late in a
    // run (tens of KiB); a leak of one byte per call would be well over a
    // MiB in a day of traffic (some 1.5 million calls).
    const long kToleranceKiB = 256;
    const bool grew = !replay && (end.rss - start.rss > kToleranceKiB || end.hwm - start.hwm > kToleranceKiB);
    const bool ok = checker.Errors() == 0 && failedCalls == 0 && !grew;
    std::printf("soak: %s%s\n", ok ? "PASS" : "FAIL", grew ? " (resident memory grew)" : "");
    return ok ? 0 : 1;
}
