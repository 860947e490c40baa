// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// A coder created through the exports from an arbitrary record and symbol
// list. Its size must be what the layout says (tone or silence, then the
// pause, for every symbol), the buffer it hands out must be exactly that
// large (the address sanitizer knows every block's size), silences must be
// silent, and rendering must stay inside the buffer (the sanitizers watch).
// Outputs too large to render quickly have their allocation made to fail, so
// the sizing is still checked right up to the allocation.
#include <fuzzer/FuzzedDataProvider.h>
#include <sanitizer/allocator_interface.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "common/allocation.h"
#include "dtmf.h"
#include "fuzz_input.h"
#include "interface/module_state.h"

namespace {

using dtmf_fuzz::Check;
namespace alloc = dtmf::allocation_testing;

constexpr int64_t kMaxRenderedBytes = 1 << 20;
constexpr int32_t kMaxCodes = 32767;

bool RecordValid(const ::cDTMFparameters& r)
{
    return (r.m_nSampleRate == 44100 || r.m_nSampleRate == 48000) &&
           (r.m_nBytePerINSample == 2 || r.m_nBytePerINSample == 4) &&
           (r.m_nBytePerOUTSample == 2 || r.m_nBytePerOUTSample == 4) && 20 <= r.m_nMinToneDuration &&
           r.m_nMinToneDuration <= r.m_nMaxToneDuration && r.m_nMaxToneDuration <= 5000 &&
           0 <= r.m_nMinPauseDuration && r.m_nMinPauseDuration <= r.m_nMaxPauseDuration &&
           r.m_nMaxPauseDuration <= 5000;
}

// rate x ms / 1000, truncated toward zero.
int64_t Samples(int32_t rate, int16_t ms) { return static_cast<int64_t>(rate) * ms / 1000; }

int32_t ReadSample(const uint8_t* p, int width)
{
    if (width == 2) {
        int16_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    dtmf::ModuleStaticConstruct();
    dtmf::ModuleProcessAttach();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    ::cDTMFparameters host;
    const ::cDTMFparameters* p = dtmf_fuzz::ConsumeRecord(in, &host, dtmf_fuzz::Durations::kAny);
    ::cDTMFparameters record;
    DTMF_DefaultParameters(&record);
    if (p != nullptr) record = *p;

    // The count: mostly the number of codes given, sometimes any 32-bit
    // value (only its low 16 bits count).
    int32_t count = in.ConsumeIntegralInRange<int32_t>(0, 64);
    if (in.ConsumeIntegralInRange<int>(0, 7) == 0) count = in.ConsumeIntegral<int32_t>();
    const int16_t symbols = static_cast<int16_t>(static_cast<uint32_t>(count) & 0xffffu);
    std::vector<int32_t> codes(symbols > 0 ? static_cast<std::size_t>(symbols) : 1);
    for (int32_t& c : codes) {
        if (in.remaining_bytes() == 0) {
            c = 5;
        } else {
            c = in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(-1, 16) : in.ConsumeIntegral<int32_t>();
        }
    }
    const bool nullCodes = in.ConsumeIntegralInRange<int>(0, 31) == 0;

    // What the layout makes of it (with the rate and width of a valid
    // record: an invalid one fails before any sizing).
    const bool valid = RecordValid(record);
    const int32_t rate = valid ? record.m_nSampleRate : 44100;
    const int64_t tone = Samples(rate, record.m_nToneDuration);
    const int64_t pause = Samples(rate, record.m_nPauseDuration);
    const int64_t silence = Samples(rate, record.m_nSilenceDuration);
    int64_t pauseCodes = 0;
    if (symbols > 0)
        for (int32_t i = 0; i < symbols; ++i) pauseCodes += codes[static_cast<std::size_t>(i)] < 0 || codes[static_cast<std::size_t>(i)] > 15;
    const int64_t width = valid ? record.m_nBytePerOUTSample : 2;
    const int64_t bytes = width * (symbols * pause + (symbols - pauseCodes) * tone + pauseCodes * silence);
    const bool setupOk = symbols >= 1 && symbols <= kMaxCodes && !nullCodes && valid && tone >= 0 &&
                         pause >= 0 && silence >= 0;
    const bool fits = bytes <= std::numeric_limits<int32_t>::max();

    // Object, symbol list, output buffer: the third allocation is the output.
    const bool tooLargeToRender = bytes > kMaxRenderedBytes;
    if (tooLargeToRender) alloc::FailAllocationNumber(3);
    const int32_t handle = DTMF_CreateCoder(count, nullCodes ? nullptr : codes.data(), p);
    const long allocations = alloc::AllocationCount();
    alloc::Reset();
    if (!setupOk || !fits) {
        Check(handle == 0, "creation must fail", handle, 0);
        if (setupOk) Check(allocations == 2, "no output allocation beyond 32 bits", allocations, 2);
        return 0;
    }
    if (tooLargeToRender) {
        Check(handle == 0, "failed output allocation", handle, 0);
        Check(allocations == 3, "the output was requested", allocations, 3);
        return 0;
    }
    Check(handle == 1, "creation", handle, 1);
    const int32_t reported = DTMF_GetOutputBufferSize(handle);
    Check(reported == bytes, "output size", reported, bytes);

    auto* signal = static_cast<uint8_t*>(DTMF_GenerateSignal(handle));
    Check(signal != nullptr, "rendered buffer");
    if (bytes > 0) {
        Check(__sanitizer_get_ownership(signal) != 0, "the buffer is a heap block of its own");
        Check(__sanitizer_get_allocated_size(signal) == static_cast<std::size_t>(bytes), "allocated size",
              static_cast<long long>(__sanitizer_get_allocated_size(signal)), bytes);
    }

    // Walk the layout: tones within range, silences silent, and the walk
    // ends exactly at the buffer's end.
    const float level = record.m_fToneLevel;
    const bool quiet = !(level > 0.0f);  // NaN renders as silence, loud levels saturate
    const int32_t peak = width == 2 ? 32767 : 8388607;
    int64_t at = 0;
    for (int32_t i = 0; i < symbols; ++i) {
        const int32_t code = codes[static_cast<std::size_t>(i)];
        const bool isTone = code >= 0 && code <= 15;
        const int64_t n = isTone ? tone : silence;
        for (int64_t j = 0; j < n; ++j, at += width) {
            const int32_t s = ReadSample(signal + at, static_cast<int>(width));
            if (!isTone) Check(s == 0, "pause code renders silence", s, 0);
            else if (quiet) Check(s >= -peak && s <= peak, "tone sample within full scale", s, peak);
            else if (width == 2) Check(s >= -32767, "16-bit samples saturate at -32767", s, -32767);
        }
        for (int64_t j = 0; j < pause; ++j, at += width)
            Check(ReadSample(signal + at, static_cast<int>(width)) == 0, "pause after a symbol", at);
    }
    Check(at == bytes, "layout covers the buffer", at, bytes);

    // A second call returns the buffer as the host left it.
    if (bytes > 0) signal[0] = 0x7f;
    Check(DTMF_GenerateSignal(handle) == signal, "same buffer");
    if (bytes > 0) Check(signal[0] == 0x7f, "not rendered again");
    Check(DTMF_DeleteObject(handle) == 1, "delete");
    return 0;
}
