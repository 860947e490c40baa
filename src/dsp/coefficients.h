// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The decoder's fixed filter designs: static, read-only tables shared by all
// filters. The values live in coefficients.cpp, written by
// tools/design_filters.py.
#ifndef DTMF_DSP_COEFFICIENTS_H
#define DTMF_DSP_COEFFICIENTS_H

namespace dtmf {

constexpr int kDecimatorTaps = 64;
constexpr int kBandpassTaps = 64;
constexpr int kComplementaryTaps = 181;
constexpr int kHilbertTaps = 65;

// Low-pass ahead of the decimation by 4, at the input rate.
extern const float DecimatorCoefficients[kDecimatorTaps];
// Band-pass 600-1600 Hz at 11025 Hz (scaled with the rate at 12000 Hz).
extern const float BandpassCoefficients[kBandpassTaps];
// Low-pass of the complementary band splitter, crossover near 1087 Hz at
// 11025 Hz.
extern const float ComplementaryCoefficients[kComplementaryTaps];
// The same splitter designed for 12000 Hz with the same edges in Hz, so that
// 1209 Hz stays out of the low band at 48 kHz input.
extern const float ComplementaryCoefficients12000[kComplementaryTaps];
// Hilbert transformer, antisymmetric, delay 32 samples.
extern const float HilbertCoefficients[kHilbertTaps];

}  // namespace dtmf

#endif
