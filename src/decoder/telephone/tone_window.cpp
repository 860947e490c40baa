#include "decoder/telephone/tone_window.h"

#include <cmath>

#include "common/allocation.h"
#include "params/dtmf_parameters.h"

namespace dtmf {

namespace {
constexpr double kPi = 3.141592653589793;
constexpr int kSteps = 2 * cToneWindow::kZoomSteps + 1;
// Zoom step as a fraction of the nominal frequency: fine enough for the
// peak to be interpolated to a fraction of a percent.
constexpr double kStepFraction = 0.0125;
// Another tone of the group, or the tone's second harmonic, must be this
// much weaker (amplitude ratio).
constexpr float kDominance = 0.316f;   // 10 dB
constexpr float kHarmonic = 0.316f;    // 10 dB
// Coherent over incoherent sum: 1 for a steady tone, lower for noise and
// for speech whose pitch moves within the window.
constexpr float kPurity = 0.85f;

std::size_t RampIndex(int bin, int step) { return (static_cast<std::size_t>(bin) * kSteps + step) * cToneWindow::kBlocks; }
}  // namespace

int cToneWindow::Init(const cTelephoneSettings& settings)
{
    m_pSettings = &settings;
    double total = 0.0;
    for (int m = 0; m < kBlocks; ++m) {
        const double s = std::sin(kPi * (m + 0.5) / kBlocks);
        m_Taper[m] = static_cast<float>(s * s);
        total += s * s;
    }
    for (float& t : m_Taper) t = static_cast<float>(t / total);

    const std::size_t size = static_cast<std::size_t>(kGoertzelBins) * kSteps * kBlocks;
    m_RampRe = AllocateArray<float>(size);
    m_RampIm = AllocateArray<float>(size);
    if (!m_RampRe || !m_RampIm) {
        Free();
        return 0;
    }
    const double block = settings.m_fBlockSeconds;
    for (int bin = 0; bin < kGoertzelBins; ++bin) {
        const double nominal = static_cast<double>(bin < kKeyBins ? (bin < 4 ? g_fLowGroupFreq[bin] : g_fHighGroupFreq[bin - 4])
                                                                  : 2.0f * (bin < 12 ? g_fLowGroupFreq[bin - 8] : g_fHighGroupFreq[bin - 12]));
        for (int step = 0; step < kSteps; ++step) {
            const double offset = nominal * kStepFraction * (step - kZoomSteps);
            for (int m = 0; m < kBlocks; ++m) {
                const double phase = -2.0 * kPi * offset * block * (m - (kBlocks - 1) / 2.0);
                m_RampRe[RampIndex(bin, step) + m] = static_cast<float>(m_Taper[m] * std::cos(phase));
                m_RampIm[RampIndex(bin, step) + m] = static_cast<float>(m_Taper[m] * std::sin(phase));
            }
        }
    }
    return 1;
}

void cToneWindow::Free()
{
    m_RampRe.reset();
    m_RampIm.reset();
}

float cToneWindow::ZoomAt(int bin, int step, const float* const* re, const float* const* im) const
{
    const float* rr = m_RampRe.get() + RampIndex(bin, step);
    const float* ri = m_RampIm.get() + RampIndex(bin, step);
    float sr = 0.0f, si = 0.0f;
    for (int m = 0; m < kBlocks; ++m) {
        const float zr = re[m][bin], zi = im[m][bin];
        sr += zr * rr[m] - zi * ri[m];
        si += zr * ri[m] + zi * rr[m];
    }
    return std::sqrt(sr * sr + si * si);
}

cToneWindow::sZoom cToneWindow::Zoom(int bin, const float* const* re, const float* const* im) const
{
    float magnitude[kSteps];
    int best = 0;
    for (int step = 0; step < kSteps; ++step) {
        magnitude[step] = ZoomAt(bin, step, re, im);
        if (magnitude[step] > magnitude[best]) best = step;
    }
    sZoom zoom{magnitude[best], 0.0f, best};
    float shift = 0.0f;
    if (best > 0 && best < kSteps - 1 && magnitude[best - 1] > 0.0f && magnitude[best + 1] > 0.0f) {
        // A Gaussian through the peak and its neighbours: close to the
        // tapered window's main lobe.
        const float a = std::log(magnitude[best - 1]), b = std::log(magnitude[best]), c = std::log(magnitude[best + 1]);
        const float curvature = 2.0f * b - a - c;
        if (curvature > 0.0f) {
            shift = 0.5f * (c - a) / curvature;
            zoom.amplitude = std::exp(b + 0.25f * (c - a) * shift);
        }
    } else {
        // The peak lies at or beyond the last step: out of any window.
        shift = best == 0 ? -1.0f : 1.0f;
    }
    zoom.deviation = static_cast<float>(kStepFraction) * (static_cast<float>(best - kZoomSteps) + shift);
    return zoom;
}

float cToneWindow::IncoherentSum(int bin, const float* const* re, const float* const* im) const
{
    float sum = 0.0f;
    for (int m = 0; m < kBlocks; ++m) sum += m_Taper[m] * std::sqrt(re[m][bin] * re[m][bin] + im[m][bin] * im[m][bin]);
    return sum;
}

sWindowResult cToneWindow::Analyse(const float* const* re, const float* const* im) const
{
    const cTelephoneSettings& s = *m_pSettings;
    sWindowResult result;
    float amplitude[kKeyBins];
    for (int bin = 0; bin < kKeyBins; ++bin) {
        float sr = 0.0f, si = 0.0f;
        for (int m = 0; m < kBlocks; ++m) {
            sr += m_Taper[m] * re[m][bin];
            si += m_Taper[m] * im[m][bin];
        }
        amplitude[bin] = std::sqrt(sr * sr + si * si);
    }
    int row = 0, column = 4;
    for (int bin = 1; bin < 4; ++bin)
        if (amplitude[bin] > amplitude[row]) row = bin;
    for (int bin = 5; bin < 8; ++bin)
        if (amplitude[bin] > amplitude[column]) column = bin;
    result.row = row;
    result.column = column - 4;
    // A tone at the edge of the frequency window loses up to about 12 dB in
    // the nominal bin; weaker than that, nothing here can be a key.
    const float gate = 0.25f * s.m_fMinToneAmplitude;
    if (amplitude[row] < gate || amplitude[column] < gate) return result;
    if (amplitude[row] < s.m_fSilenceAmplitude && amplitude[column] < s.m_fSilenceAmplitude) return result;

    const sZoom low = Zoom(row, re, im);
    const sZoom high = Zoom(column, re, im);
    result.lowAmplitude = low.amplitude;
    result.highAmplitude = high.amplitude;
    result.lowDeviation = low.deviation;
    result.highDeviation = high.deviation;

    if (low.amplitude < s.m_fMinToneAmplitude || high.amplitude < s.m_fMinToneAmplitude) return result;
    if (low.amplitude * low.amplitude + high.amplitude * high.amplitude < s.m_fMinPairPower) return result;
    const float twist = high.amplitude / low.amplitude;
    if (twist < s.m_fMinHighOverLow || twist > s.m_fMaxHighOverLow) return result;
    if (std::fabs(low.deviation) > s.m_fKeepDeviation || std::fabs(high.deviation) > s.m_fKeepDeviation) return result;
    for (int bin = 0; bin < 4; ++bin)
        if (bin != row && amplitude[bin] > kDominance * low.amplitude) return result;
    for (int bin = 4; bin < 8; ++bin)
        if (bin != column && amplitude[bin] > kDominance * high.amplitude) return result;
    if (ZoomAt(kHarmonicBin + row, low.step, re, im) > kHarmonic * low.amplitude) return result;
    if (ZoomAt(kHarmonicBin + column, high.step, re, im) > kHarmonic * high.amplitude) return result;
    if (low.amplitude < kPurity * IncoherentSum(row, re, im)) return result;
    if (high.amplitude < kPurity * IncoherentSum(column, re, im)) return result;

    result.symbol = g_nKeyMap[row][column - 4];
    result.startable = std::fabs(low.deviation) <= s.m_fStartDeviation && std::fabs(high.deviation) <= s.m_fStartDeviation;
    return result;
}

}  // namespace dtmf
