// Input framing and the front end: the stream is cut into frames of 144
// sample pairs (or 144 words of mono input) whatever the host's chunk
// lengths, the incomplete remainder is carried over as raw words, and each
// frame is converted, optionally dithered, decimated by 4 and band-pass
// filtered per channel.
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "decoder/dtmf_decoder.h"
#include "dsp/dither_noise.h"
#include "trace/trace.h"

namespace dtmf {

namespace {
constexpr double kSampleScale = 1.0 / 32768.0;  // 2^-15

const char kProcessingHeader[] = "cDTMFdecoder::Processing Error";
const char kFramesHeader[] = "cDTMFdecoder::ProcessingFrames Error";

int32_t Report(const char* header, const char* detail, int32_t result)
{
    TraceMessage(header, kTraceDefaultMode);
    TraceMessage(detail, kTraceDefaultMode);
    return result;
}

// Bits 8 to 23 of a 32-bit word carrying a 24-bit sample, as a 16-bit sample.
int32_t SampleOf24BitWord(int32_t word)
{
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(word >> 8) & 0xffffu));
}
}  // namespace

int32_t cDTMFdecoder::Processing(const void* samples, int32_t pairs)
{
    if (m_bInitialized == 0 || samples == nullptr || pairs < 1)
        return Report(kProcessingHeader, " Object not initialized or error in input parameters", -1);
    if (m_pTelephone) {
        m_pTelephone->Process(samples, pairs);
        return m_NSymbolsInReceiveBuf;
    }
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
    // the carry-over is put together first, so that the carry-over can
    // become this call's remainder before any frame is processed.
    const int32_t frames = total / m_nFrameSize;
    uint8_t firstFrame[2 * static_cast<std::size_t>(kFrameSize) * sizeof(int32_t)];
    if (total > 0) {
        if (carried > 0) {
            std::memcpy(firstFrame, m_pInputAuxBuffer.get(), static_cast<std::size_t>(carried) * pairBytes);
            std::memcpy(firstFrame + static_cast<std::size_t>(carried) * pairBytes, chunk,
                        static_cast<std::size_t>(m_nFrameSize - carried) * pairBytes);
        }
        std::memcpy(m_pInputAuxBuffer.get(), chunk + static_cast<std::size_t>(total - carried) * pairBytes,
                    static_cast<std::size_t>(rest) * pairBytes);
    } else {
        std::memcpy(m_pInputAuxBuffer.get() + static_cast<std::size_t>(carried) * pairBytes, chunk,
                    static_cast<std::size_t>(pairs) * pairBytes);
    }
    m_nSamplesInAuxBuffer = rest;

    for (int32_t k = 0; k < frames; ++k) {
        const uint8_t* words = (k == 0 && carried > 0)
                                   ? firstFrame
                                   : chunk + (static_cast<std::size_t>(k) * static_cast<std::size_t>(m_nFrameSize) -
                                              static_cast<std::size_t>(carried)) * pairBytes;
        if (mono)
            ConvertMonoFrame(words);
        else
            ConvertRawFrame(words);
        if (FilterAndDetect(mono) < 0) return -1;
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

int32_t cDTMFdecoder::FilterChannel(cFirDecimator& decimator, cFirFilter& bandpass, const float* frame,
                                    const char* decimatorError, const char* bandpassError)
{
    if (decimator.Processing(frame, static_cast<int16_t>(m_nFrameStep)) != m_nDecimatedFrameSize)
        return Report(kFramesHeader, decimatorError, -1);
    float* block = decimator.Output();
    if (bandpass.Processing(block, block, static_cast<int16_t>(m_nDecimatedFrameSize)) == 0)
        return Report(kFramesHeader, bandpassError, -1);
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

void cDTMFdecoder::ConvertRawFrame(const uint8_t* words)
{
    // De-interleaved and converted in one pass, straight from the host's
    // words (which may be aligned to anything): the same values ConvertFrame
    // makes from the channel buffers. A 16-bit sample times 2^-15 is exact
    // in single precision, so the scaling may be done there.
    float* ch0 = m_AuxInputBuffer.get();
    float* ch1 = m_SilenceInputBuffer.get();
    const int32_t n = m_nFrameStep;
    int32_t i = 0;
    if (m_Params.m_nBytePerINSample == 2) {
#if defined(__SSE2__)
        const __m128 scale = _mm_set1_ps(static_cast<float>(kSampleScale));
        for (; i + 4 <= n; i += 4) {
            const __m128i pairs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + 4 * static_cast<std::ptrdiff_t>(i)));
            const __m128i first = _mm_srai_epi32(_mm_slli_epi32(pairs, 16), 16);
            const __m128i second = _mm_srai_epi32(pairs, 16);
            _mm_storeu_ps(ch0 + i, _mm_mul_ps(_mm_cvtepi32_ps(first), scale));
            _mm_storeu_ps(ch1 + i, _mm_mul_ps(_mm_cvtepi32_ps(second), scale));
        }
#endif
        for (; i < n; ++i) {
            int16_t w[2];
            std::memcpy(w, words + 4 * static_cast<std::ptrdiff_t>(i), sizeof w);
            ch0[i] = static_cast<float>(w[0] * kSampleScale);
            ch1[i] = static_cast<float>(w[1] * kSampleScale);
        }
    } else {
#if defined(__SSE2__)
        const __m128 scale = _mm_set1_ps(static_cast<float>(kSampleScale));
        for (; i + 4 <= n; i += 4) {
            // Bits 8 to 23 of each word, sign-extended.
            const __m128i a = _mm_srai_epi32(
                _mm_slli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(words + 8 * static_cast<std::ptrdiff_t>(i))), 8), 16);
            const __m128i b = _mm_srai_epi32(
                _mm_slli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(words + 8 * static_cast<std::ptrdiff_t>(i) + 16)), 8), 16);
            const __m128 fa = _mm_cvtepi32_ps(a);
            const __m128 fb = _mm_cvtepi32_ps(b);
            _mm_storeu_ps(ch0 + i, _mm_mul_ps(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(2, 0, 2, 0)), scale));
            _mm_storeu_ps(ch1 + i, _mm_mul_ps(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(3, 1, 3, 1)), scale));
        }
