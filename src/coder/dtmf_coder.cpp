// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "coder/dtmf_coder.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <limits>

#include "common/allocation.h"
#include "common/units.h"

namespace dtmf {

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;
constexpr double kInt32Max = 2147483647.0;
constexpr double kInt32Min = -2147483648.0;
constexpr float kTwoPiSingle = 6.2831855f;
// The attack multiplies a level of 0.01 by this once per sample. 1.098 to the 50th power is about
// 107, so the envelope reaches its cap at sample 49, just inside the 0..50 window.
constexpr float kAttackStep = 1.098f;
constexpr float kReleaseStep = 0.981f;
constexpr float kFinalReleaseStep = 0.5f;
constexpr float kStartLevel = 0.01f;
constexpr float kFullScale16 = 32767.0f;
constexpr float kFullScale24 = 8388607.0f;
constexpr int32_t kAttackLast = 50;     // samples 0..50 follow the attack rule
constexpr int32_t kFinalReleaseSamples = 10;
constexpr int32_t kLongToneSamples = 800;
constexpr int32_t kLongToneRamp = 400;

// trunc(s x fullScale), saturated to low..high. Levels above 0 dB then clip
// instead of folding over, and no conversion can overflow; NaN becomes 0.
int32_t ScaleAndSaturate(double s, float fullScale, double low, double high)
{
    const double scaled = std::trunc(s * static_cast<double>(fullScale));
    if (scaled >= high) return static_cast<int32_t>(high);
    if (scaled <= low) return static_cast<int32_t>(low);
    // NaN fails both range tests above, so it arrives here and must be caught before the cast.
    if (scaled != scaled) return 0;
    return static_cast<int32_t>(scaled);
}

// Shifting makes the byte order independent of the machine. With bytes = 2 the upper half is
// dropped, which keeps a negative sample intact: -2 is 0xfffffffe and is stored as fe ff.
void StoreLittleEndian(uint8_t* out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// phase + step in single precision, wrapped into -pi..pi.
float AdvancePhase(float phase, float step)
{
    // One subtraction is enough while step lies in 0..2 pi; there is no wrap at the lower end, so
    // step must not be negative.
    float next = phase + step;
    if (static_cast<double>(next) > kPi) next = next - kTwoPiSingle;
    return next;
}

// The result is signed: 65537 becomes 1, 65536 becomes 0 and 32768 becomes -32768. Create refuses
// the last two.
int32_t LowSixteenBits(int32_t count)
{
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(count) & 0xffffu));
}
}  // namespace

// The length jumps at the threshold: 799 samples give a ramp of 39, 800 give 400. Below 20 samples
// the division yields 0, which is raised to 1.
int32_t RampDownSamplesFor(int32_t toneSamples)
{
    if (toneSamples >= kLongToneSamples) return kLongToneRamp;
    const int32_t ramp = toneSamples / 20;
    return ramp < 1 ? 1 : ramp;
}

cDTMFcoder::cDTMFcoder()
{
    m_Params.Validate(1);
}

int cDTMFcoder::Create(int32_t count, const int32_t* codes, const ::cDTMFparameters* record)
{
    // Cleared first and set again only at the very end, so after any failed return GenerateSignal
    // answers null and the size reads 0.
    m_bInitialized = 0;
    const int32_t symbols = LowSixteenBits(count);
    if (symbols < 1 || codes == nullptr) return 0;
    if (m_Params.CopyFrom(record) == 0) return 0;

    m_pSymbols = AllocateArray<int32_t>(static_cast<std::size_t>(symbols));
    if (!m_pSymbols) return 0;
    m_nSymbols = symbols;
    std::memcpy(m_pSymbols.get(), codes, sizeof(int32_t) * static_cast<std::size_t>(symbols));

    int32_t pauseCodes = 0;
    for (int32_t i = 0; i < m_nSymbols; ++i)
        if (!IsToneSymbol(m_pSymbols[i])) ++pauseCodes;

    m_nCurrentSymbol = 0;
    const int32_t rate = m_Params.m_nSampleRate;
    m_nToneSamples = MsToSamples(rate, m_Params.m_nToneDuration);
    m_nPauseSamples = MsToSamples(rate, m_Params.m_nPauseDuration);
    m_nSilenceSamples = MsToSamples(rate, m_Params.m_nSilenceDuration);
    m_nRampDownSamples = RampDownSamplesFor(m_nToneSamples);

    // A negative duration or a size beyond 32 bits would give a buffer that
    // does not hold what the rendering writes: refuse it.
    if (m_nToneSamples < 0 || m_nPauseSamples < 0 || m_nSilenceSamples < 0) return 0;
    // Every code is followed by a pause, tone or not. Three codes, one of them a pause code, with
    // all three lengths at 1764 samples give 3 + 2 + 1 = 6 stretches, 10584 samples. These terms
    // must match what GenerateSignal writes, and 64-bit arithmetic keeps the products exact for
    // the range check.
    const int64_t samples = static_cast<int64_t>(m_nSymbols) * m_nPauseSamples +
                            static_cast<int64_t>(m_nSymbols - pauseCodes) * m_nToneSamples +
                            static_cast<int64_t>(pauseCodes) * m_nSilenceSamples;
    const int64_t bytes = samples * m_Params.m_nBytePerOUTSample;
    if (bytes > std::numeric_limits<int32_t>::max()) return 0;
    m_nOutputBufferSize = static_cast<int32_t>(bytes);

    // Drops a previous buffer before allocating, so the two never take up memory together.
    m_pOutputBuffer.reset();
    m_pOutputBuffer = AllocateArray<uint8_t>(static_cast<std::size_t>(m_nOutputBufferSize));
    if (!m_pOutputBuffer) return 0;

    m_bInitialized = 1;
    return 1;
}

