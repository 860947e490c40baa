// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// Fast filter sums for the FIR blocks. Every output is the same sum as the
// straightforward filter forms: double precision, taps added in order
// 0..N-1, coefficient 0 on the newest sample, starting from +0. Speed comes
// from computing several outputs side by side (each output one vector lane,
// each still summed in tap order) and from delay lines kept as plain arrays
// of doubles that the lanes read with one contiguous load per tap.
//
// The product of a float coefficient and a float sample is exact in double,
// so a fused multiply-add rounds exactly where multiply-then-add does: the
// AVX2/FMA kernels give the same bits as the portable ones. Which one runs is
// decided at each call from the processor's features (fir_dispatch.cpp), so
// one build runs on any x86-64 and uses AVX2/FMA where present; other
// targets (the 32-bit Windows DLL among them) always take the portable
// kernels. The variants themselves are declared in fir_kernel_variants.h.
//
// Results are bit-identical to that sum for finite samples; with NaN samples
// the NaN's payload may differ.
//
// A vector of four samples that starts anywhere is one unaligned load, and
// three in eight of those cross a cache line and cost two. With one load per
// multiply-add the loads, not the two multiply-add units, would set the
// pace. The AVX2 kernels therefore let two groups of outputs share each
// load: group 2p + 1 reads at tap u + kFirLanes * factor the vector group
// 2p reads at tap u, so it runs that many taps ahead (each sum still in tap
// order).
#ifndef DTMF_DSP_FIR_KERNELS_H
#define DTMF_DSP_FIR_KERNELS_H

#include <cstddef>
#include <cstdint>

namespace dtmf {

// Outputs computed side by side in one vector, and the most vectors one pass
// keeps in registers.
constexpr int kFirLanes = 4;
// The lane count as a pointer offset, so that offsets are formed in ptrdiff_t.
constexpr std::ptrdiff_t kLaneStride = kFirLanes;
constexpr int kFirMaxGroups = 12;

// The most outputs the blocks hand to one kernel call; their scratch
// buffers for the sums live on the stack.
constexpr int kFirPassOutputs = kFirLanes * kFirMaxGroups;

// count rounded up to whole vectors: a kernel writes (and reads samples for)
// that many outputs; the lanes past count carry values of no meaning.
inline int FirPaddedCount(int count)
{
    return (count + kFirLanes - 1) / kFirLanes * kFirLanes;
}

// ---- history rows ----

// Doubles a row of length slots takes, a whole number of vectors so that
// consecutive rows stay aligned.
std::ptrdiff_t FirRowDoubles(std::ptrdiff_t length);
// Doubles to allocate for rows doubles of rows and FirAlign's slack.
inline std::size_t FirAllocation(std::ptrdiff_t rows) { return static_cast<std::size_t>(rows) + kFirLanes; }
// The first 32-byte aligned slot of an allocation made with FirAllocation.
double* FirAlign(double* allocation);
// Stores n samples, in[0], in[step], ..., at slots at[0 .. n - 1] of a row.
void FirWrite(double* at, const float* in, int n, std::ptrdiff_t step);
// Stores groups whole groups of factor inputs, one column of the factor
// rows (stride doubles apart) each: input factor * g + r goes to row r, slot
// g.
void FirWriteRows(double* rows, std::ptrdiff_t stride, int factor, const float* in, int groups);
// out[i] = the float nearest in[i], i = 0 .. n - 1. The vector variant
// stores four floats at a time, so that a consumer loading them four at a
// time reads each vector from one store (a load spanning several smaller
// stores waits for them to reach the cache).
void FirRoundToFloats(const double* in, int n, float* out);
// Moves slots from .. from + n - 1 of a row to its start.
void FirMoveBack(double* row, std::ptrdiff_t from, std::ptrdiff_t n);
// Sets slots 0 .. n - 1 of a row to zero.
void FirZero(double* row, std::ptrdiff_t n);

// ---- the sums ----

// Single-rate sums over a linear history:
//   out[m] = sum over j = 0..taps-1 of c[j] * newest[m - j],  m = 0..count-1.
// Reads newest[1 - taps] up to newest[FirPaddedCount(count) - 1] and writes
// out[0 .. FirPaddedCount(count) - 1].
void FirSumsLinear(const float* c, int taps, const double* newest, int count, double* out);
// The same with the coefficients already in doubles (FirDoubleCoefficients).
void FirSumsLinear(const double* c, int taps, const double* newest, int count, double* out);

// Decimating sums over a polyphase history of factor rows, stride doubles
// apart: sample factor * k + r of the stream is rows[r * stride + k], and
// output m is the sum for the sample in row 0, column column + m:
//   out[m] = sum over j of c[j] * x(factor * (column + m) - j).
// Tap j = factor * q - r (0 <= r < factor) reads row r, column column + m - q.
// Reads row r from column column - ceil((taps - 1) / factor) up to column
// column + FirPaddedCount(count) - 1; writes out[0 .. FirPaddedCount(count) - 1].
// With factor 1 this is FirSumsLinear on rows + column.
void FirSumsPolyphase(const float* c, int taps, int factor, const double* rows, std::ptrdiff_t stride, int column,
                      int count, double* out);
void FirSumsPolyphase(const double* c, int taps, int factor, const double* rows, std::ptrdiff_t stride, int column,
                      int count, double* out);

// The first taps coefficients of c in doubles when c is one of the built-in
// tables of coefficients.h, else null. Those tables are constant, so their
// doubles are made once and shared, and a block that uses them skips the
// conversion on every call; any other table is borrowed as it is and
// converted at each call, so changes to it still take effect.
const double* FirDoubleCoefficients(const float* c, int taps);

// A linear history of doubles for a single-rate filter: the taps - 1 most
// recent samples end just before slot `end`, new samples are appended at
// `end`, and when the run after them is used up the tail moves back to the
// start. The lanes a kernel reads past the newest sample stay inside.
inline int32_t LinearHistoryRun(int taps)
{
    return 256 + taps;  // a move of taps - 1 samples every run of at least 256
}
inline int32_t LinearHistoryLength(int taps)
{
    return taps - 1 + LinearHistoryRun(taps) + kFirLanes;
}
// Makes room for n (at most kFirPassOutputs) new samples and returns the
// slot the first of them goes to.
int32_t LinearHistoryMakeRoom(double* line, int taps, int32_t end, int n);

// True when every one of the n samples is +0 or -0. Stops at the first
// other sample, so a live signal costs a few loads. A filter whose inputs
// and history are all zero has sums of exactly +0 (each product is a zero
// and +0 plus either zero is +0), so the blocks may skip them; and since a
// zero, either sign, adds nothing to any sum, such a history may as well be
// kept as +0 samples written only when a live sample comes.
bool FirAllZero(const float* x, int n);

// True when output starts inside input[1 .. count - 1]: writing a whole
// pass of outputs would then overwrite inputs before they are read.
inline bool WritesAhead(const float* output, const float* input, int count)
{
    const auto in = reinterpret_cast<std::uintptr_t>(input);
    const auto out = reinterpret_cast<std::uintptr_t>(output);
    return out > in && out < in + sizeof(float) * static_cast<std::size_t>(count);
}

}  // namespace dtmf

#endif
