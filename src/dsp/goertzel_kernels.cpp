#include "dsp/goertzel_kernels.h"

#include <cmath>

#include "dsp/fir_kernels.h"

namespace dtmf {

namespace goertzel_kernels {

void ResonatePortable(const double* coefficients, double* s1, double* s2, const double* x, int n)
{
    for (int i = 0; i < n; ++i) {
        for (int b = 0; b < kGoertzelBins; ++b) {
            const double s0 = std::fma(coefficients[b], s1[b], x[i] - s2[b]);
            s2[b] = s1[b];
            s1[b] = s0;
        }
    }
}

}  // namespace goertzel_kernels

bool UseAvx2Loops() { return fir_kernels::HasAvx2Fma(); }

void GoertzelResonate(const double* coefficients, double* s1, double* s2, const double* x, int n)
{
    // The FIR kernels' processor check also decides here, so that the
    // tests' switch to the portable kernels covers both.
    if (fir_kernels::HasAvx2Fma())
        goertzel_kernels::ResonateAvx2(coefficients, s1, s2, x, n);
    else
        goertzel_kernels::ResonatePortable(coefficients, s1, s2, x, n);
}

}  // namespace dtmf
