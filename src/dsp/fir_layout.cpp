// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The layout of the FIR blocks' histories and the built-in coefficient
// tables in doubles, shared by every variant of the kernels.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "dsp/coefficients.h"
#include "dsp/fir_kernels.h"

namespace dtmf {

namespace {
// The built-in tables in doubles, made on first use (no allocation).
struct BuiltInDoubles {
    struct Entry {
        const float* table;
        int taps;
        const double* doubles;
    };
    double decimator[kDecimatorTaps];
    double bandpass[kBandpassTaps];
    double complementary[kComplementaryTaps];
    double complementary12000[kComplementaryTaps];
    double hilbert[kHilbertTaps];
    Entry entries[5];

    BuiltInDoubles()
        : entries{{DecimatorCoefficients, kDecimatorTaps, decimator},
                  {BandpassCoefficients, kBandpassTaps, bandpass},
                  {ComplementaryCoefficients, kComplementaryTaps, complementary},
                  {ComplementaryCoefficients12000, kComplementaryTaps, complementary12000},
                  {HilbertCoefficients, kHilbertTaps, hilbert}}
    {
        for (const Entry& e : entries)
            for (int j = 0; j < e.taps; ++j) const_cast<double*>(e.doubles)[j] = static_cast<double>(e.table[j]);
    }
};
}  // namespace

const double* FirDoubleCoefficients(const float* c, int taps)
{
    static const BuiltInDoubles kBuiltIn;
    for (const BuiltInDoubles::Entry& e : kBuiltIn.entries)
        if (e.table == c && e.taps >= taps) return e.doubles;
    return nullptr;
}

std::ptrdiff_t FirRowDoubles(std::ptrdiff_t length) { return (length + kFirLanes - 1) / kFirLanes * kFirLanes; }

double* FirAlign(double* allocation)
{
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(allocation);
    const std::uintptr_t aligned = (address + 31u) & ~static_cast<std::uintptr_t>(31u);
    return allocation + (aligned - address) / sizeof(double);
}

void FirMoveBack(double* row, std::ptrdiff_t from, std::ptrdiff_t n)
{
    std::memmove(row, row + from, static_cast<std::size_t>(n) * sizeof(double));
}

void FirZero(double* row, std::ptrdiff_t n) { std::fill(row, row + n, 0.0); }

int32_t LinearHistoryMakeRoom(double* line, int taps, int32_t end, int n)
{
    if (end + n <= taps - 1 + LinearHistoryRun(taps)) return end;
    FirMoveBack(line, end - (taps - 1), taps - 1);
    return taps - 1;
}

}  // namespace dtmf
