// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "traffic.h"

#include <cmath>

namespace dtmf::soak {

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr double kLow[16] = {941, 697, 697, 697, 770, 770, 770, 852, 852, 852, 697, 770, 852, 941, 941, 941};
constexpr double kHigh[16] = {1336, 1209, 1336, 1477, 1209, 1336, 1477, 1209,
                              1336, 1477, 1633, 1633, 1633, 1633, 1209, 1477};

double DbToAmplitude(double db) { return std::pow(10.0, db / 20.0); }
}  // namespace

Traffic::Traffic(int rate, int bytesPerWord, uint64_t seed, double minToneMs, double maxToneMs, bool mono,
                 bool speech)
    : m_nRate(rate),
      m_nBytesPerWord(bytesPerWord),
      m_fMinToneMs(minToneMs),
      m_fMaxToneMs(maxToneMs),
      m_nState(seed * 2654435761u + 0x9E3779B97F4A7C15ull),
      m_bMono(mono),
      m_bSpeech(speech)
{
    m_fNoise0 = DbToAmplitude(-60.0);
    m_fNoise1 = DbToAmplitude(-60.0);
    m_nSegmentPairs = m_nRate / 10;  // a short lead-in of noise
}

double Traffic::Uniform()
{
    // xorshift64*: fast, and plenty for test traffic.
    m_nState ^= m_nState >> 12;
    m_nState ^= m_nState << 25;
    m_nState ^= m_nState >> 27;
    return static_cast<double>((m_nState * 2685821657736338717ull) >> 11) * (1.0 / 9007199254740992.0);
}

double Traffic::Noise(double rms)
{
    // Uniform noise of the given rms (sqrt(3) x rms peak).
    return rms * 1.7320508075688772 * (2.0 * Uniform() - 1.0);
}

void Traffic::NextSegment()
{
    m_nSegmentPos = 0;
    if (m_Segment != Segment::kPause) {
        // After every tone a pause: mostly short, sometimes a long silence.
        m_Segment = Segment::kPause;
        const double u = Uniform();
        const double ms = u < 0.9 ? Uniform(60.0, 400.0) : (u < 0.99 ? Uniform(400.0, 3000.0) : Uniform(3000.0, 30000.0));
        m_nSegmentPairs = static_cast<int64_t>(ms * 0.001 * m_nRate);
        m_fGapMs = ms;
        // A long silence ends a call; the next one has a level of its own
        // (-20 to -8 dB for the two-tone peak) and a noise floor of its own
        // (-80 to -56 dB rms per channel, below the decoder's silence level
        // of -50 dB, which a pause must reach; now and then a channel is
        // digitally silent). Within a call the level of a symbol varies by
        // 2 dB either way: the decoder measures a tone against the louder
        // channel's slowly released envelope, so a much weaker symbol right
        // after a strong one is, by design, not a symbol.
        if (ms >= 400.0) {
            m_fCallLevelDb = Uniform(-20.0, -8.0);
            m_fNoise0 = Uniform() < 0.1 ? 0.0 : DbToAmplitude(Uniform(-80.0, -56.0));
            m_fNoise1 = Uniform() < 0.1 ? 0.0 : DbToAmplitude(Uniform(-80.0, -56.0));
        }
        StartSpeech();
        Played();
        return;
    }
    m_nSpeechFrom = m_nSpeechTo = 0;
    m_Segment = !m_bMono && Uniform() < 0.05 ? Segment::kCommonTone : Segment::kTone;
    m_nSymbol = static_cast<int>(Uniform() * 16.0) & 15;
    // Tones of the chosen length; frequencies within 0.5 %; the call's
    // level within 2 dB; twist up to 4 dB either way; edges of 1 to 3 ms.
    m_nSegmentPairs = static_cast<int64_t>(Uniform(m_fMinToneMs, m_fMaxToneMs) * 0.001 * m_nRate);
    m_nEdgePairs = static_cast<int64_t>(Uniform(1.0, 3.0) * 0.001 * m_nRate);
    m_fLowError = Uniform(-0.005, 0.005);
    m_fHighError = Uniform(-0.005, 0.005);
    m_fLowStep = kTwoPi * kLow[m_nSymbol] * (1.0 + m_fLowError) / m_nRate;
    m_fHighStep = kTwoPi * kHigh[m_nSymbol] * (1.0 + m_fHighError) / m_nRate;
    m_fLevelDb = m_fCallLevelDb + Uniform(-2.0, 2.0);
    m_fTwistDb = Uniform(-4.0, 4.0);
    const double peak = DbToAmplitude(m_fLevelDb);
    const double twist = DbToAmplitude(m_fTwistDb);
    m_fLowAmplitude = peak / (1.0 + twist);
    m_fHighAmplitude = peak * twist / (1.0 + twist);
    Played();
}

