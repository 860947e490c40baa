// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// Process-wide uniform noise source for dithering the decoder's input: one
// linear congruential generator shared by every decoder and both channels,
// seeded once when the library is loaded. Safe to draw from any number of
// threads at once: each draw, and each run reserved with ReserveDither, is
// a contiguous piece of the one sequence, so a single-threaded host sees
// exactly the sequence it always saw.
#ifndef DTMF_DSP_DITHER_NOISE_H
#define DTMF_DSP_DITHER_NOISE_H

#include <cstdint>

namespace dtmf {

// Advances the shared generator and returns its new state.
uint32_t NextRandom();
// One noise sample, uniform on [-amplitude, amplitude) in steps of
// amplitude / 32768; always advances the generator.
double DitherNoise(float amplitude);

// A run of consecutive draws taken from the shared generator in one atomic
// step, then drawn without touching shared state: a frame's dither costs
// one atomic operation instead of one per sample.
class cDitherRun {
public:
    explicit cDitherRun(uint32_t state) : m_nState(state) {}
    // The same states and values, in the same order, as NextRandom and
    // DitherNoise would give.
    uint32_t NextState();
    double Next(float amplitude);

private:
    uint32_t m_nState;
};
// Reserves the next count draws of the shared sequence.
cDitherRun ReserveDither(uint32_t count);

namespace dither_testing {
// Restores the state the library starts with.
void ResetGenerator();
}  // namespace dither_testing

}  // namespace dtmf

#endif
