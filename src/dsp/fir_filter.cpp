#include "dsp/fir_filter.h"

#include "common/allocation.h"

namespace dtmf {

int cFirFilter::Init(int16_t taps, const float* coefficients)
{
    if (taps < 2 || coefficients == nullptr) return 0;
    m_pDelayLine.reset();
    m_pDelayLine = AllocateArray<float>(static_cast<std::size_t>(taps));
    if (!m_pDelayLine) {
        Free();
        return 0;
    }
    m_nTaps = taps;
    m_pCoefficients = coefficients;
    m_nWritePos = 0;
    return 1;
}

int cFirFilter::Processing(float* output, const float* input, int16_t count)
{
    if (output == nullptr || input == nullptr || count < 1 || !m_pDelayLine ||
        m_pCoefficients == nullptr)
        return 0;
    float* const line = m_pDelayLine.get();
    for (int16_t i = 0; i < count; ++i) {
        const int16_t newest = m_nWritePos;
        line[newest] = input[i];  // read before output[i] is written: works in place
        m_nWritePos = NextSlot(m_nWritePos, m_nTaps);
        output[i] = static_cast<float>(FirSum(m_pCoefficients, line, m_nTaps, newest));
    }
    return 1;
}

void cFirFilter::Free()
{
    m_pDelayLine.reset();
    m_nTaps = 0;
    m_pCoefficients = nullptr;
    m_nWritePos = 0;
}

}  // namespace dtmf
