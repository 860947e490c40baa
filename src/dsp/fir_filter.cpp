#include "dsp/fir_filter.h"

#include <algorithm>

#include "common/allocation.h"
#include "dsp/fir_kernels.h"

namespace dtmf {

int cFirFilter::Init(int16_t taps, const float* coefficients)
{
    if (taps < 2 || coefficients == nullptr) return 0;
    m_pDelayLine.reset();
    const bool copies = FirUseCopies();
    const std::ptrdiff_t length = LinearHistoryLength(taps);
    m_pDelayLine = AllocateArray<double>(FirAllocation(FirRowDoubles(length, copies)));
    if (!m_pDelayLine) {
        Free();
        return 0;
    }
    m_pHistory = FirAlign(m_pDelayLine.get());
    m_nCopyStride = FirCopyStride(length, copies);
    m_nTaps = taps;
    m_pCoefficients = coefficients;
    m_pDoubleCoefficients = FirDoubleCoefficients(coefficients, taps);
    m_nWritePos = 0;
    m_nHistoryEnd = taps - 1;  // the samples before the first input count as zero
    return 1;
}

int cFirFilter::Processing(float* output, const float* input, int16_t count)
{
    if (output == nullptr || input == nullptr || count < 1 || !m_pDelayLine ||
        m_pCoefficients == nullptr)
        return 0;
    // Every input of a pass is read before its outputs are written, which
    // works in place. An output buffer that starts inside the input would
    // overwrite inputs not yet read: one sample per pass then keeps the
    // order of one read, one write.
    const int pass = WritesAhead(output, input, count) ? 1 : kFirPassOutputs;

    double* const line = m_pHistory;
    double sums[kFirPassOutputs];
    for (int done = 0; done < count;) {
        const int n = std::min(pass, count - done);
        m_nHistoryEnd = LinearHistoryMakeRoom(line, m_nCopyStride, m_nTaps, m_nHistoryEnd, n);
        double* const newest = line + m_nHistoryEnd;
        FirWrite(newest, m_nCopyStride, input + done, n, 1);
        if (m_pDoubleCoefficients != nullptr)
            FirSumsLinear(m_pDoubleCoefficients, m_nTaps, newest, m_nCopyStride, n, sums);
        else
            FirSumsLinear(m_pCoefficients, m_nTaps, newest, m_nCopyStride, n, sums);
        for (int i = 0; i < n; ++i) output[done + i] = static_cast<float>(sums[i]);
        m_nHistoryEnd += n;
        done += n;
    }
    m_nWritePos = static_cast<int16_t>((m_nWritePos + count) % m_nTaps);
    return 1;
}

void cFirFilter::Free()
{
    m_pDelayLine.reset();
    m_nTaps = 0;
    m_pCoefficients = nullptr;
    m_pDoubleCoefficients = nullptr;
    m_nWritePos = 0;
    m_nHistoryEnd = 0;
    m_pHistory = nullptr;
    m_nCopyStride = 0;
}

}  // namespace dtmf
