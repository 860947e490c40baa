// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// Endless synthetic line traffic for the soak run: calls of random keypad
// symbols as two-tone bursts with their own edges, level, twist and
// frequency error, random pauses, long silences between calls, common-mode
// tones that must not count, speech-like sound in some pauses, and noise in
// both channels, delivered as interleaved input words or as channel 0 alone.
// Everything is synthesised here, independently of the library's coder.
#ifndef DTMF_BENCH_SOAK_TRAFFIC_H
#define DTMF_BENCH_SOAK_TRAFFIC_H

#include <cstdint>
#include <cstdio>
#include <vector>

namespace dtmf::soak {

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

// A segment of the traffic as it was played, kept for reports around an
// error: a tone ('T'), a common-mode tone ('C') or a pause ('P') with the
// speech-like sound in it, if any.
struct PlayedSegment {
    char kind;
    int symbol;
    int64_t startPair, pairs;
    float levelDb, twistDb;         // tones: peak of the sum, high over low
    float noiseDb;                  // rms noise of channel 0 (-999: none)
    int64_t speechFrom, speechTo;   // pauses: pairs of speech-like sound (equal: none)
    float speechDb;                 // its rms
};

class Traffic {
public:
    // Tones last from minToneMs to maxToneMs. mono: one word per frame
    // (channel 0), and no common-mode tones (alone they are real tones).
    // speech: some pauses carry speech-like sound in their middle.
    Traffic(int rate, int bytesPerWord, uint64_t seed, double minToneMs, double maxToneMs, bool mono = false,
            bool speech = false);

    // Appends frames of input words to out (cleared first); symbols whose
    // tone ends within them are appended to sent.
    void Generate(int32_t pairs, std::vector<uint8_t>& out, std::vector<SentSymbol>& sent);

    int64_t PairsGenerated() const { return m_nPair; }
    // Between tones: in a pause, the tone before it reported as sent.
    bool BetweenTones() const { return m_Segment == Segment::kPause && m_nSegmentPos > 0; }
    int64_t SymbolsSent() const { return m_nSymbolsSent; }
    int64_t DistractorsSent() const { return m_nDistractors; }
    // Seconds of speech-like sound so far.
    double SpeechSeconds() const { return static_cast<double>(m_nSpeechPairs) / m_nRate; }

    // Prints the latest segments (some hundreds are kept) that overlap
    // pairs [from, to).
    void Describe(int64_t from, int64_t to, std::FILE* out) const;

    // Uniform in [0, 1) and in [low, high), from the traffic's own generator.
    double Uniform();
    double Uniform(double low, double high) { return low + (high - low) * Uniform(); }

private:
    enum class Segment { kTone, kCommonTone, kPause };

    void NextSegment();
    double Noise(double rms);
    void StartSpeech();
    double Speech();
    void Store(double value, std::vector<uint8_t>& out) const;
    void Played();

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

    bool m_bMono = false;
    bool m_bSpeech = false;
    int64_t m_nSpeechPairs = 0;
    // Speech-like sound within the current pause: a glottal pulse train at a
    // gliding pitch through three formant resonators, in syllables, with
    // now and then a hiss; from m_nSpeechFrom to m_nSpeechTo of the pause.
    int64_t m_nSpeechFrom = 0, m_nSpeechTo = 0;
    double m_fSpeechGain = 0, m_fSpeechRms = 0;
    double m_fPitch = 0, m_fPitchGlide = 0, m_fPulsePhase = 0, m_fJitter = 1.0;
    int64_t m_nSyllableLeft = 0, m_nSyllablePairs = 0;
    bool m_bHiss = false;
    double m_Formant[3] = {}, m_FormantTarget[3] = {};
    double m_Resonator[3][2] = {};

    static constexpr int kPlayed = 512;  // a power of two
    PlayedSegment m_Played[kPlayed] = {};
    int64_t m_nPlayed = 0;
};

}  // namespace dtmf::soak

#endif
