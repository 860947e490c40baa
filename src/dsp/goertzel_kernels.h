// The inner loop of the Goertzel bank: a second-order resonator per bin,
// run over a run of samples. The portable loop and the AVX2 loop give the
// same bits: each update is x - s2 rounded, then one fused multiply-add.
#ifndef DTMF_DSP_GOERTZEL_KERNELS_H
#define DTMF_DSP_GOERTZEL_KERNELS_H

namespace dtmf {

// Plain loops that the compiler vectorises, built twice where the
// processor may be chosen at load time: once for AVX2, once for any x86-64.
// Without fused multiply-adds (the build forbids contracting) both give the
// same bits.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(_WIN32) && \
    !defined(__SANITIZE_ADDRESS__)
#define DTMF_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define DTMF_VECTOR_CLONES
#endif

// Bins of a bank: one AVX2 register holds four.
constexpr int kGoertzelBins = 16;

namespace goertzel_kernels {
// s0 = fma(coefficient, s1, x - s2) per bin and sample; s1 and s2 carry the
// two latest resonator values of each bin.
void ResonatePortable(const double* coefficients, double* s1, double* s2, const double* x, int n);
// Falls back to the portable loop where AVX2/FMA is not available.
void ResonateAvx2(const double* coefficients, double* s1, double* s2, const double* x, int n);
}  // namespace goertzel_kernels

// The loop this processor runs best.
void GoertzelResonate(const double* coefficients, double* s1, double* s2, const double* x, int n);

}  // namespace dtmf

#endif
