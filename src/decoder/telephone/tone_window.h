// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The telephone receiver's classifier: combines the latest blocks of the
// Goertzel bank into one tapered window, finds the strongest tone of each
// group, measures its frequency and level by zooming around the nominal
// frequency, and decides whether the window holds a valid key: both tones
// within the frequency window, strong enough, twist within limits, each
// dominant in its group, steady in phase across the window, and carrying
// most of the power in the band, so that voiced speech whose harmonics sit
// near two key frequencies is not taken for a key. The dial tone is taken
// out of the blocks before (dial_tone.h).
#ifndef DTMF_DECODER_TELEPHONE_TONE_WINDOW_H
#define DTMF_DECODER_TELEPHONE_TONE_WINDOW_H

#include <complex>
#include <cstdint>
#include <memory>

#include "decoder/telephone/telephone_settings.h"
#include "decoder/telephone/tuning.h"
#include "dsp/goertzel_kernels.h"

namespace dtmf {

// Bins of the bank: the eight key frequencies (rows, then columns); six
// bins on the block's own frequency grid (multiples of the block rate,
// about 400 to 2400 Hz) whose powers add up to the block's power in that
// band; and the two tones of the dial tone, 350 and 440 Hz.
constexpr int kKeyBins = 8;
constexpr int kBandBin = 8;
constexpr int kBandBins = 6;
constexpr int kDialBin = 14;
constexpr int kDialBins = 2;
constexpr float kDialToneHz[kDialBins] = {350.0f, 440.0f};
// Under a dial tone its leakage is taken out of the key and band bins.
constexpr int kCleanBins = kKeyBins + kBandBins;

struct sWindowResult {
    int32_t symbol = -1;     // 0..15 when the window holds a valid key
    bool startable = false;  // valid and within the narrower start window
    int32_t row = 0;         // 0..3
    int32_t column = 0;      // 0..3, bins 4..7
    float lowAmplitude = 0.0f;
    float highAmplitude = 0.0f;
    float lowDeviation = 0.0f;   // fraction of the nominal frequency
    float highDeviation = 0.0f;
    float share = 0.0f;      // the two tones' share of the band's power
};

class cToneWindow {
public:
    static constexpr int32_t kBlocks = tuning::kWindowBlocks;
    static constexpr int32_t kZoomSteps = 4;  // each side of the nominal frequency
    static constexpr int kStepLanes = 16;     // the steps padded to whole vectors
    // Zoom sums of one bin at every step, for each half of the window.
    struct sHalves {
        float re[2][kStepLanes];
        float im[2][kStepLanes];
    };


    // 1 on success, 0 when the tables cannot be allocated.
    int Init(const cTelephoneSettings& settings);
    // Frequency of band bin k, in cycles per sample.
    static double BandBinFrequency(int k, int32_t blockLength);
    void Free();

    // Analyses the window of kBlocks blocks ending at the newest one; re and
    // im point at the blocks in order, oldest first, kGoertzelBins values
    // each; power holds each block's BlockBandPower. Only a window holding a
    // key has all its levels and deviations measured: checking stops at the
    // first that fails, unless everyCheck (for tests: the shortcuts must
    // change no result).
    sWindowResult Analyse(const float* const* re, const float* const* im, const float* power,
                          bool everyCheck = false) const;
    // A block's power in the band bins.
    static float BlockBandPower(const float* re, const float* im);
    // Each key bin's amplitude over the tapered window.
    void KeySums(const float* const* re, const float* const* im, float* amplitude) const;
    // The window's taper, kBlocks weights adding up to 1.
    const float* Taper() const { return m_Taper; }

    static float NominalHz(int bin);
    // Bin bin's frequency in radians per sample: a key's nominal one, or a
    // band bin's.
    static double BinRadians(int bin, const cTelephoneSettings& settings);
    // What a bin at wi (radians per sample) of a block of blockLength
    // samples, less its mean, sees of e^{jwn}: (2/N) R(w, wi) referred to
    // the block's first sample.
    static std::complex<double> BlockResponse(double w, double wi, int32_t blockLength);

private:
    struct sZoom {
        float amplitude;
        float deviation;
        int32_t step;
        float shift;  // of the interpolated peak from the best step, in steps
        sHalves halves;
    };
    sZoom Zoom(int bin, const float* const* re, const float* const* im) const;
    // Agreement of the window's halves at the zoom's peak, 1 for a steady
    // tone; apart from Zoom since only a window passing every other check
    // needs it.
    float Coherence(int bin, const sZoom& zoom) const;
    void ZoomAll(int bin, const float* const* re, const float* const* im, sHalves& out) const;

    const cTelephoneSettings* m_pSettings = nullptr;
    float m_Taper[kBlocks] = {};
    double m_fHalfSeparation = 0.0;  // seconds between the halves' centres
    // Share of a key tone's power that the band bins see, per key bin.
    float m_BandShare[kKeyBins] = {};
    // Per bin and step from the centre up: the taper times e^{-j 2 pi df t_m},
    // kBlocks each (ZoomRampIndex layout).
    std::unique_ptr<float[]> m_RampRe;
    std::unique_ptr<float[]> m_RampIm;
};

}  // namespace dtmf

#endif
