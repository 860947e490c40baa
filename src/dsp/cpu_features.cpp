// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "dsp/cpu_features.h"

namespace dtmf {

namespace {

bool DetectAvx2Fma() noexcept
{
#if DTMF_HAVE_AVX2_FMA_KERNELS
    __builtin_cpu_init();  // may run before the constructors that would do it
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    return false;
#endif
}

bool DetectAvx512() noexcept
{
#if DTMF_HAVE_AVX2_FMA_KERNELS
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f");
#else
    return false;
#endif
}

// Decided once at load; tests may switch it off.
bool g_bAvx2Fma = DetectAvx2Fma();
const bool g_bAvx512 = DetectAvx512();

}  // namespace

bool UseAvx2FmaKernels() { return g_bAvx2Fma; }

bool UseAvx512Kernels() { return g_bAvx2Fma && g_bAvx512; }

namespace kernels_testing {
void UsePortableKernels(bool portable) { g_bAvx2Fma = portable ? false : DetectAvx2Fma(); }
}  // namespace kernels_testing

}  // namespace dtmf
