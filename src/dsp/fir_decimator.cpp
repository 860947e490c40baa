// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "dsp/fir_decimator.h"

#include <algorithm>

#include "common/allocation.h"
#include "dsp/fir_kernels.h"

namespace dtmf {

namespace {
// Columns a row has beyond the history and the longest call, so that the
// history is moved back only every dozen calls or so of a decoder frame
// (36 columns), for 3 KB more per row.
constexpr int32_t kSpareColumns = 512;
int32_t CeilDiv(int32_t a, int32_t b) { return (a + b - 1) / b; }
}  // namespace

int cFirDecimator::Init(int16_t taps, const float* coefficients, int16_t factor, int16_t maxInput)
{
    if (taps < 2 || coefficients == nullptr || factor < 1 || maxInput < 1) return 0;
    m_pDelayLine.reset();
    m_pOutput.reset();
    // Output m reads back to column m - ceil((taps - 1) / factor).
    const int32_t history = CeilDiv(taps - 1, factor);
    const int32_t length = history + CeilDiv(maxInput, factor) + kSpareColumns + kFirLanes;
    const std::ptrdiff_t stride = FirRowDoubles(length);
    m_pDelayLine = AllocateArray<double>(FirAllocation(stride * factor));
    if (!m_pDelayLine) {
        Free();
        return 0;
    }
    m_pRows = FirAlign(m_pDelayLine.get());
    m_nRowLength = length;
    m_nTaps = taps;
    m_nFactor = factor;
    m_pCoefficients = coefficients;
    m_pDoubleCoefficients = FirDoubleCoefficients(coefficients, taps);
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
    m_nRowStride = static_cast<int32_t>(stride);
    m_nHistoryColumns = history;
    m_nColumn = history;  // the zero columns before it are the samples before the first input
    m_nZeroRun = taps;
    m_bHistoryPending = false;
    return 1;
}

void cFirDecimator::MakeRoom(int16_t count)
{
    // A call writes at most ceil(count / factor) columns from m_nColumn on
    // (the last one perhaps in part), and the kernel reads up to kFirLanes - 1
    // columns past the last output.
    const int32_t limit = m_nRowLength - kFirLanes;
    if (m_nColumn + CeilDiv(count, m_nFactor) <= limit) return;
    const int32_t from = m_nColumn - m_nHistoryColumns;
    // The current column too: its first rows may already hold samples.
    const std::ptrdiff_t kept = m_nHistoryColumns + 1;
    for (int32_t r = 0; r < m_nFactor; ++r)
        FirMoveBack(m_pRows + static_cast<std::ptrdiff_t>(r) * m_nRowStride, from, kept);
    m_nColumn = m_nHistoryColumns;
}

int16_t cFirDecimator::Processing(const float* input, int16_t count)
{
    if (m_pCoefficients == nullptr || input == nullptr || count < 1 || !m_pOutput ||
        !m_pDelayLine)
        return 0;
    // The output buffer is sized for MaxInput(); a longer call is refused
    // whole so the stream stays as if it had not happened.
    if (count > m_nMaxInput) return 0;
    // Every output of this call reads its inputs and the taps - 1 samples
    // before them: zeros all, when the call is silent.
    const bool zeroInput = FirAllZero(input, count);
    const bool silent = zeroInput && m_nZeroRun >= m_nTaps - 1;
    m_nZeroRun = zeroInput ? std::min<int32_t>(m_nZeroRun + count, m_nTaps) : 0;
    if (silent) return Silent(count);
    if (m_bHistoryPending) {
        // The zero history, and the current column whose first rows count
        // as this phase's earlier inputs, at the start of the rows.
        for (int32_t r = 0; r < m_nFactor; ++r)
            FirZero(m_pRows + static_cast<std::ptrdiff_t>(r) * m_nRowStride, m_nHistoryColumns + 1);
        m_nColumn = m_nHistoryColumns;
        m_bHistoryPending = false;
    }
    MakeRoom(count);

    double* const rows = m_pRows;
    const std::ptrdiff_t stride = m_nRowStride;
    const int32_t factor = m_nFactor;
    // The input that falls on phase 0 makes the output of its column.
    const int32_t firstOutput = (m_nPhase == 0) ? m_nColumn : m_nColumn + 1;
    int32_t phase = m_nPhase;
    int32_t column = m_nColumn;
    int32_t i = 0;
    if (phase == 0) {
        // Whole groups of factor inputs, one column each, written row by row
        // so that each row is one contiguous run.
        const int32_t groups = count / factor;
        FirWriteRows(rows + column, stride, factor, input, groups);
        column += groups;
        i = groups * factor;
    }
    for (; i < count; ++i) {
        FirWrite(rows + phase * stride + column, input + i, 1, 1);
        if (++phase == factor) {
            phase = 0;
            ++column;
        }
    }
    const int32_t lastOutput = (phase > 0) ? column : column - 1;
    m_nPhase = static_cast<int16_t>(phase);
    m_nColumn = column;

    const int32_t produced = lastOutput - firstOutput + 1;
    float* const out = m_pOutput.get();
    double sums[kFirPassOutputs];
    for (int32_t done = 0; done < produced;) {
        const int32_t n = std::min<int32_t>(kFirPassOutputs, produced - done);
        if (m_pDoubleCoefficients != nullptr)
            FirSumsPolyphase(m_pDoubleCoefficients, m_nTaps, factor, rows, stride, firstOutput + done, n, sums);
        else
            FirSumsPolyphase(m_pCoefficients, m_nTaps, factor, rows, stride, firstOutput + done, n, sums);
        FirRoundToFloats(sums, n, out + done);
        done += n;
    }
    m_nWritePos = static_cast<int16_t>((m_nWritePos + count) % m_nTaps);
    return static_cast<int16_t>(produced);
}

int16_t cFirDecimator::Silent(int16_t count)
{
    // One output for each input that falls on phase 0.
    const int32_t first = (m_nFactor - m_nPhase) % m_nFactor;
    const int32_t produced = first < count ? 1 + (count - 1 - first) / m_nFactor : 0;
    std::fill(m_pOutput.get(), m_pOutput.get() + produced, 0.0f);
    m_nPhase = static_cast<int16_t>((m_nPhase + count) % m_nFactor);
    m_nWritePos = static_cast<int16_t>((m_nWritePos + count) % m_nTaps);
    m_bHistoryPending = true;
    return static_cast<int16_t>(produced);
}

bool cFirDecimator::SkipSilence(int16_t count, int16_t* produced)
{
    if (!m_pOutput || !m_pDelayLine || count < 1 || count > m_nMaxInput || m_nZeroRun < m_nTaps - 1) return false;
    m_nZeroRun = std::min<int32_t>(m_nZeroRun + count, m_nTaps);
    *produced = Silent(count);
    return true;
}

void cFirDecimator::Free()
{
    m_pDelayLine.reset();
    m_pOutput.reset();
    m_nTaps = 0;
    m_nMaxInput = 0;
    m_pCoefficients = nullptr;
    m_pDoubleCoefficients = nullptr;
    m_nWritePos = 0;
    m_nFactor = 0;
    m_nPhase = 0;
    m_nRowStride = 0;
    m_nRowLength = 0;
    m_nHistoryColumns = 0;
    m_nColumn = 0;
    m_pRows = nullptr;
    m_nZeroRun = 0;
    m_bHistoryPending = false;
}

}  // namespace dtmf
