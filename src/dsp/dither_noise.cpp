// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "dsp/dither_noise.h"

#include <atomic>

namespace dtmf {

namespace {
constexpr uint32_t kInitialState = 22222u;
constexpr uint32_t kMultiplier = 196314165u;
constexpr uint32_t kIncrement = 907633515u;

std::atomic<uint32_t> g_nDitherState{kInitialState};

uint32_t Step(uint32_t state) { return state * kMultiplier + kIncrement; }  // wraps modulo 2^32

// The generator's n-th iterate as one affine map x -> a x + c (mod 2^32),
// by squaring: the state moves by a whole run in one compare-and-swap.
struct cAffine {
    uint32_t a;
    uint32_t c;
};
cAffine StepsOf(uint32_t n)
{
    cAffine result{1u, 0u};
    cAffine power{kMultiplier, kIncrement};
    while (n != 0) {
        if ((n & 1u) != 0) result = {result.a * power.a, result.c * power.a + power.c};
        power = {power.a * power.a, power.c * power.a + power.c};
        n >>= 1;
    }
    return result;
}

double NoiseOf(uint32_t state, float amplitude)
{
    const uint32_t low = state & 0xFFFFu;
    // The low 16 bits read as a signed 16-bit value.
    const int32_t v = (low >= 0x8000u) ? static_cast<int32_t>(low) - 0x10000
                                       : static_cast<int32_t>(low);
    return static_cast<double>(v) * (1.0 / 32768.0) * static_cast<double>(amplitude);
}
}  // namespace

uint32_t NextRandom()
{
    uint32_t state = g_nDitherState.load(std::memory_order_relaxed);
    while (!g_nDitherState.compare_exchange_weak(state, Step(state), std::memory_order_relaxed)) {
    }
    return Step(state);
}

double DitherNoise(float amplitude) { return NoiseOf(NextRandom(), amplitude); }

uint32_t cDitherRun::NextState()
{
    m_nState = Step(m_nState);
    return m_nState;
}

double cDitherRun::Next(float amplitude) { return NoiseOf(NextState(), amplitude); }

cDitherRun ReserveDither(uint32_t count)
{
    const cAffine jump = StepsOf(count);
    uint32_t state = g_nDitherState.load(std::memory_order_relaxed);
    while (!g_nDitherState.compare_exchange_weak(state, jump.a * state + jump.c, std::memory_order_relaxed)) {
    }
    return cDitherRun(state);
}

namespace dither_testing {
void ResetGenerator() { g_nDitherState.store(kInitialState, std::memory_order_relaxed); }
}  // namespace dither_testing

}  // namespace dtmf
