#include "dsp/dither_noise.h"

namespace dtmf {

namespace {
constexpr uint32_t kInitialState = 22222u;
constexpr uint32_t kMultiplier = 196314165u;
constexpr uint32_t kIncrement = 907633515u;

// No lock: the library is called by one thread at a time.
uint32_t g_nDitherState = kInitialState;
}  // namespace

uint32_t NextRandom()
{
    g_nDitherState = g_nDitherState * kMultiplier + kIncrement;  // wraps modulo 2^32
    return g_nDitherState;
}

double DitherNoise(float amplitude)
{
    const uint32_t low = NextRandom() & 0xFFFFu;
    // The low 16 bits read as a signed 16-bit value.
    const int32_t v = (low >= 0x8000u) ? static_cast<int32_t>(low) - 0x10000
                                       : static_cast<int32_t>(low);
    return static_cast<double>(v) * (1.0 / 32768.0) * static_cast<double>(amplitude);
}

namespace dither_testing {
void ResetGenerator() { g_nDitherState = kInitialState; }
}  // namespace dither_testing

}  // namespace dtmf
