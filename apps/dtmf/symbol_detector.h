// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// symbol_detector.h - runs one library decoder over a stream of sample
// pairs, or of mono samples, and reports each symbol as soon as the decoder
// has it, with its tone's start, end and levels.
#ifndef DTMF_TOOL_SYMBOL_DETECTOR_H
#define DTMF_TOOL_SYMBOL_DETECTOR_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dtmf.h"

namespace dtmf {
namespace tool {

struct DetectedSymbol {
    int32_t code;
    double start;      // seconds from the start of the stream: the tone's start
    double end;        // and its end
    double accepted;   // when the decoder had it
    float lowLevel;    // dB of a sine at full scale
    float highLevel;
    float confidence;  // dB by which the tone cleared the receiver's closest limit
    const char* channel;  // where it was heard: mono, difference, left, right or both
};

class cSymbolDetector {
public:
    using Listener = std::function<void(const DetectedSymbol&)>;

    cSymbolDetector() = default;
    ~cSymbolDetector();
    cSymbolDetector(const cSymbolDetector&) = delete;
    cSymbolDetector& operator=(const cSymbolDetector&) = delete;

    // The record fixes the rate and the input word width (2 or 4 bytes);
    // with DTMF_OPTION_MONO among the options the frames are mono samples.
    // inputChannel names what a symbol of the decoder's own input was heard
    // in (mono, difference, left or right; per-channel decoding names its
    // own). Symbols whose confidence is below minConfidence are dropped.
    // listener, when set, hears of each symbol as it is found.
    bool Init(const cDTMFparameters& params, int32_t options, const char* inputChannel, float minConfidence,
              Listener listener, std::string* error);

    // Feeds count frames of float samples at full scale 1.0: pairs
    // (channel 0, channel 1), or mono samples.
    bool Feed(const float* frames, std::size_t count, std::string* error);
    // The same as the decoder's 16-bit words, for a detector made with
    // 2-byte input words: whole chunks go to the decoder without a copy.
    bool Feed(const int16_t* frames, std::size_t count, std::string* error);

    // Decodes the frames of an unfinished chunk now, for live input, where
    // waiting for the chunk to fill would delay the symbols.
    bool Flush(std::string* error);

    // Ends the stream: silence lets a last tone's pause run out; a symbol it
    // brings is reported as accepted at the stream's last sample.
    bool Finish(std::string* error);

    const std::vector<DetectedSymbol>& Symbols() const { return m_Symbols; }

private:
    // The chunk being filled, of m_nInChunk frames.
    bool FeedChunk(std::string* error);
    // m_nInChunk frames of words to the decoder, then its symbols out.
    bool Decode(const void* words, std::string* error);

    int32_t m_nHandle = 0;
    int32_t m_nRate = 0;
    int32_t m_nBytes = 2;
    std::size_t m_nWords = 2;    // words in a frame: 2 for pairs, 1 for mono
    int32_t m_nFlushMs = 0;
    int64_t m_nPairsFed = 0;     // frames given to the decoder so far
    int64_t m_nStreamPairs = -1; // frames of the stream itself, once it has ended
    std::vector<int16_t> m_Chunk16;
    std::vector<int32_t> m_Chunk32;
    std::size_t m_nInChunk = 0;
    std::vector<DetectedSymbol> m_Symbols;
    Listener m_Listener;
    const char* m_pInputChannel = "mono";
    float m_fMinConfidence = 0.0f;
};

}  // namespace tool
}  // namespace dtmf

#endif
