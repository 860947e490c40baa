// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// One decoder fed a stream in one chunk, another fed the same stream cut at
// arbitrary boundaries (with refused calls in between): both must end with
// the same receive buffer, and with the default receiver the same detection
// state, whatever the record and options. With mono input a third decoder
// takes the same words as pairs with a silent channel 1 and must receive
// the same symbols (and the telephone receiver, fed in pieces, shows only
// keys as its tone in progress). Both receivers are driven: the default one (records
// from the defaults) and the telephone receiver (records from its own
// settings, at all its rates). The stream mixes synthesised tone bursts,
// silence, noise and raw fuzzer bytes. The dither generator is
// process-wide, so it is reset before each run.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "decoder/decoder.h"
#include "decoder/dtmf_decoder.h"
#include "dsp/dither_noise.h"
#include "dtmf.h"
#include "fuzz_input.h"
// The decoder's state is read through the tests' door (the unit tests' own
// include path is not this target's).
#include "../support/decoder_test_access.h"

namespace {

using Access = dtmf::cDTMFdecoderTestAccess;
using dtmf::cDecoder;
using dtmf::cDTMFdecoder;
using dtmf_fuzz::Check;

constexpr int kMaxSegments = 48;
constexpr double kMaxStreamSeconds = 2.0;

// A reproducible noise source of the fuzzer's own, independent of the
// library's generator.
class Noise {
public:
    explicit Noise(uint32_t seed) : m_nState(seed | 1u) {}
    double Next()
    {
        m_nState ^= m_nState << 13;
        m_nState ^= m_nState >> 17;
        m_nState ^= m_nState << 5;
        return static_cast<double>(m_nState) / 2147483648.0 - 1.0;
    }

private:
    uint32_t m_nState;
};

void BuildStream(FuzzedDataProvider& in, dtmf_fuzz::PcmWriter& pcm)
{
    Noise noise(in.ConsumeIntegral<uint32_t>());
    const int32_t limit = static_cast<int32_t>(kMaxStreamSeconds * pcm.Rate());
    const int segments = in.ConsumeIntegralInRange<int>(0, kMaxSegments);
    for (int k = 0; k < segments && pcm.Pairs() < limit; ++k) {
        switch (in.ConsumeIntegralInRange<int>(0, 5)) {
        case 0:
        case 1: {
            const int symbol = in.ConsumeIntegralInRange<int>(0, 15);
            const int deviation = in.ConsumeIntegralInRange<int>(-60, 60);
            const double offset = in.ConsumeBool() ? deviation : 0.0;
            const double amplitude = std::pow(10.0, -in.ConsumeIntegralInRange<int>(0, 60) / 20.0) * 0.5;
            const double twist = std::pow(10.0, in.ConsumeIntegralInRange<int>(-15, 15) / 20.0);
            const double share = in.ConsumeIntegralInRange<int>(0, 4) == 0 ? in.ConsumeProbability<double>() : 0.0;
            pcm.Tone(dtmf_fuzz::kToneOf[symbol][0] + offset, dtmf_fuzz::kToneOf[symbol][1] - offset, amplitude,
                     twist, pcm.PairsFor(in.ConsumeIntegralInRange<int>(0, 120)), share);
            break;
        }
        case 2: pcm.Silence(pcm.PairsFor(in.ConsumeIntegralInRange<int>(0, 400))); break;
        case 3: {
            const double amplitude = std::pow(10.0, -in.ConsumeIntegralInRange<int>(0, 90) / 20.0);
            const int32_t pairs = pcm.PairsFor(in.ConsumeIntegralInRange<int>(0, 200));
            for (int32_t i = 0; i < pairs; ++i) pcm.Pair(amplitude * noise.Next(), amplitude * noise.Next());
            break;
        }
        default: pcm.Raw(in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, 4096))); break;
        }
    }
}

