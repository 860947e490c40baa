#include "dsp/fir_decimator.h"

#include "common/allocation.h"
#include "dsp/fir_filter.h"

namespace dtmf {

int cFirDecimator::Init(int16_t taps, const float* coefficients, int16_t factor, int16_t maxInput)
{
    if (taps < 2 || coefficients == nullptr || factor < 1 || maxInput < 1) return 0;
    m_pDelayLine.reset();
    m_pOutput.reset();
    m_pDelayLine = AllocateArray<float>(static_cast<std::size_t>(taps));
    if (!m_pDelayLine) {
        Free();
        return 0;
    }
    m_nTaps = taps;
    m_nFactor = factor;
    m_pCoefficients = coefficients;
    m_nMaxInput = maxInput;
    m_nPhase = 0;
    // Room for the outputs of the longest call: ceil(maxInput / factor).
    const int outputs = (maxInput + factor - 1) / factor;
    m_pOutput = AllocateArray<float>(static_cast<std::size_t>(outputs));
    if (!m_pOutput) {
        Free();
        return 0;
    }
    m_nWritePos = 0;
    return 1;
}

int16_t cFirDecimator::Processing(const float* input, int16_t count)
{
    if (m_pCoefficients == nullptr || input == nullptr || count < 1 || !m_pOutput ||
        !m_pDelayLine)
        return 0;
    // The output buffer is sized for MaxInput(); a longer call is refused
    // whole so the stream stays as if it had not happened.
    if (count > m_nMaxInput) return 0;
    float* const line = m_pDelayLine.get();
    float* const out = m_pOutput.get();
    int16_t produced = 0;
    for (int16_t i = 0; i < count; ++i) {
        const int16_t newest = m_nWritePos;
        line[newest] = input[i];
        m_nWritePos = NextSlot(m_nWritePos, m_nTaps);
        if (m_nPhase == 0) {
            out[produced] = static_cast<float>(FirSum(m_pCoefficients, line, m_nTaps, newest));
            ++produced;
        }
        m_nPhase = NextSlot(m_nPhase, m_nFactor);
    }
    return produced;
}

void cFirDecimator::Free()
{
    m_pDelayLine.reset();
    m_pOutput.reset();
    m_nTaps = 0;
    m_nMaxInput = 0;
    m_pCoefficients = nullptr;
    m_nWritePos = 0;
    m_nFactor = 0;
    m_nPhase = 0;
}

}  // namespace dtmf
