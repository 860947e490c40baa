// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "symbol_detector.h"

#include <algorithm>
#include <utility>

#include "params/host_constants.h"
#include "sample_conversion.h"

namespace dtmf {
namespace tool {
namespace {

// One decoder frame: the count can only grow when a frame completes, so
// feeding frame by frame gives the finest time the decoder can tell.
constexpr std::size_t kChunkPairs = 144;
constexpr int32_t kReceiveCapacity = 256;  // popped after every chunk

// The name of an event's channel.
const char* ChannelName(int32_t channel, const char* input)
{
    // Any other channel value yields the caller's own label, as the same pointer and not a copy.
    switch (channel) {
    case DTMF_CHANNEL_LEFT: return "left";
    case DTMF_CHANNEL_RIGHT: return "right";
    case DTMF_CHANNEL_BOTH: return "both";
    default: return input;
    }
}

}  // namespace

cSymbolDetector::~cSymbolDetector()
{
    if (m_nHandle != 0) DTMF_DeleteObject(m_nHandle);
}

// Must succeed before any Feed. inputChannel is kept as a pointer and handed on in the symbols, so
// the text must outlive both the detector and the symbols taken from it.
bool cSymbolDetector::Init(const cDTMFparameters& params, int32_t options, const char* inputChannel,
                           float minConfidence, Listener listener, std::string* error)
{
    m_Listener = std::move(listener);
    m_pInputChannel = inputChannel;
    m_fMinConfidence = minConfidence;
    m_nHandle = DTMF_CreateDecoder(kReceiveCapacity, options, &params);
    if (m_nHandle == 0) {
        *error = "the decoder refused these settings";
        return false;
    }
    m_nRate = params.m_nSampleRate;
    m_nBytes = params.m_nBytePerINSample;
    // Words per pair: a pair is one sample in mono and two interleaved samples otherwise. Counts
    // in this class are in pairs and are multiplied by this only to index or size buffers.
    m_nWords = (options & DTMF_OPTION_MONO) != 0 ? 1 : 2;
    // Enough for the shortest pause to pass the filters and the detector.
    m_nFlushMs = params.m_nMinPauseDuration + kEndOfStreamSilenceMs;
    m_Chunk16.assign(m_nWords * kChunkPairs, 0);
    m_Chunk32.assign(m_nWords * kChunkPairs, 0);
    return true;
}

bool cSymbolDetector::Feed(const float* frames, std::size_t count, std::string* error)
{
    while (count > 0) {
        // Takes no more than the current chunk has room for. With 100 pairs held and 60 arriving,
        // 44 complete the chunk of 144 and go to the decoder, and the other 16 start the next one.
        const std::size_t n = std::min(count, kChunkPairs - m_nInChunk);
        if (m_nBytes == 2) {
            SamplesToWords16(frames, m_nWords * n, &m_Chunk16[m_nWords * m_nInChunk]);
        } else {
            SamplesToWords24(frames, m_nWords * n, &m_Chunk32[m_nWords * m_nInChunk]);
        }
        frames += m_nWords * n;
        count -= n;
        m_nInChunk += n;
        if (m_nInChunk == kChunkPairs && !FeedChunk(error)) return false;
    }
    return true;
}

// For a decoder with 2-byte input only: the words are stored in m_Chunk16 or passed on as they
// are, while FeedChunk picks the buffer by m_nBytes.
bool cSymbolDetector::Feed(const int16_t* frames, std::size_t count, std::string* error)
{
    while (count > 0) {
        const std::size_t n = std::min(count, kChunkPairs - m_nInChunk);
        // With nothing held back, a whole chunk is decoded straight from the caller's memory,
        // without a copy. Decode reads its length from m_nInChunk, which therefore has to be set
        // first.
        if (m_nInChunk == 0 && n == kChunkPairs) {
            m_nInChunk = n;
            if (!Decode(frames, error)) return false;
        } else {
            std::copy(frames, frames + m_nWords * n, &m_Chunk16[m_nWords * m_nInChunk]);
            m_nInChunk += n;
            if (m_nInChunk == kChunkPairs && !FeedChunk(error)) return false;
        }
        frames += m_nWords * n;
        count -= n;
    }
    return true;
}

bool cSymbolDetector::FeedChunk(std::string* error)
{
    return Decode(m_nBytes == 2 ? static_cast<const void*>(m_Chunk16.data())
                                : static_cast<const void*>(m_Chunk32.data()),
                  error);
}

// Decodes m_nInChunk pairs, a full chunk or less, then empties the chunk and reports every symbol
// that is ready. On failure the counters stay as they were.
bool cSymbolDetector::Decode(const void* words, std::string* error)
{
    const int32_t waiting = DTMF_Decoder(m_nHandle, words, static_cast<int32_t>(m_nInChunk));
    if (waiting < 0) {
        *error = "the decoder failed";
        return false;
    }
    m_nPairsFed += static_cast<int64_t>(m_nInChunk);
    m_nInChunk = 0;
    // The acceptance time is that of the last pair fed: at 8000 Hz the first full chunk gives 143
    // / 8000 = 0.017875 s. Once Finish has set the stream's length, the time stops at the last
    // real pair, and for an empty stream at 0.
    int64_t sample = m_nPairsFed - 1;
    if (m_nStreamPairs >= 0) sample = std::min(sample, m_nStreamPairs - 1);
    const double rate = static_cast<double>(m_nRate);
    const double time = static_cast<double>(std::max<int64_t>(sample, 0)) / rate;
    DTMF_SymbolEvent event{};
    event.m_nSize = sizeof event;
    for (int32_t code; (code = DTMF_PopSymbolEvent(m_nHandle, &event)) >= 0;) {
        // A tone still sounding when the stream ended ends with the stream.
        int64_t end = event.m_nEndFrame;
        if (m_nStreamPairs >= 0) end = std::min(end, m_nStreamPairs);
        // The event has already been popped, so a weak symbol is dropped for good, from the list
        // and the listener alike.
        if (event.m_fConfidence < m_fMinConfidence) continue;
        const DetectedSymbol symbol{code,
                                    static_cast<double>(event.m_nStartFrame) / rate,
                                    static_cast<double>(end) / rate,
                                    time,
                                    event.m_fLowLevel,
                                    event.m_fHighLevel,
                                    event.m_fConfidence,
                                    ChannelName(event.m_nChannel, m_pInputChannel)};
        m_Symbols.push_back(symbol);
        // Runs inside the Feed, Flush or Finish call that completed the symbol, after the symbol
        // has been stored.
        if (m_Listener) m_Listener(symbol);
    }
    return true;
}

// Decodes a partly filled chunk without waiting for the rest. The stream stays open, and the next
// Feed starts a new chunk.
bool cSymbolDetector::Flush(std::string* error)
{
    return m_nInChunk == 0 || FeedChunk(error);
}

bool cSymbolDetector::Finish(std::string* error)
{
    // Set before any silence is fed, and including the pairs still held, so that Decode can keep
    // times within the real audio.
    m_nStreamPairs = m_nPairsFed + static_cast<int64_t>(m_nInChunk);
    const std::size_t silence = static_cast<std::size_t>(static_cast<int64_t>(m_nRate) * m_nFlushMs / 1000);
    const std::vector<float> zeros(m_nWords * kChunkPairs, 0.0f);
    // The silence is rounded up to whole chunks: 800 pairs take 6 chunks, or 864 pairs. It first
    // fills up a partly filled chunk, so the same number of pairs is left over at the end, and the
    // last line decodes those.
    for (std::size_t done = 0; done < silence; done += kChunkPairs) {
        if (!Feed(zeros.data(), kChunkPairs, error)) return false;
    }
    return m_nInChunk == 0 || FeedChunk(error);
}

}  // namespace tool
}  // namespace dtmf