// The receive buffers of two decoders agree.
void CheckSameSymbols(const cDecoder& a, const cDecoder& b, const char* what)
{
    const int32_t capacity = a.GetReceiveBufferSizeInSymbols();
    Check(b.GetReceiveBufferSizeInSymbols() == capacity, "capacity");
    if (a.GetNumberOfSymbolsInReceiveBuffer() != b.GetNumberOfSymbolsInReceiveBuffer())
        std::fprintf(stderr, "%s\n", what);
    Check(a.GetNumberOfSymbolsInReceiveBuffer() == b.GetNumberOfSymbolsInReceiveBuffer(), "symbols received",
          b.GetNumberOfSymbolsInReceiveBuffer(), a.GetNumberOfSymbolsInReceiveBuffer());
    Check(a.IsReceiveBufferFull() == b.IsReceiveBufferFull(), "full flag");
    for (int32_t i = 0; i < capacity; ++i) {
        if (a.GetSymbolInReceiveBuffer(i) != b.GetSymbolInReceiveBuffer(i)) std::fprintf(stderr, "%s\n", what);
        Check(a.GetSymbolInReceiveBuffer(i) == b.GetSymbolInReceiveBuffer(i), "receive buffer entry",
              b.GetSymbolInReceiveBuffer(i), a.GetSymbolInReceiveBuffer(i));
    }
}

// The default receiver's detection state, which the cutting must not
// change either.
void CheckSameDetectionState(const cDTMFdecoder& a, const cDTMFdecoder& b)
{
    Check(Access::SamplesInAuxBuffer(a) == Access::SamplesInAuxBuffer(b), "carried pairs", Access::SamplesInAuxBuffer(b),
          Access::SamplesInAuxBuffer(a));
    Check(Access::BurstState(a) == Access::BurstState(b), "burst state", Access::BurstState(b), Access::BurstState(a));
    Check(Access::BurstSamples(a) == Access::BurstSamples(b), "burst samples", Access::BurstSamples(b), Access::BurstSamples(a));
    Check(Access::PauseCounter(a) == Access::PauseCounter(b) && Access::ToneCounter(a) == Access::ToneCounter(b) &&
              Access::TrailCounter(a) == Access::TrailCounter(b),
          "detector counters");
    Check(Access::MergedCount(a) == Access::MergedCount(b), "merged runs", Access::MergedCount(b), Access::MergedCount(a));
}

void CheckReceiveBuffer(const cDecoder& d)
{
    const int32_t count = d.GetNumberOfSymbolsInReceiveBuffer();
    const int32_t capacity = d.GetReceiveBufferSizeInSymbols();
    Check(count >= 0 && count <= capacity, "symbols waiting", count, capacity);
    for (int32_t i = 0; i < capacity; ++i) {
        const int32_t s = d.GetSymbolInReceiveBuffer(i);
        Check(i < count ? (s >= 0 && s <= 15) : s == -1, "receive buffer entry", s, i);
    }
}

// Mono words as pairs whose channel 1 is zero.
std::vector<uint8_t> AsPairs(const std::vector<uint8_t>& words, int width)
{
    std::vector<uint8_t> pairs;
    pairs.reserve(2 * words.size());
    for (std::size_t i = 0; i + static_cast<std::size_t>(width) <= words.size(); i += static_cast<std::size_t>(width)) {
        pairs.insert(pairs.end(), words.begin() + static_cast<std::ptrdiff_t>(i),
                     words.begin() + static_cast<std::ptrdiff_t>(i) + width);
        pairs.insert(pairs.end(), static_cast<std::size_t>(width), 0);
    }
    return pairs;
}

