// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// Low-pass FIR filter that keeps every factor-th output. Only the inputs
// that produce an output pay for the filter sum; the others just enter the
// delay line. Delay line and phase carry over from call to call. A call
// whose inputs and history are all zero (a silent channel) costs only the
// check: its outputs are zeros without forming the sums, and its inputs are
// not stored until a live sample needs them as history.
// The delay line is kept in polyphase form, one row of doubles per phase,
// so that consecutive outputs read consecutive slots (fir_kernels.h);
// WritePos still reports where a circular delay line of N slots would
// write next.
#ifndef DTMF_DSP_FIR_DECIMATOR_H
#define DTMF_DSP_FIR_DECIMATOR_H

#include <cstddef>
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
    // Processing of count zeros for a caller that knows its input is silent:
    // when the history is zero too, stores the outputs' number in *produced
    // and returns true without reading any input; else false, nothing
    // changed (Processing on the zeros then does it).
    bool SkipSilence(int16_t count, int16_t* produced);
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
    // Moves the columns the next outputs still need back to the start of
    // the rows when the next call might not fit after them.
    void MakeRoom(int16_t count);
    // A call of count zeros over a zero history: zero outputs, nothing stored.
    int16_t Silent(int16_t count);

    int16_t m_nTaps = 0;
    int16_t m_nMaxInput = 0;
    const float* m_pCoefficients = nullptr;
    // The same table in doubles when it is a built-in one (FirDoubleCoefficients).
    const double* m_pDoubleCoefficients = nullptr;
    // m_nFactor rows of m_nRowStride doubles: input sample factor * k + r of
    // the stream sits in row r, column k - (columns moved away so far). The
    // m_nHistoryColumns columns before m_nColumn hold the history the next
    // output needs; the next input goes to row m_nPhase, column m_nColumn.
    std::unique_ptr<double[]> m_pDelayLine;
    int16_t m_nWritePos = 0;
    int16_t m_nFactor = 0;
    int16_t m_nPhase = 0;
    std::unique_ptr<float[]> m_pOutput;
    int32_t m_nRowStride = 0;      // doubles from one row to the next
    int32_t m_nRowLength = 0;      // slots of a row
    int32_t m_nHistoryColumns = 0;
    int32_t m_nColumn = 0;
    double* m_pRows = nullptr;     // aligned view of m_pDelayLine
    // Zero samples at the end of the stream so far, counted up to the taps:
    // from taps - 1 on, the history every next output reads is zero.
    int32_t m_nZeroRun = 0;
    // The history is zero but not stored: the next live call writes it.
    bool m_bHistoryPending = false;
};

}  // namespace dtmf

#endif