void Traffic::Played()
{
    PlayedSegment& p = m_Played[m_nPlayed++ & (kPlayed - 1)];
    const bool pause = m_Segment == Segment::kPause;
    p.kind = pause ? 'P' : (m_Segment == Segment::kTone ? 'T' : 'C');
    p.symbol = pause ? -1 : m_nSymbol;
    p.startPair = m_nPair;
    p.pairs = m_nSegmentPairs;
    p.levelDb = pause ? 0.0f : static_cast<float>(m_fLevelDb);
    p.twistDb = pause ? 0.0f : static_cast<float>(m_fTwistDb);
    p.noiseDb = m_fNoise0 > 0 ? static_cast<float>(20.0 * std::log10(m_fNoise0)) : -999.0f;
    p.speechFrom = m_nPair + m_nSpeechFrom;
    p.speechTo = m_nPair + m_nSpeechTo;
    p.speechDb = m_nSpeechTo > m_nSpeechFrom ? static_cast<float>(20.0 * std::log10(m_fSpeechGain)) : 0.0f;
}

void Traffic::Describe(int64_t from, int64_t to, std::FILE* out) const
{
    const int64_t first = m_nPlayed > kPlayed ? m_nPlayed - kPlayed : 0;
    const double ms = 1000.0 / m_nRate;
    for (int64_t k = first; k < m_nPlayed; ++k) {
        const PlayedSegment& p = m_Played[k & (kPlayed - 1)];
        if (p.startPair + p.pairs <= from || p.startPair >= to) continue;
        std::fprintf(out, "    %c at pair %lld, %.1f ms, noise %.1f dB", p.kind, static_cast<long long>(p.startPair),
                     static_cast<double>(p.pairs) * ms, static_cast<double>(p.noiseDb));
        if (p.kind != 'P')
            std::fprintf(out, ": symbol %d, %.1f dB, twist %.1f dB", p.symbol, static_cast<double>(p.levelDb),
                         static_cast<double>(p.twistDb));
        else if (p.speechTo > p.speechFrom)
            std::fprintf(out, ": speech-like sound from pair %lld for %.1f ms at %.1f dB rms",
                         static_cast<long long>(p.speechFrom), static_cast<double>(p.speechTo - p.speechFrom) * ms,
                         static_cast<double>(p.speechDb));
        std::fprintf(out, "\n");
    }
}

void Traffic::StartSpeech()
{
    m_nSpeechFrom = m_nSpeechTo = 0;
    // Pauses of 300 ms and more: mostly speech in their middle, with 60 to
    // 150 ms of mere noise between it and either tone, as when a caller
    // talks between presses.
    const int64_t shortest = static_cast<int64_t>(0.3 * m_nRate);
    if (!m_bSpeech || m_nSegmentPairs < shortest || Uniform() < 0.3) return;
    m_nSpeechFrom = static_cast<int64_t>(Uniform(0.06, 0.15) * m_nRate);
    m_nSpeechTo = m_nSegmentPairs - static_cast<int64_t>(Uniform(0.06, 0.15) * m_nRate);
    // Speech from 30 dB below to as loud as the call's tones, rms.
    m_fSpeechGain = DbToAmplitude(m_fCallLevelDb - 3.0 - Uniform(0.0, 30.0));
    m_nSyllableLeft = 0;
    m_fPulsePhase = 0;
    m_fSpeechRms = 0.05;
}

