#include "dsp/fir_complementary.h"

#include "common/allocation.h"
#include "dsp/fir_filter.h"

namespace dtmf {

cFirComplementary::~cFirComplementary() { Free(); }

int cFirComplementary::Init(int16_t taps, const float* coefficients, int16_t blockLength)
{
    if (taps < 1 || coefficients == nullptr) return 0;
    m_pDelayLine.reset();
    m_pDelayLine = AllocateArray<float>(static_cast<std::size_t>(taps));
    if (!m_pDelayLine) {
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

int16_t cFirComplementary::Push(float x)
{
    const int16_t newest = m_nWritePos;
    m_pDelayLine[newest] = x;
    m_nWritePos = NextSlot(m_nWritePos, m_nTaps);
    return newest;
}

float cFirComplementary::PopDelayed()
{
    const float delayed = m_pDelayLine[m_nDelayedPos];
    m_nDelayedPos = NextSlot(m_nDelayedPos, m_nTaps);
    return delayed;
}

int cFirComplementary::Processing(float* lowOut, float* highOut, const float* input, int16_t count)
{
    if (lowOut == nullptr || highOut == nullptr || input == nullptr || count < 1 ||
        !m_pDelayLine || m_pCoefficients == nullptr)
        return 0;
    for (int16_t i = 0; i < count; ++i) {
        const int16_t newest = Push(input[i]);
        const double low = FirSum(m_pCoefficients, m_pDelayLine.get(), m_nTaps, newest);
        const float delayed = PopDelayed();  // read after the store
        lowOut[i] = static_cast<float>(low);
        highOut[i] = static_cast<float>(static_cast<double>(delayed) - low);
    }
    return 1;
}

void cFirComplementary::Free()
{
    m_pDelayLine.reset();
    m_nTaps = 0;
    m_pCoefficients = nullptr;
    m_nWritePos = 0;
    m_nDelayedPos = 0;
    m_nBlockLength = 0;
}

}  // namespace dtmf