uint8_t* cDTMFcoder::EncodeSample(uint8_t* out, double s) const
{
    if (m_Params.m_nBytePerOUTSample == 4) {
        // A 24-bit sample in a 32-bit word; louder values keep their size up
        // to the 32-bit range.
        const int32_t word = ScaleAndSaturate(s, kFullScale24, kInt32Min, kInt32Max);
        StoreLittleEndian(out, static_cast<uint32_t>(word), 4);
        return out + 4;
    }
    // The range is symmetric, so -32768 is never written.
    const int32_t word = ScaleAndSaturate(s, kFullScale16, -kFullScale16, kFullScale16);
    StoreLittleEndian(out, static_cast<uint32_t>(word), 2);
    return out + 2;
}

uint8_t* cDTMFcoder::RenderZeros(uint8_t* out, int32_t samples) const
{
    // The buffer was zero-filled at creation; only the position moves.
    return out + static_cast<std::size_t>(samples) * m_Params.m_nBytePerOUTSample;
}

// The envelope h carries over from sample to sample: it rises to amplitude, holds, then decays. In
// a tone of 1764 samples the ramp is 400, so samples 1364..1753 shrink by 0.981 each and the last
// ten halve. With a ramp of ten or less, every release step halves.
uint8_t* cDTMFcoder::RenderTone(uint8_t* out, int32_t code, int32_t samples, float amplitude) const
{
    // The frequency table holds a low and a high entry per symbol: code 5 uses entries 10 and 11.
    // The code must be 0..15 to stay within its 32 entries.
    const std::size_t low = 2 * static_cast<std::size_t>(code);
    const float stepLow = static_cast<float>(kTwoPi * m_Params.m_NormFreq[low]);
    const float stepHigh = static_cast<float>(kTwoPi * m_Params.m_NormFreq[low + 1]);
    float phaseLow = 0.0f;
    float phaseHigh = 0.0f;
    double h = static_cast<double>(amplitude) * static_cast<double>(kStartLevel);
    const int32_t releaseStart = samples - m_nRampDownSamples;
    const int32_t finalStart = samples - kFinalReleaseSamples;

    for (int32_t j = 0; j < samples; ++j) {
        if (j <= kAttackLast) {
            h = std::min(h * static_cast<double>(kAttackStep), static_cast<double>(amplitude));
        } else if (j >= releaseStart) {
            h *= static_cast<double>(j < finalStart ? kReleaseStep : kFinalReleaseStep);
        }
        const double s = h * (std::sin(static_cast<double>(phaseHigh)) +
                              std::sin(static_cast<double>(phaseLow)));
        // Advancing after the sample is taken makes each tone start at phase 0, hence with a zero
        // sample.
        phaseLow = AdvancePhase(phaseLow, stepLow);
        phaseHigh = AdvancePhase(phaseHigh, stepHigh);
        out = EncodeSample(out, s);
    }
    return out;
}

uint8_t* cDTMFcoder::GenerateSignal()
{
    if (m_bInitialized == 0) return nullptr;
    // Two sines of 0.5 add up to at most 1, so their sum stays within full scale at 0 dB.
    const float amplitude = 0.5f * DbToLinear(m_Params.m_fToneLevel);
    // The loop counter doubles as the "already rendered" mark: it is 0 after Create and equals
    // m_nSymbols, at least 1, once the loop has ended.
    if (m_nCurrentSymbol != 0) return m_pOutputBuffer.get();

    uint8_t* out = m_pOutputBuffer.get();
    if (m_nSymbols <= 0) return out;
    for (m_nCurrentSymbol = 0; m_nCurrentSymbol < m_nSymbols; ++m_nCurrentSymbol) {
        const int32_t code = m_pSymbols[m_nCurrentSymbol];
        if (IsToneSymbol(code)) {
            out = RenderTone(out, code, m_nToneSamples, amplitude);
        } else {
            out = RenderZeros(out, m_nSilenceSamples);
        }
        out = RenderZeros(out, m_nPauseSamples);
    }
    return m_pOutputBuffer.get();
}

// The output size keeps its old value, but GetOutputBufferSize reports 0 because the flag is
// cleared.
void cDTMFcoder::Free()
{
    m_pSymbols.reset();
    m_pOutputBuffer.reset();
    m_bInitialized = 0;
    m_nSymbols = 0;
    m_nCurrentSymbol = 0;
}

}  // namespace dtmf