#endif
        for (; i < n; ++i) {
            int32_t w[2];
            std::memcpy(w, words + 8 * static_cast<std::ptrdiff_t>(i), sizeof w);
            ch0[i] = static_cast<float>(SampleOf24BitWord(w[0]) * kSampleScale);
            ch1[i] = static_cast<float>(SampleOf24BitWord(w[1]) * kSampleScale);
        }
    }
}

void cDTMFdecoder::ConvertMonoFrame(const uint8_t* words)
{
    // Channel 0 as ConvertRawFrame makes it from the first word of each
    // pair; channel 1 is left to FilterAndDetect.
    float* ch0 = m_AuxInputBuffer.get();
    const int32_t n = m_nFrameStep;
    int32_t i = 0;
    if (m_Params.m_nBytePerINSample == 2) {
#if defined(__SSE2__)
        const __m128 scale = _mm_set1_ps(static_cast<float>(kSampleScale));
        for (; i + 8 <= n; i += 8) {
            const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + 2 * static_cast<std::ptrdiff_t>(i)));
            const __m128i low = _mm_srai_epi32(_mm_unpacklo_epi16(w, w), 16);
            const __m128i high = _mm_srai_epi32(_mm_unpackhi_epi16(w, w), 16);
            _mm_storeu_ps(ch0 + i, _mm_mul_ps(_mm_cvtepi32_ps(low), scale));
            _mm_storeu_ps(ch0 + i + 4, _mm_mul_ps(_mm_cvtepi32_ps(high), scale));
        }
#endif
        for (; i < n; ++i) {
            int16_t w;
            std::memcpy(&w, words + 2 * static_cast<std::ptrdiff_t>(i), sizeof w);
            ch0[i] = static_cast<float>(w * kSampleScale);
        }
    } else {
#if defined(__SSE2__)
        const __m128 scale = _mm_set1_ps(static_cast<float>(kSampleScale));
        for (; i + 4 <= n; i += 4) {
            // Bits 8 to 23 of each word, sign-extended.
            const __m128i a = _mm_srai_epi32(
                _mm_slli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(words + 4 * static_cast<std::ptrdiff_t>(i))), 8), 16);
            _mm_storeu_ps(ch0 + i, _mm_mul_ps(_mm_cvtepi32_ps(a), scale));
        }
#endif
        for (; i < n; ++i) {
            int32_t w;
            std::memcpy(&w, words + 4 * static_cast<std::ptrdiff_t>(i), sizeof w);
            ch0[i] = static_cast<float>(SampleOf24BitWord(w) * kSampleScale);
        }
    }
}

int32_t cDTMFdecoder::SkipSilentChannel()
{
    int16_t produced = 0;
    if (!m_DecimatorSilence.SkipSilence(static_cast<int16_t>(m_nFrameStep), &produced)) return 0;
    // The zeros the decimator gave may still meet a live band-pass history.
    float* block = m_DecimatorSilence.Output();
    const int16_t n = static_cast<int16_t>(m_nDecimatedFrameSize);
    if (!m_BandpassFilterSilence.SkipSilence(block, n) && m_BandpassFilterSilence.Processing(block, block, n) == 0)
        return Report(kFramesHeader, " Error m_BandpassFilterSilence.Processing()", -1);
    return 1;
}

int32_t cDTMFdecoder::FilterAndDetect(bool monoFrame)
{
    const bool dither = (m_nOptions & kOptionDither) != 0 && m_fNoiseAmplitude > 0.0f;
    // Channel 1 of a mono frame is the zeros of a silent channel: without
    // dither and over silent histories its filters need not see them.
    const int32_t skipped = (monoFrame && !dither) ? SkipSilentChannel() : 0;
    if (skipped < 0) return -1;
    const bool channel1Done = skipped == 1;
    if (monoFrame && !channel1Done)
        std::memset(m_SilenceInputBuffer.get(), 0, sizeof(float) * static_cast<std::size_t>(m_nFrameStep));
    if (dither) AddDither();

    if (FilterChannel(m_Decimator, m_BandpassFilter, m_AuxInputBuffer.get(), " Error m_Decimator.Processing()",
                      " Error m_BandpassFilter.Processing()") < 0)
        return -1;
    if (!channel1Done &&
        FilterChannel(m_DecimatorSilence, m_BandpassFilterSilence, m_SilenceInputBuffer.get(),
                      " Error m_DecimatorSilence.Processing()", " Error m_BandpassFilterSilence.Processing()") < 0)
        return -1;

    DetectAndAnalyseDTMFburst(FilteredBlock(0), FilteredBlock(1));
    return m_NSymbolsInReceiveBuf;
}

}  // namespace dtmf