// The decoder the exports create for these arguments, or null.
std::unique_ptr<cDecoder> Create(int32_t capacity, int32_t options, const ::cDTMFparameters* p)
{
    return std::unique_ptr<cDecoder>(cDecoder::Create(capacity, options, p));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const bool telephoneRecord = in.ConsumeBool();
    ::cDTMFparameters record;
    const ::cDTMFparameters* p = telephoneRecord ? dtmf_fuzz::ConsumeTelephoneRecord(in, &record)
                                                 : dtmf_fuzz::ConsumeRecord(in, &record, dtmf_fuzz::Durations::kAny);
    const int32_t capacity = in.ConsumeIntegralInRange<int>(0, 15) == 0 ? in.ConsumeIntegralInRange<int32_t>(-1, 0)
                                                                          : in.ConsumeIntegralInRange<int32_t>(1, 40);
    int32_t options = in.ConsumeIntegral<uint8_t>() & (0x3 | DTMF_OPTION_MONO | DTMF_OPTION_PER_CHANNEL);
    if (telephoneRecord) options |= DTMF_OPTION_TELEPHONE;
    // Now and then any bits, the receiver's included.
    if (in.ConsumeIntegralInRange<int>(0, 7) == 0) options = in.ConsumeIntegral<int32_t>();
    const bool telephone = (options & DTMF_OPTION_TELEPHONE) != 0;
    const bool mono = (options & DTMF_OPTION_MONO) != 0;
    int width = p != nullptr && p->m_nBytePerINSample == 4 ? 4 : 2;
    int rate = p != nullptr && p->m_nSampleRate == 48000 ? 48000 : 44100;
    if (telephone) rate = p == nullptr ? 8000 : (dtmf_fuzz::IsTelephoneRate(p->m_nSampleRate) ? p->m_nSampleRate : 8000);

    dtmf_fuzz::PcmWriter pcm(width, rate, mono);
    BuildStream(in, pcm);
    const uint8_t* stream = pcm.Bytes().data();
    const int32_t pairs = pcm.Pairs();
    const std::size_t pairBytes = pcm.FrameBytes();

    // The whole stream at once.
    dtmf::dither_testing::ResetGenerator();
    const std::unique_ptr<cDecoder> whole = Create(capacity, options, p);
    if (telephone) {
        const bool valid = capacity >= 1 && dtmf_fuzz::TelephoneRecordValid(p) &&
                           !((options & DTMF_OPTION_PER_CHANNEL) != 0 && mono);
        Check((whole != nullptr) == valid, "telephone receiver takes exactly the valid records", whole != nullptr, valid);
    }
    if (!whole) {
        dtmf::dither_testing::ResetGenerator();
        Check(Create(capacity, options, p) == nullptr, "creation depends on nothing but its arguments");
        return 0;
    }
    if (pairs > 0) {
        const int32_t result = whole->Processing(stream, pairs);
        Check(result >= 0, "one chunk", result, 0);
        CheckReceiveBuffer(*whole);
    }

    // The same stream in pieces.
    dtmf::dither_testing::ResetGenerator();
    const std::unique_ptr<cDecoder> cut = Create(capacity, options, p);
    Check(cut != nullptr, "creation depends on nothing but its arguments");
    const int maxChunk = in.ConsumeBool() ? in.ConsumeIntegralInRange<int>(1, 300)
                                          : in.ConsumeIntegralInRange<int>(1, 25000);
    int32_t done = 0;
    int32_t last = 0;
    while (done < pairs) {
        int32_t chunk = maxChunk;
        if (in.remaining_bytes() > 0) {
            const int step = in.ConsumeIntegralInRange<int>(0, maxChunk + 1);
            if (step == maxChunk + 1) {
                // A refused call in between: it must change nothing.
                const int32_t refused = in.ConsumeBool() ? cut->Processing(nullptr, 10)
                                                         : cut->Processing(stream, -in.ConsumeIntegral<uint8_t>());
                Check(refused == -1, "refused call", refused, -1);
                continue;
            }
            chunk = step;
        }
        if (chunk == 0) chunk = 1;
        if (chunk > pairs - done) chunk = pairs - done;
        const int32_t result = cut->Processing(stream + static_cast<std::size_t>(done) * pairBytes, chunk);
        Check(result >= last, "the count only grows without pops", result, last);
        last = result;
        dtmf::sToneEvent sounding;
        if (cut->PeekToneInProgress(&sounding)) {
            Check(telephone, "only the telephone receiver shows a tone in progress");
            Check(sounding.symbol >= 0 && sounding.symbol <= 15 && sounding.startFrame < sounding.endFrame,
                  "a tone in progress is a key with a span");
        }
        done += chunk;
    }
    CheckReceiveBuffer(*cut);
    CheckSameSymbols(*whole, *cut, "one chunk against pieces");
    if (!telephone)
        CheckSameDetectionState(static_cast<const cDTMFdecoder&>(*whole), static_cast<const cDTMFdecoder&>(*cut));

    // Mono input against the same words as pairs with a silent channel 1.
    if (mono && pairs > 0) {
        const std::vector<uint8_t> stereo = AsPairs(pcm.Bytes(), width);
        dtmf::dither_testing::ResetGenerator();
        const std::unique_ptr<cDecoder> asPairs = Create(capacity, options & ~DTMF_OPTION_MONO, p);
        Check(asPairs != nullptr, "the same decoder for pairs");
        Check(asPairs->Processing(stereo.data(), pairs) >= 0, "pairs", -1, 0);
        CheckSameSymbols(*whole, *asPairs, "mono against pairs with a silent channel 1");
    }
    return 0;
}
