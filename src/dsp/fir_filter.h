// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// Single-rate streaming FIR filter. The delay line persists between calls,
// so a stream cut into pieces of any length is filtered exactly as if it had
// come in one piece. The coefficient table is borrowed, never copied. A call
// whose inputs and history are all zero costs only the check: its outputs
// are zeros without forming the sums, and its inputs are not stored until a
// live sample needs them as history.
// Every output is the filter sum y = sum of c[j] * x(n - j) over the N
// taps, in double precision with the taps added in order 0..N-1, rounded
// once to float. The delay line is a linear history of doubles that the
// fast kernels (fir_kernels.h) read directly; WritePos still reports where
// a circular delay line of N slots would write next.
#ifndef DTMF_DSP_FIR_FILTER_H
#define DTMF_DSP_FIR_FILTER_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "dsp/linear_history.h"

namespace dtmf {

class cFirFilter {
public:
    cFirFilter() = default;
    ~cFirFilter() { Free(); }
    cFirFilter(const cFirFilter&) = delete;
    cFirFilter& operator=(const cFirFilter&) = delete;

    // 1 on success. Fewer than 2 taps or a null table is rejected and changes
    // nothing; a failed allocation leaves the filter empty.
    int Init(int16_t taps, const float* coefficients);
    // Filters count samples; output may be the same buffer as input.
    // 1 on success, 0 (and nothing written) on a bad argument or before Init.
    int Processing(float* output, const float* input, int16_t count);
    // Processing of count zeros for a caller that knows its input is silent:
    // when the history is zero too, writes the zero outputs and returns true
    // without reading any input; else false, nothing changed.
    bool SkipSilence(float* output, int16_t count);
    void Free();

    int16_t Taps() const { return m_nTaps; }
    int16_t WritePos() const { return m_nWritePos; }
    const float* Coefficients() const { return m_pCoefficients; }
    bool HasDelayLine() const { return m_History.IsAllocated(); }

private:
    int16_t m_nTaps = 0;
    const float* m_pCoefficients = nullptr;
    cLinearHistory m_History;  // the delay line
    // Where the next sample would go in a circular delay line of m_nTaps.
    int16_t m_nWritePos = 0;
    // Zero samples at the end of the stream so far, counted up to the taps:
    // from taps - 1 on, the history every next output reads is zero.
    int32_t m_nZeroRun = 0;
};

}  // namespace dtmf

#endif
