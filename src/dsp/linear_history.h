// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The input history of a single-rate FIR filter in the form the kernels read
// fastest: a linear line of doubles, new samples appended at its end and the
// tail moved back when it is full. The plain filter, the band splitter and the tone estimator
// share it.
#ifndef DTMF_DSP_LINEAR_HISTORY_H
#define DTMF_DSP_LINEAR_HISTORY_H

#include <cstddef>
#include <cstdint>
#include <memory>

namespace dtmf {

class cLinearHistory {
public:
    // Allocates a zero history for taps coefficients (the samples before the
    // first input count as zero). False, and empty, when the allocation
    // fails.
    bool Init(int16_t taps, const float* coefficients);
    void Free();
    bool IsAllocated() const { return m_pDelayLine != nullptr; }

    // Appends n (at most kFirPassOutputs) samples and returns the slot of the
    // first; the filter sums of the n samples end there.
    const double* Append(const float* input, int n);
    // The n filter sums ending at newest, in double, taps added in order.
    void Sums(const double* newest, int n, double* sums) const;
    // Makes the whole history zero without storing it: the next Append
    // writes the zeros. For a caller that has seen taps - 1 zero samples.
    void SetZero() { m_bZeroPending = true; }

private:
    std::unique_ptr<double[]> m_pDelayLine;
    double* m_pHistory = nullptr;  // aligned view of m_pDelayLine
    int32_t m_nEnd = 0;  // slot the next sample goes to
    bool m_bZeroPending = false;  // the history is zero but not yet stored
    int16_t m_nTaps = 0;
    const float* m_pCoefficients = nullptr;
    // The same table in doubles when it is a built-in one (FirDoubleCoefficients).
    const double* m_pDoubleCoefficients = nullptr;
};

}  // namespace dtmf

#endif
