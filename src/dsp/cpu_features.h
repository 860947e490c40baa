// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// Which instruction set the kernels run: decided once from the processor,
// for every family of kernels alike (the FIR sums and history writers, the
// input conversions, the Goertzel loops, the window analysis's zoom), so
// that a test can switch all of them to the portable code at once.
#ifndef DTMF_DSP_CPU_FEATURES_H
#define DTMF_DSP_CPU_FEATURES_H

// Where the AVX2/FMA variants are built: x86-64 with GCC or Clang, outside
// Windows (the 32-bit DLL and the Windows toolchains get the portable code
// only).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(_WIN32)
#define DTMF_HAVE_AVX2_FMA_KERNELS 1
#else
#define DTMF_HAVE_AVX2_FMA_KERNELS 0
#endif

// Each kernel family has a portable file and an _avx2.cpp file whose
// functions carry this attribute, and its callers choose between them with
// UseAvx2FmaKernels(). The instruction set is the function's, not the
// file's: inline code the file shares with others through headers stays
// portable (a copy compiled for AVX2 could otherwise be the one the linker
// keeps), and one build runs on any x86-64. Where the variants are not
// built the _avx2.cpp functions run the portable ones.
#if DTMF_HAVE_AVX2_FMA_KERNELS
#define DTMF_TARGET_AVX2_FMA __attribute__((target("avx2,fma")))
// The few loops that gain from eight doubles a register beside the AVX2
// ones, where the processor has AVX-512F.
#define DTMF_TARGET_AVX512 __attribute__((target("avx2,fma,avx512f")))
#endif

namespace dtmf {

// True when this build has the AVX2/FMA kernels, the processor runs them and
// no test has switched them off. Until the library's static initialisers
// have run it reads false, and the portable kernels (same results) run.
bool UseAvx2FmaKernels();
// True when UseAvx2FmaKernels() is and the processor also runs AVX-512F:
// the variants that use it give the AVX2 ones' bits.
bool UseAvx512Kernels();

// Test seam: the portable kernels even where AVX2/FMA is available, so that both paths are tested on one machine;
// false returns to what the processor offers. Results are the same either
// way, and objects made under one setting work under the other.
namespace kernels_testing {
void UsePortableKernels(bool portable);
}  // namespace kernels_testing

}  // namespace dtmf

#endif
