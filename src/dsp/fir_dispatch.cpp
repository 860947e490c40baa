// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The choice between the FIR variants, made at each call from
// UseAvx2FmaKernels(): the AVX2/FMA sums and writers where the processor has
// them, the portable ones elsewhere (other targets, the 32-bit Windows DLL
// among them, always take the portable ones). Both give the same bits.
#include "dsp/fir_kernel_variants.h"
#include "dsp/fir_kernels.h"

namespace dtmf {

namespace {
template <typename T>
void Polyphase(const T* c, int taps, int factor, const double* rows, std::ptrdiff_t stride, std::ptrdiff_t copyStride,
               int column, int count, double* out)
{
#if DTMF_HAVE_AVX2_FMA_KERNELS
    if (UseAvx2FmaKernels()) {
        fir_kernels::PolyphaseAvx2(c, taps, factor, rows, stride, copyStride, column, count, out);
        return;
    }
#endif
    fir_kernels::PolyphasePortable(c, taps, factor, rows, stride, copyStride, column, count, out);
}
}  // namespace

bool FirUseCopies() { return false; }  // see fir_kernels.h

void FirSumsPolyphase(const float* c, int taps, int factor, const double* rows, std::ptrdiff_t stride,
                      std::ptrdiff_t copyStride, int column, int count, double* out)
{
    Polyphase(c, taps, factor, rows, stride, copyStride, column, count, out);
}

void FirSumsPolyphase(const double* c, int taps, int factor, const double* rows, std::ptrdiff_t stride,
                      std::ptrdiff_t copyStride, int column, int count, double* out)
{
    Polyphase(c, taps, factor, rows, stride, copyStride, column, count, out);
}

void FirSumsLinear(const float* c, int taps, const double* newest, std::ptrdiff_t copyStride, int count,
                   double* out)
{
    Polyphase(c, taps, 1, newest, 0, copyStride, 0, count, out);
}

void FirSumsLinear(const double* c, int taps, const double* newest, std::ptrdiff_t copyStride, int count,
                   double* out)
{
    Polyphase(c, taps, 1, newest, 0, copyStride, 0, count, out);
}

void FirWrite(double* at, std::ptrdiff_t copyStride, const float* in, int n, std::ptrdiff_t step)
{
#if DTMF_HAVE_AVX2_FMA_KERNELS
    if (step == 1 && UseAvx2FmaKernels()) {
        if (copyStride != 0)
            fir_kernels::WriteCopiesAvx2(at, copyStride, in, n);
        else
            fir_kernels::WriteAvx2(at, in, n);
        return;
    }
#endif
    fir_kernels::WritePortable(at, copyStride, in, n, step);
}

void FirRoundToFloats(const double* in, int n, float* out)
{
#if DTMF_HAVE_AVX2_FMA_KERNELS
    if (UseAvx2FmaKernels()) {
        fir_kernels::RoundAvx2(in, n, out);
        return;
    }
#endif
    fir_kernels::RoundPortable(in, n, out);
}

void FirWriteRows(double* rows, std::ptrdiff_t stride, std::ptrdiff_t copyStride, int factor, const float* in,
                  int groups)
{
#if DTMF_HAVE_AVX2_FMA_KERNELS
    if (factor == 4 && copyStride == 0 && UseAvx2FmaKernels()) {
        fir_kernels::WriteRows4Avx2(rows, stride, in, groups);
        return;
    }
#endif
    for (int r = 0; r < factor; ++r) FirWrite(rows + r * stride, copyStride, in + r, groups, factor);
}

}  // namespace dtmf
