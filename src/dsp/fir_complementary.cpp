// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "dsp/fir_complementary.h"

#include <algorithm>

#include "dsp/fir_kernels.h"

namespace dtmf {

cFirComplementary::~cFirComplementary() { Free(); }

int cFirComplementary::Init(int16_t taps, const float* coefficients, int16_t blockLength)
{
    if (taps < 1 || coefficients == nullptr) return 0;
    if (!m_History.Init(taps, coefficients)) {
        Free();
        return 0;
    }
    m_pCoefficients = coefficients;
    m_nTaps = taps;
    m_nWritePos = 0;
    // The read position trails the write position by the delay of a
    // symmetric filter of this length, (N - 1) / 2 samples.
    m_nDelayedPos = static_cast<int16_t>((taps - (taps - 1) / 2) % taps);
    m_nBlockLength = blockLength > 0 ? blockLength : static_cast<int16_t>(1);
    return 1;
}

void cFirComplementary::Advance(int16_t count)
{
    m_nWritePos = static_cast<int16_t>((m_nWritePos + count) % m_nTaps);
    m_nDelayedPos = static_cast<int16_t>((m_nDelayedPos + count) % m_nTaps);
}

int cFirComplementary::Processing(float* lowOut, float* highOut, const float* input, int16_t count)
{
    if (lowOut == nullptr || highOut == nullptr || input == nullptr || count < 1 ||
        !m_History.IsAllocated() || m_pCoefficients == nullptr)
        return 0;
    // The whole pass is read before any band is written, so a band may be
    // written over the input; a band that starts inside the input would
    // overwrite samples not yet read, so then each pass is one sample.
    const int pass = (WritesAhead(lowOut, input, count) || WritesAhead(highOut, input, count)) ? 1 : kFirPassOutputs;
    const int delay = Delay();
    double low[kFirPassOutputs];
    for (int done = 0; done < count;) {
        const int n = std::min(pass, count - done);
        const double* const newest = m_History.Append(input + done, n);
        m_History.Sums(newest, n, low);
        for (int i = 0; i < n; ++i) {
            const double delayed = newest[i - delay];
            lowOut[done + i] = static_cast<float>(low[i]);
            highOut[done + i] = static_cast<float>(delayed - low[i]);
        }
        done += n;
    }
    Advance(count);
    return 1;
}

void cFirComplementary::Free()
{
    m_History.Free();
    m_nTaps = 0;
    m_pCoefficients = nullptr;
    m_nWritePos = 0;
    m_nDelayedPos = 0;
    m_nBlockLength = 0;
}

}  // namespace dtmf
