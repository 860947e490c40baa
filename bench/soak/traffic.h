// Endless synthetic line traffic for the soak run: calls of random keypad
// symbols as two-tone bursts with their own edges, level, twist and
// frequency error, random pauses, long silences between calls, common-mode
// tones that must not count, and noise in both channels, delivered as
// interleaved input words. Everything
// is synthesised here, independently of the library's coder.
#ifndef DTMF_BENCH_SOAK_TRAFFIC_H
#define DTMF_BENCH_SOAK_TRAFFIC_H

#include <cstdint>
#include <vector>

namespace dtmf_soak {

// A symbol the traffic sent, and the pair index where its tone ended.
struct SentSymbol {
    int symbol;
    int64_t endPair;
    float levelDb;  // peak of the two-tone sum
    float twistDb;  // high tone over low tone
    float noiseDb;  // rms noise of channel 0 (-999: none)
    float ms;       // tone duration
    float lowError, highError;  // relative frequency errors, percent
    float edgeMs;   // rise and fall
    float gapMs;    // silence before the tone
};

class Traffic {
public:
    // Tones last from minToneMs to maxToneMs.
    Traffic(int rate, int bytesPerWord, uint64_t seed, double minToneMs, double maxToneMs);

    // Appends pairs interleaved input words to out (cleared first); symbols
    // whose tone ends within them are appended to sent.
    void Generate(int32_t pairs, std::vector<uint8_t>& out, std::vector<SentSymbol>& sent);

    int64_t PairsGenerated() const { return m_nPair; }
    int64_t SymbolsSent() const { return m_nSymbolsSent; }
    int64_t DistractorsSent() const { return m_nDistractors; }

    // Uniform in [0, 1) and in [low, high), from the traffic's own generator.
    double Uniform();
    double Uniform(double low, double high) { return low + (high - low) * Uniform(); }

private:
    enum class Segment { kTone, kCommonTone, kPause };

    void NextSegment();
    double Noise(double rms);
    void Store(double value, std::vector<uint8_t>& out) const;

    int m_nRate;
    int m_nBytesPerWord;
    double m_fMinToneMs, m_fMaxToneMs;
    uint64_t m_nState;
    int64_t m_nPair = 0;
    int64_t m_nSymbolsSent = 0;
    int64_t m_nDistractors = 0;

    // The segment being played.
    Segment m_Segment = Segment::kPause;
    int64_t m_nSegmentPairs = 0;
    int64_t m_nSegmentPos = 0;
    int m_nSymbol = 0;
    double m_fLowStep = 0, m_fHighStep = 0;  // radians per pair
    double m_fLowAmplitude = 0, m_fHighAmplitude = 0;
    int64_t m_nEdgePairs = 0;
    double m_fCallLevelDb = -14.0;
    double m_fLevelDb = 0, m_fTwistDb = 0;
    double m_fLowError = 0, m_fHighError = 0, m_fGapMs = 0;
    double m_fNoise0 = 0, m_fNoise1 = 0;  // rms of each channel's noise, changed now and then
};

}  // namespace dtmf_soak

#endif
