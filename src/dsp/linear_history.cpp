// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "dsp/linear_history.h"

#include "common/allocation.h"
#include "dsp/fir_kernels.h"

namespace dtmf {

bool cLinearHistory::Init(int16_t taps, const float* coefficients)
{
    // The old line goes before the new one is allocated, so the two are never held together; a
    // failed Init therefore loses the earlier history too.
    m_pDelayLine.reset();
    const std::ptrdiff_t length = LinearHistoryLength(taps);
    m_pDelayLine = AllocateArray<double>(FirAllocation(FirRowDoubles(length)));
    if (!m_pDelayLine) {
        Free();
        return false;
    }
    m_pHistory = FirAlign(m_pDelayLine.get());
    // With 5 taps, slots 0 to 3 are the zero past and the first sample goes to slot 4.
    m_nEnd = taps - 1;
    m_bZeroPending = false;
    m_nTaps = taps;
    // Only the pointer is kept, so the caller's table must outlive its use here.
    m_pCoefficients = coefficients;
    m_pDoubleCoefficients = FirDoubleCoefficients(coefficients, taps);
    return true;
}

void cLinearHistory::Free()
{
    m_pDelayLine.reset();
    m_pHistory = nullptr;
    m_nEnd = 0;
    m_bZeroPending = false;
    m_nTaps = 0;
    m_pCoefficients = nullptr;
    m_pDoubleCoefficients = nullptr;
}

const double* cLinearHistory::Append(const float* input, int n)
{
    // Must precede making room, which works from m_nEnd: the line restarts with taps - 1 zeros,
    // dropping older samples.
    if (m_bZeroPending) {
        FirZero(m_pHistory, m_nTaps - 1);
        m_nEnd = m_nTaps - 1;
        m_bZeroPending = false;
    }
    m_nEnd = LinearHistoryMakeRoom(m_pHistory, m_nTaps, m_nEnd, n);
    // Taken only now, since making room may change m_nEnd.
    double* const newest = m_pHistory + m_nEnd;
    FirWrite(newest, input, n, 1);
    m_nEnd += n;
    return newest;
}

void cLinearHistory::Sums(const double* newest, int n, double* sums) const
{
    if (m_pDoubleCoefficients != nullptr)
        FirSumsLinear(m_pDoubleCoefficients, m_nTaps, newest, n, sums);
    else
        FirSumsLinear(m_pCoefficients, m_nTaps, newest, n, sums);
}

}  // namespace dtmf
