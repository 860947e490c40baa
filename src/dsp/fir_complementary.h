// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// Complementary band splitter: the low band is a linear-phase FIR low-pass,
// the high band is the input delayed by the filter's own delay minus the low
// band, so the two bands add up to the delayed input. Also the base of the
// tone estimator, which reuses its delay line and positions.
// The delay line is a linear history of doubles read by the fast kernels
// (fir_kernels.h); WritePos and DelayedPos still report the slots a
// circular delay line of N slots would use.
#ifndef DTMF_DSP_FIR_COMPLEMENTARY_H
#define DTMF_DSP_FIR_COMPLEMENTARY_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "dsp/linear_history.h"

namespace dtmf {

class cFirComplementary {
public:
    cFirComplementary() = default;
    virtual ~cFirComplementary();
    cFirComplementary(const cFirComplementary&) = delete;
    cFirComplementary& operator=(const cFirComplementary&) = delete;

    // 1 on success. Fewer than 1 tap or a null table is rejected and changes
    // nothing; a failed allocation leaves the splitter empty. A block length
    // below 1 is stored as 1.
    int Init(int16_t taps, const float* coefficients, int16_t blockLength);
    // Splits count samples into lowOut and highOut. 1 on success, 0 on a
    // null buffer, count < 1 or before Init.
    virtual int Processing(float* lowOut, float* highOut, const float* input, int16_t count);
    void Free();

    int16_t Taps() const { return m_nTaps; }
    int16_t WritePos() const { return m_nWritePos; }
    int16_t DelayedPos() const { return m_nDelayedPos; }
    int16_t BlockLength() const { return m_nBlockLength; }
    bool HasDelayLine() const { return m_History.IsAllocated(); }

protected:
    // Steps the reported positions on by the count of a whole call.
    void Advance(int16_t count);
    // How many samples the delayed input trails the newest: (taps - 1) / 2.
    int Delay() const { return (m_nTaps - 1) / 2; }

    int16_t m_nTaps = 0;
    const float* m_pCoefficients = nullptr;
    cLinearHistory m_History;  // the delay line
    // Positions a circular delay line of m_nTaps would write and read next.
    int16_t m_nWritePos = 0;
    int16_t m_nDelayedPos = 0;
    int16_t m_nBlockLength = 0;
};

}  // namespace dtmf

#endif
