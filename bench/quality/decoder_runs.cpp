// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "decoder_runs.h"

#include <cstdint>
#include <vector>

#if defined(DTMF_QUALITY_HAVE_SPANDSP)
#include <spandsp.h>
#endif

namespace dtmf {
namespace quality {

// Runs one PCM stream through a decoder in 10 ms chunks and returns the symbols as text. The two
// functions for this library create a decoder, feed a chunk, drain the symbols found so far, and
// delete the decoder at the end; SpanDSP instead hands its digits to a callback that appends them
// to the result. A lone "?" means that no decoder could be created, and with this library's
// decoders a "?" at the end can also mark a failed feed. The build switch picks the real SpanDSP
// pair or stubs, so callers should ask HaveSpanDsp first: the stub's empty string looks like a run
// without digits.
std::string DecodeWithLibrary(const ::cDTMFparameters& params, const StereoPcm& pcm)
{
    std::string got;
    const int32_t decoder = DTMF_CreateDecoder(4096, 0, &params);
    if (decoder == 0)
        return "?";
    const int32_t pairs = static_cast<int32_t>(pcm.ch0.size());
    const int32_t chunk = pcm.rate / 100;
    std::vector<int16_t> interleaved(2 * static_cast<std::size_t>(chunk));
    for (int32_t done = 0; done < pairs; done += chunk) {
        const int32_t n = pairs - done < chunk ? pairs - done : chunk;
        for (int32_t i = 0; i < n; ++i) {
            interleaved[2 * i] = pcm.ch0[done + i];
            interleaved[2 * i + 1] = pcm.ch1[done + i];
        }
        if (DTMF_Decoder(decoder, interleaved.data(), n) < 0) {
            got += '?';
            break;
        }
        for (int32_t s; (s = DTMF_PopSymbolFromReceiveBuffer(decoder, nullptr)) >= 0;)
            got += (s >= 0 && s < 16) ? kSymbolChars[s] : '?';
    }
    DTMF_DeleteObject(decoder);
    return got;
}

// Copies the record because the rate and sample width are overwritten to match the stream,
// whatever the caller's record says.
std::string DecodeWithTelephone(const ::cDTMFparameters& record, const StereoPcm& pcm, bool mono)
{
    ::cDTMFparameters params = record;
    params.m_nSampleRate = pcm.rate;
    params.m_nBytePerINSample = 2;
    const int32_t options = DTMF_OPTION_TELEPHONE | (mono ? DTMF_OPTION_MONO : 0);
    const int32_t decoder = DTMF_CreateDecoder(4096, options, &params);
    if (decoder == 0)
        return "?";
    std::string got;
    const int32_t frames = static_cast<int32_t>(pcm.ch0.size());
    const int32_t chunk = pcm.rate / 100;
    // Sized for pairs in both modes; mono fills just the first half.
    std::vector<int16_t> words(2 * static_cast<std::size_t>(chunk));
    for (int32_t done = 0; done < frames; done += chunk) {
        // The last chunk may be short: 200 frames at 8000 Hz go in as 80, 80 and 40.
        const int32_t n = frames - done < chunk ? frames - done : chunk;
        for (int32_t i = 0; i < n; ++i) {
            if (mono) {
                words[i] = pcm.ch0[done + i];
            } else {
                words[2 * i] = pcm.ch0[done + i];
                words[2 * i + 1] = pcm.ch1[done + i];
            }
        }
        // n counts frames, not words, so a stereo call reads 2 * n words.
        if (DTMF_Decoder(decoder, words.data(), n) < 0) {
            got += '?';
            break;
        }
        for (int32_t s; (s = DTMF_PopSymbolFromReceiveBuffer(decoder, nullptr)) >= 0;)
            got += (s >= 0 && s < 16) ? kSymbolChars[s] : '?';
    }
    // The break above leaves just the loop, so a decoder that failed on a feed is deleted here
    // too.
    DTMF_DeleteObject(decoder);
    return got;
}

#if defined(DTMF_QUALITY_HAVE_SPANDSP)

namespace {
// user is the string given to dtmf_rx_init, which must therefore outlive the receiver.
void CollectDigits(void* user, const char* digits, int len)
{
    static_cast<std::string*>(user)->append(digits, static_cast<std::size_t>(len));
}
}  // namespace

bool HaveSpanDsp()
{
    return true;
}

std::string DecodeWithSpanDsp(const StereoPcm& pcm)
{
    std::string got;
    dtmf_rx_state_t* rx = dtmf_rx_init(nullptr, CollectDigits, &got);
    if (rx == nullptr)
        return "?";
    const int total = static_cast<int>(pcm.ch0.size());
    const int chunk = pcm.rate / 100;
    for (int done = 0; done < total; done += chunk) {
        const int n = total - done < chunk ? total - done : chunk;
        dtmf_rx(rx, pcm.ch0.data() + done, n);
    }
    dtmf_rx_free(rx);
    return got;
}

#else

bool HaveSpanDsp()
{
    return false;
}

std::string DecodeWithSpanDsp(const StereoPcm&)
{
    return std::string();
}

#endif

}  // namespace quality
}  // namespace dtmf
