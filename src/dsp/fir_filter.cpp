// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "dsp/fir_filter.h"

#include <algorithm>

#include "dsp/fir_kernels.h"

namespace dtmf {

int cFirFilter::Init(int16_t taps, const float* coefficients)
{
    if (taps < 2 || coefficients == nullptr) return 0;
    if (!m_History.Init(taps, coefficients)) {
        Free();
        return 0;
    }
    m_nTaps = taps;
    m_pCoefficients = coefficients;
    m_nWritePos = 0;
    m_nZeroRun = taps;
    return 1;
}

int cFirFilter::Processing(float* output, const float* input, int16_t count)
{
    if (output == nullptr || input == nullptr || count < 1 || !m_History.IsAllocated() ||
        m_pCoefficients == nullptr)
        return 0;
    // Every input of a pass is read before its outputs are written, which
    // works in place. An output buffer that starts inside the input would
    // overwrite inputs not yet read: one sample per pass then keeps the
    // order of one read, one write.
    const int pass = WritesAhead(output, input, count) ? 1 : kFirPassOutputs;
    // Every output reads its input and the taps - 1 samples before it.
    const bool zeroInput = FirAllZero(input, count);
    const bool silent = zeroInput && m_nZeroRun >= m_nTaps - 1;
    m_nZeroRun = zeroInput ? std::min<int32_t>(m_nZeroRun + count, m_nTaps) : 0;

    m_nWritePos = static_cast<int16_t>((m_nWritePos + count) % m_nTaps);
    if (silent) {
        m_History.SetZero();
        std::fill(output, output + count, 0.0f);
        return 1;
    }

    double sums[kFirPassOutputs];
    for (int done = 0; done < count;) {
        const int n = std::min(pass, count - done);
        m_History.Sums(m_History.Append(input + done, n), n, sums);
        FirRoundToFloats(sums, n, output + done);
        done += n;
    }
    return 1;
}

bool cFirFilter::SkipSilence(float* output, int16_t count)
{
    if (output == nullptr || count < 1 || !m_History.IsAllocated() || m_pCoefficients == nullptr ||
        m_nZeroRun < m_nTaps - 1)
        return false;
    m_nZeroRun = std::min<int32_t>(m_nZeroRun + count, m_nTaps);
    m_nWritePos = static_cast<int16_t>((m_nWritePos + count) % m_nTaps);
    m_History.SetZero();
    std::fill(output, output + count, 0.0f);
    return true;
}

void cFirFilter::Free()
{
    m_History.Free();
    m_nTaps = 0;
    m_pCoefficients = nullptr;
    m_nWritePos = 0;
    m_nZeroRun = 0;
}

}  // namespace dtmf
