// Low-pass FIR filter that keeps every factor-th output. Only the inputs
// that produce an output pay for the filter sum; the others just enter the
// delay line. Delay line and phase carry over from call to call.
#ifndef DTMF_DSP_FIR_DECIMATOR_H
#define DTMF_DSP_FIR_DECIMATOR_H

#include <cstdint>
#include <memory>

namespace dtmf {

class cFirDecimator {
public:
    cFirDecimator() = default;
    ~cFirDecimator() { Free(); }
    cFirDecimator(const cFirDecimator&) = delete;
    cFirDecimator& operator=(const cFirDecimator&) = delete;

    // 1 on success. Rejects taps < 2, a null table, factor < 1 and
    // maxInput < 1 without changing anything; a failed allocation leaves the
    // decimator empty.
    int Init(int16_t taps, const float* coefficients, int16_t factor, int16_t maxInput);
    // Filters count input samples (at most MaxInput()) and returns the number
    // of outputs now at the start of Output(), or 0 on failure (nothing
    // changed).
    int16_t Processing(const float* input, int16_t count);
    void Free();

    float* Output() { return m_pOutput.get(); }
    const float* Output() const { return m_pOutput.get(); }
    int16_t Taps() const { return m_nTaps; }
    int16_t Factor() const { return m_nFactor; }
    int16_t Phase() const { return m_nPhase; }
    int16_t WritePos() const { return m_nWritePos; }
    int16_t MaxInput() const { return m_nMaxInput; }
    bool HasDelayLine() const { return m_pDelayLine != nullptr; }

private:
    int16_t m_nTaps = 0;
    int16_t m_nMaxInput = 0;
    const float* m_pCoefficients = nullptr;
    std::unique_ptr<float[]> m_pDelayLine;
    int16_t m_nWritePos = 0;
    int16_t m_nFactor = 0;
    int16_t m_nPhase = 0;
    std::unique_ptr<float[]> m_pOutput;
};

}  // namespace dtmf

#endif
