// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// Test signals of the quality report, synthesised here (never with the
// library's coder) from a description that does not depend on the sample
// rate, so that every decoder hears the same content at its own rate.
#ifndef DTMF_BENCH_QUALITY_SIGNAL_SYNTHESIS_H
#define DTMF_BENCH_QUALITY_SIGNAL_SYNTHESIS_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dtmf {
namespace quality {

constexpr double kPi = 3.14159265358979323846;

// The keypad symbols in code order and their tone pairs.
extern const char kSymbolChars[17];
extern const double kLowGroupHz[4];
extern const double kHighGroupHz[4];
// Row (low tone) and column (high tone) of a symbol character; false for a
// character that is no keypad symbol.
bool SymbolTones(char symbol, int* row, int* column);

// One dual tone: sine peaks relative to full scale (1.0), phases in radians.
struct ToneBurst {
    double start_s = 0.0;
    double duration_s = 0.0;
    double freq_lo_hz = 0.0;
    double freq_hi_hz = 0.0;
    double amp_lo = 0.0;
    double amp_hi = 0.0;
    double phase_lo = 0.0;
    double phase_hi = 0.0;
};

enum class BackgroundKind {
    kNoise,   // Gaussian noise limited to the telephone band, 300-3400 Hz
    kSpeech,  // formant-filtered glottal pulses and fricative noise, in syllables
    kMusic,   // melody, chords and bass of harmonic notes, below 3600 Hz
    kClip,    // recorded samples (e.g. a speech synthesiser's), resampled
};

// Mono samples at their own rate, full scale 1.0.
struct Clip {
    int rate = 0;
    std::vector<float> samples;
};

// A signal under the whole scene, added to each channel with its gain.
struct Background {
    BackgroundKind kind = BackgroundKind::kNoise;
    double rms = 0.0;  // noise, music: RMS over the scene; speech: RMS while a syllable
                       // sounds; clip: RMS over its 20 ms frames within 30 dB of the loudest
    std::shared_ptr<const Clip> clip;  // kClip only; starts with the scene
    uint32_t seed = 1;
    double gain_ch0 = 1.0;
    double gain_ch1 = 0.0;
};

struct Scene {
    double length_s = 0.0;
    std::vector<ToneBurst> tones;
    // The tones reach channel 0 and channel 1 with these gains (in phase).
    double tone_gain_ch0 = 1.0;
    double tone_gain_ch1 = 0.0;
    std::vector<Background> backgrounds;
    double dc_ch0 = 0.0;  // constant offset of channel 0, full scale 1.0
    std::string sent;  // the symbols the tones stand for, in order
};

struct StereoPcm {
    int rate = 0;
    std::vector<int16_t> ch0;
    std::vector<int16_t> ch1;
};

// Renders the scene at the rate as 16-bit samples (rounded, clipped).
StereoPcm Render(const Scene& scene, int rate);

// Resamples a clip to the rate (libsoxr); false when the report was built
// without it.
bool ResampleClip(const Clip& clip, int rate, std::vector<double>* out);

// Per-tone level in dB relative to a full-scale sine -> sine peak.
double DbfsToAmplitude(double dbfs);

}  // namespace quality
}  // namespace dtmf

#endif