double Traffic::Speech()
{
    if (m_nSyllableLeft == 0) {
        // A new syllable: voiced (a vowel at a pitch of 80 to 260 Hz gliding
        // by up to a third) or a hiss, with formant targets of its own.
        m_nSyllablePairs = m_nSyllableLeft = static_cast<int64_t>(Uniform(0.08, 0.35) * m_nRate);
        m_bHiss = Uniform() < 0.2;
        m_fPitch = Uniform(80.0, 260.0);
        m_fPitchGlide = std::pow(Uniform(0.75, 1.33), 1.0 / static_cast<double>(m_nSyllablePairs));
        const double nyquistRoom = 0.45 * m_nRate;
        m_FormantTarget[0] = Uniform(280.0, 850.0);
        m_FormantTarget[1] = Uniform(850.0, 2400.0);
        m_FormantTarget[2] = std::fmin(Uniform(2300.0, 3400.0), nyquistRoom);
        if (m_Formant[0] == 0.0)
            for (int k = 0; k < 3; ++k) m_Formant[k] = m_FormantTarget[k];
    }
    const double position = static_cast<double>(m_nSyllablePairs - m_nSyllableLeft) / m_nSyllablePairs;
    --m_nSyllableLeft;
    const double envelope = std::sin(kTwoPi * 0.5 * position);
    double excitation;
    if (m_bHiss) {
        excitation = 0.3 * (2.0 * Uniform() - 1.0);
    } else {
        m_fPitch *= m_fPitchGlide;
        m_fPulsePhase += m_fPitch * m_fJitter / m_nRate;
        excitation = 0.0;
        if (m_fPulsePhase >= 1.0) {
            // Each period a little longer or shorter than the pitch says,
            // and its pulse a little louder or softer, as a voice's are.
            m_fPulsePhase -= 1.0;
            m_fJitter = Uniform(0.99, 1.01);
            excitation = Uniform(0.9, 1.1);
        }
    }
    // The formants move to their targets within some 20 ms.
    const double glide = 1.0 - std::exp(-1.0 / (0.02 * m_nRate));
    const double weights[3] = {1.0, 0.5, 0.25};
    double y = 0.0;
    for (int k = 0; k < 3; ++k) {
        m_Formant[k] += glide * (m_FormantTarget[k] - m_Formant[k]);
        const double r = std::exp(-3.141592653589793 * (60.0 + 40.0 * k) / m_nRate);
        const double w = kTwoPi * m_Formant[k] / m_nRate;
        double* state = m_Resonator[k];
        const double out = 2.0 * r * std::cos(w) * state[0] - r * r * state[1] + (1.0 - r) * excitation;
        state[1] = state[0];
        state[0] = out;
        y += weights[k] * out;
    }
    // A slow level control holds the rms at the chosen level.
    m_fSpeechRms += (y * y - m_fSpeechRms) * (1.0 / (0.2 * m_nRate));
    const double rms = std::sqrt(m_fSpeechRms > 1e-8 ? m_fSpeechRms : 1e-8);
    ++m_nSpeechPairs;
    return envelope * m_fSpeechGain * y / rms;
}

void Traffic::Store(double value, std::vector<uint8_t>& out) const
{
    value = value > 1.0 ? 1.0 : (value < -1.0 ? -1.0 : value);
    if (m_nBytesPerWord == 2) {
        const auto word = static_cast<uint16_t>(static_cast<int16_t>(std::lround(value * 32767.0)));
        out.push_back(static_cast<uint8_t>(word));
        out.push_back(static_cast<uint8_t>(word >> 8));
    } else {
        const auto word = static_cast<uint32_t>(static_cast<int32_t>(std::lround(value * 8388607.0)));
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(word >> (8 * k)));
    }
}

void Traffic::Generate(int32_t pairs, std::vector<uint8_t>& out, std::vector<SentSymbol>& sent)
{
    out.clear();
    for (int32_t i = 0; i < pairs; ++i, ++m_nPair) {
        while (m_nSegmentPos >= m_nSegmentPairs) {
            if (m_Segment == Segment::kTone) {
                const double noiseDb = m_fNoise0 > 0 ? 20.0 * std::log10(m_fNoise0) : -999.0;
                sent.push_back({m_nSymbol, m_nPair, static_cast<float>(m_fLevelDb), static_cast<float>(m_fTwistDb),
                                static_cast<float>(noiseDb), static_cast<float>(1000.0 * m_nSegmentPairs / m_nRate),
                                static_cast<float>(100.0 * m_fLowError), static_cast<float>(100.0 * m_fHighError),
                                static_cast<float>(1000.0 * m_nEdgePairs / m_nRate), static_cast<float>(m_fGapMs)});
                ++m_nSymbolsSent;
            } else if (m_Segment == Segment::kCommonTone) {
                ++m_nDistractors;
            }
            NextSegment();
        }
        double tone = 0.0;
        if (m_Segment != Segment::kPause) {
            const double t = static_cast<double>(m_nSegmentPos);
            double edge = 1.0;
            const int64_t fromEnd = m_nSegmentPairs - 1 - m_nSegmentPos;
            const int64_t nearest = m_nSegmentPos < fromEnd ? m_nSegmentPos : fromEnd;
            if (nearest < m_nEdgePairs) edge = 0.5 - 0.5 * std::cos(kTwoPi * 0.5 * nearest / m_nEdgePairs);
            tone = edge * (m_fLowAmplitude * std::sin(m_fLowStep * t) + m_fHighAmplitude * std::sin(m_fHighStep * t));
        } else if (m_nSegmentPos >= m_nSpeechFrom && m_nSegmentPos < m_nSpeechTo) {
            tone = Speech();
        }
        const double ch0 = tone + Noise(m_fNoise0);
        // A common-mode tone is in both channels alike and must be ignored.
        const double ch1 = (m_Segment == Segment::kCommonTone ? tone : 0.0) + Noise(m_fNoise1);
        Store(ch0, out);
        if (!m_bMono) Store(ch1, out);
        ++m_nSegmentPos;
    }
}

}  // namespace dtmf::soak
