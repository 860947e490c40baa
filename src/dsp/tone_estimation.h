// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// Measures the frequency and amplitude of the single tone in a block. A
// Hilbert transformer gives the quadrature part and the splitter's delayed
// input the in-phase part of the analytic signal; the phase of the block sum
// of its lag-one product is the phase advance per sample, and the mean
// squared magnitude the squared amplitude. Filter memory and the previous
// sample carry over from block to block.
#ifndef DTMF_DSP_TONE_ESTIMATION_H
#define DTMF_DSP_TONE_ESTIMATION_H

#include <cstdint>

#include "dsp/fir_complementary.h"

namespace dtmf {

class cToneEstimation : public cFirComplementary {
public:
    cToneEstimation() = default;

    // Sets up the Hilbert filter and clears the results. 1 on success; a
    // rejected argument changes nothing, a failed allocation leaves the
    // estimator unable to measure.
    virtual int Init(int16_t taps, const float* coefficients, int16_t blockLength);
    // Measures count samples; the output pointers are not used and may be
    // null. 1 on success, 0 (nothing changed) on a bad argument or before
    // Init.
    int Processing(float* lowOut, float* highOut, const float* input, int16_t count) override;
    // Processing of count samples on each of two estimators, with the same
    // results and states after: their running sums do not depend on each
    // other, so one loop keeps both chains of additions busy. True when both
    // measured.
    static bool ProcessingPair(cToneEstimation& first, const float* firstInput, cToneEstimation& second,
                               const float* secondInput, int16_t count);

    float Amplitude() const { return m_fAmplitude; }
    // The largest in-phase or quadrature magnitude over the last call.
    float PeakMagnitude() const { return m_fPeakMagnitude; }
    // Cycles per sample, 0 <= value < 0.5.
    float NormFrequency() const { return m_fNormFrequency; }
    float CrossIm() const { return m_fCrossIm; }
    float CrossRe() const { return m_fCrossRe; }
    float InvBlockLength() const { return m_fInvBlockLength; }

private:
    // The block's running sums, in the order the samples come.
    struct Sums {
        double im = 0.0;
        double re = 0.0;
        double qq = 0.0;
        double ii = 0.0;
        double peak = 0.0;
        float prevInPhase = 0.0f;
        float prevQuadrature = 0.0f;
    };
    bool CanMeasure(const float* input, int16_t count) const;
    Sums StartSums() const;
    // Appends n samples (at most kFirPassOutputs) and gives their quadrature
    // parts; returns where their in-phase parts start.
    const double* Filter(const float* input, int n, double* quadrature);
    // The results from the sums of a whole call of count samples.
    void Finish(const Sums& sums, int16_t count);

    float m_fPrevQuadrature = 0.0f;
    float m_fPrevInPhase = 0.0f;
    float m_fInvBlockLength = 0.0f;
    // 1 / (2 pi) in single precision, set by Init with the results; the
    // measurement scales by the same constant without reading it.
    float m_fInvTwoPi = 0.0f;
    float m_fAmplitude = 0.0f;
    float m_fPeakMagnitude = 0.0f;
    float m_fNormFrequency = 0.0f;
    float m_fCrossIm = 0.0f;
    float m_fCrossRe = 0.0f;
};

}  // namespace dtmf

#endif
