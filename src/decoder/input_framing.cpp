// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// Input framing and the front end: the stream is cut into frames of 144
// sample pairs (or 144 words of mono input) whatever the host's chunk
// lengths, the incomplete remainder is carried over as raw words, and each
// frame is converted, optionally dithered, decimated by 4 and band-pass
// filtered per channel.
#include <cstring>
#include <limits>

#include "decoder/dtmf_decoder.h"
#include "dsp/dither_noise.h"
#include "dsp/frame_conversion.h"
#include "trace/trace.h"

namespace dtmf {

namespace {
const char kProcessingHeader[] = "cDTMFdecoder::Processing Error";
const char kFramesHeader[] = "cDTMFdecoder::ProcessingFrames Error";

int32_t Report(const char* header, const char* detail, int32_t result)
{
    TraceMessage(header, kTraceDefaultMode);
    TraceMessage(detail, kTraceDefaultMode);
    return result;
}
}  // namespace

int32_t cDTMFdecoder::Processing(const void* samples, int32_t pairs)
{
    if (m_bInitialized == 0 || samples == nullptr || pairs < 1)
        return Report(kProcessingHeader, " Object not initialized or error in input parameters", -1);
    // Counts are in input frames: pairs, or single words of mono input.
    const int32_t carried = m_nSamplesInAuxBuffer;
    // A count whose sum with the carried pairs leaves 32 bits is a bad argument.
    if (pairs > std::numeric_limits<int32_t>::max() - carried)
        return Report(kProcessingHeader, " Object not initialized or error in input parameters", -1);

    const int32_t available = carried + pairs;
    const int32_t total = (available / m_nFrameSize) * m_nFrameSize;
    const int32_t rest = available - total;

    // A chunk that cannot be framed is dropped; the host is told with -1 so
    // that it can tell the loss from "no symbol waiting".
    if (AllocateInputFramesForProcessing(total, 0) == 0)
        return Report(kProcessingHeader, " !AllocateInputFramesForProcessing()", -1);

    const int32_t width = m_Params.m_nBytePerINSample;
    if (width != 2 && width != 4) return Report(kProcessingHeader, " wrong value m_nBytePerINSample", -1);
    const bool mono = (m_nOptions & kOptionMono) != 0;
    const std::size_t pairBytes = (mono ? 1u : 2u) * static_cast<std::size_t>(width);
    const auto* chunk = static_cast<const uint8_t*>(samples);

    // The whole frames are converted straight from the input words, frame
    // by frame, into the frame buffers the filters read: the channel
    // buffers are kept at their size but not filled. A frame that begins in
    // the carry-over has its carried words converted first, so that the
    // carry-over can become this call's remainder before any frame is
    // processed; the chunk's first words complete that frame.
    const int32_t frames = total / m_nFrameSize;
    bool carriedChannel1Zero = true;
    if (total > 0 && carried > 0) carriedChannel1Zero = ConvertWords(m_pInputAuxBuffer.get(), carried, 0);
    if (total > 0) {
        std::memcpy(m_pInputAuxBuffer.get(), chunk + static_cast<std::size_t>(total - carried) * pairBytes,
                    static_cast<std::size_t>(rest) * pairBytes);
    } else {
        std::memcpy(m_pInputAuxBuffer.get() + static_cast<std::size_t>(carried) * pairBytes, chunk,
                    static_cast<std::size_t>(pairs) * pairBytes);
    }
    m_nSamplesInAuxBuffer = rest;

    for (int32_t k = 0; k < frames; ++k) {
        bool channel1Zero;
        if (k == 0 && carried > 0) {
            const bool restZero = ConvertWords(chunk, m_nFrameSize - carried, carried);
            channel1Zero = carriedChannel1Zero && restZero;
        } else {
            const uint8_t* words = chunk + (static_cast<std::size_t>(k) * static_cast<std::size_t>(m_nFrameSize) -
                                            static_cast<std::size_t>(carried)) * pairBytes;
            channel1Zero = ConvertWords(words, m_nFrameSize, 0);
        }
        if (FilterAndDetect(channel1Zero) < 0) return -1;
    }
    return m_NSymbolsInReceiveBuf;
}

void cDTMFdecoder::ConvertFrame(const int32_t* SrcCh0, const int32_t* SrcCh1)
{
    float* ch0 = m_AuxInputBuffer.get();
    float* ch1 = m_SilenceInputBuffer.get();
    if (m_Params.m_nBytePerINSample == 2) {
        for (int32_t i = 0; i < m_nFrameStep; ++i) {
            ch0[i] = static_cast<float>(SrcCh0[i] * kSampleScale);
            ch1[i] = static_cast<float>(SrcCh1[i] * kSampleScale);
        }
    } else {
        for (int32_t i = 0; i < m_nFrameStep; ++i) {
            ch0[i] = static_cast<float>(SampleOf24BitWord(SrcCh0[i]) * kSampleScale);
            ch1[i] = static_cast<float>(SampleOf24BitWord(SrcCh1[i]) * kSampleScale);
        }
    }
}

void cDTMFdecoder::AddDither()
{
    // Two draws per pair, channel 0 first: the channels get different,
    // interleaved values of the one process-wide sequence, reserved for the
    // whole frame at once so that decoders on other threads neither slow
    // this one down nor cut into its run.
    float* ch0 = m_AuxInputBuffer.get();
    float* ch1 = m_SilenceInputBuffer.get();
    cDitherRun noise = ReserveDither(2 * static_cast<uint32_t>(m_nFrameStep));
    for (int32_t i = 0; i < m_nFrameStep; ++i) {
        ch0[i] = static_cast<float>(noise.Next(m_fNoiseAmplitude) + ch0[i]);
        ch1[i] = static_cast<float>(noise.Next(m_fNoiseAmplitude) + ch1[i]);
    }
}

int32_t cDTMFdecoder::Decimate(cFirDecimator& decimator, const float* frame, const char* error)
{
    if (decimator.Processing(frame, static_cast<int16_t>(m_nFrameStep)) != m_nDecimatedFrameSize)
        return Report(kFramesHeader, error, -1);
    return 0;
}

int32_t cDTMFdecoder::BandPass(cFirFilter& bandpass, cFirDecimator& decimator, const char* error)
{
    float* block = decimator.Output();
    if (bandpass.Processing(block, block, static_cast<int16_t>(m_nDecimatedFrameSize)) == 0)
        return Report(kFramesHeader, error, -1);
    return 0;
}

int32_t cDTMFdecoder::ProcessingFrames(const int32_t* SrcCh0, const int32_t* SrcCh1)
{
    if (SrcCh0 == nullptr || SrcCh1 == nullptr)
        return Report(kFramesHeader, " NULL pointers to SrcCh0 or/and SrcCh1", -1);
    const int32_t width = m_Params.m_nBytePerINSample;
    if (width != 2 && width != 4) return Report(kFramesHeader, " wrong value m_nBytePerINSample", -1);
    ConvertFrame(SrcCh0, SrcCh1);
    return FilterAndDetect(false);
}

bool cDTMFdecoder::ConvertWords(const uint8_t* words, int32_t n, int32_t at)
{
    // De-interleaved and converted in one pass, straight from the host's
    // words: the same values ConvertFrame makes from the channel buffers.
    const int32_t width = m_Params.m_nBytePerINSample;
    float* const ch0 = m_AuxInputBuffer.get() + at;
    if ((m_nOptions & kOptionMono) != 0) {
        ConvertMonoWords(words, width, n, ch0);  // channel 1 is left to FilterAndDetect
        return true;
    }
    return ConvertInterleavedWords(words, width, n, ch0, m_SilenceInputBuffer.get() + at);
}

int32_t cDTMFdecoder::SkipSilentChannel()
{
    int16_t produced = 0;
    if (!m_DecimatorSilence.SkipSilence(static_cast<int16_t>(m_nFrameStep), &produced)) return 0;
    // The zeros the decimator gave may still meet a live band-pass history.
    const int16_t n = static_cast<int16_t>(m_nDecimatedFrameSize);
    if (!m_BandpassFilterSilence.SkipSilence(m_DecimatorSilence.Output(), n) &&
        BandPass(m_BandpassFilterSilence, m_DecimatorSilence, " Error m_BandpassFilterSilence.Processing()") < 0)
        return -1;
    return 1;
}

int32_t cDTMFdecoder::FilterAndDetect(bool channel1Zero)
{
    const bool dither = (m_nOptions & kOptionDither) != 0 && m_fNoiseAmplitude > 0.0f;
    // Channel 1 of a mono frame, or of pairs whose second samples are all
    // zero, is the zeros of a silent channel: without dither and over
    // silent histories its filters need not see them.
    const int32_t skipped = (channel1Zero && !dither) ? SkipSilentChannel() : 0;
    if (skipped < 0) return -1;
    const bool channel1Done = skipped == 1;
    if (channel1Zero && !channel1Done)
        std::memset(m_SilenceInputBuffer.get(), 0, sizeof(float) * static_cast<std::size_t>(m_nFrameStep));
    if (dither) AddDither();

    // Both decimators before either band-pass: the second channel's sums
    // need not wait for the first channel's last ones.
    if (Decimate(m_Decimator, m_AuxInputBuffer.get(), " Error m_Decimator.Processing()") < 0 ||
        (!channel1Done &&
         Decimate(m_DecimatorSilence, m_SilenceInputBuffer.get(), " Error m_DecimatorSilence.Processing()") < 0) ||
        BandPass(m_BandpassFilter, m_Decimator, " Error m_BandpassFilter.Processing()") < 0 ||
        (!channel1Done &&
         BandPass(m_BandpassFilterSilence, m_DecimatorSilence, " Error m_BandpassFilterSilence.Processing()") < 0))
        return -1;

    DetectAndAnalyseDTMFburst(FilteredBlock(0), FilteredBlock(1));
    return m_NSymbolsInReceiveBuf;
}

}  // namespace dtmf
