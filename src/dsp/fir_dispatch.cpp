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
void Polyphase(const T* c, int taps, int factor, const double* rows, std::ptrdiff_t stride, int column, int count,
               double* out)
{
    if (UseAvx2FmaKernels())
        fir_kernels::PolyphaseAvx2(c, taps, factor, rows, stride, column, count, out);
    else
        fir_kernels::PolyphasePortable(c, taps, factor, rows, stride, column, count, out);
}
}  // namespace

void FirSumsPolyphase(const float* c, int taps, int factor, const double* rows, std::ptrdiff_t stride, int column,
                      int count, double* out)
{
    Polyphase(c, taps, factor, rows, stride, column, count, out);
}

void FirSumsPolyphase(const double* c, int taps, int factor, const double* rows, std::ptrdiff_t stride, int column,
                      int count, double* out)
{
    Polyphase(c, taps, factor, rows, stride, column, count, out);
}

void FirSumsLinear(const float* c, int taps, const double* newest, int count, double* out)
{
    Polyphase(c, taps, 1, newest, 0, 0, count, out);
}

void FirSumsLinear(const double* c, int taps, const double* newest, int count, double* out)
{
    Polyphase(c, taps, 1, newest, 0, 0, count, out);
}

void FirWrite(double* at, const float* in, int n, std::ptrdiff_t step)
{
    if (step == 1 && UseAvx2FmaKernels())
        fir_kernels::WriteAvx2(at, in, n);
    else
        fir_kernels::WritePortable(at, in, n, step);
}

void FirRoundToFloats(const double* in, int n, float* out)
{
    if (UseAvx2FmaKernels())
        fir_kernels::RoundAvx2(in, n, out);
    else
        fir_kernels::RoundPortable(in, n, out);
}

void FirWriteRows(double* rows, std::ptrdiff_t stride, int factor, const float* in, int groups)
{
    if (factor == 4 && UseAvx2FmaKernels()) {
        fir_kernels::WriteRows4Avx2(rows, stride, in, groups);
        return;
    }
    for (int r = 0; r < factor; ++r) FirWrite(rows + r * stride, in + r, groups, factor);
}

bool FirAllZero(const float* x, int n)
{
    return UseAvx2FmaKernels() ? fir_kernels::AllZeroAvx2(x, n) : fir_kernels::AllZeroPortable(x, n);
}

}  // namespace dtmf
