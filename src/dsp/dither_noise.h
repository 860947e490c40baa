// Process-wide uniform noise source for dithering the decoder's input: one
// linear congruential generator shared by every decoder and both channels,
// seeded once when the library is loaded.
#ifndef DTMF_DSP_DITHER_NOISE_H
#define DTMF_DSP_DITHER_NOISE_H

#include <cstdint>

namespace dtmf {

// Advances the shared generator and returns its new state.
uint32_t NextRandom();
// One noise sample, uniform on [-amplitude, amplitude) in steps of
// amplitude / 32768; always advances the generator.
double DitherNoise(float amplitude);

namespace dither_testing {
// Restores the state the library starts with.
void ResetGenerator();
}  // namespace dither_testing

}  // namespace dtmf

#endif
