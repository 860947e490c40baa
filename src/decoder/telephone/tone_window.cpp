#include "decoder/telephone/tone_window.h"

#include <algorithm>
#include <cmath>

#include "common/allocation.h"
#include "params/dtmf_parameters.h"
#include <cstdio>
#include <cstdlib>
static bool g_dbg = std::getenv("TELDBG") != nullptr;
#define WHY(r) do { if (g_dbg) std::fprintf(stderr, "rej %s r%d c%d lo%.4f hi%.4f dl%.4f dh%.4f\n", r, row, column-4, result.lowAmplitude, result.highAmplitude, result.lowDeviation, result.highDeviation); return result; } while (0)

namespace dtmf {

namespace {
constexpr double kPi = 3.141592653589793;
constexpr int kSteps = 2 * cToneWindow::kZoomSteps + 1;
// Zoom step as a fraction of the nominal frequency: fine enough for the
// peak to be interpolated to a fraction of a percent.
constexpr double kStepFraction = 0.0125;
// Another tone of the group must be this much weaker (amplitude ratio).
constexpr float kDominance = 0.316f;  // 10 dB
// The key's two tones must carry this share of the power in the band:
// noise at 10 dB below the tones leaves them about 0.9, dial tone 10 dB
// above them about 0.8, voiced speech whose harmonics pass for a key much
// less.
constexpr float kPairShare = 0.65f;
// The band bins sit at multiples of the block rate from this one on.
constexpr int kFirstBandHarmonic = 1;
// Coherent over incoherent sum: 1 for a steady tone, lower for noise and
// for speech whose pitch moves within the window.
constexpr float kPurity = 0.85f;

float NominalHz(int bin) { return bin < 4 ? g_fLowGroupFreq[bin] : g_fHighGroupFreq[bin - 4]; }

std::size_t RampIndex(int bin, int step) { return (static_cast<std::size_t>(bin) * kSteps + step) * cToneWindow::kBlocks; }
}  // namespace

double cToneWindow::BandBinFrequency(int k, int32_t blockLength)
{
    return static_cast<double>(kFirstBandHarmonic + k) / static_cast<double>(blockLength);
}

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

    const std::size_t size = static_cast<std::size_t>(kKeyBins) * kSteps * kBlocks;
    m_RampRe = AllocateArray<float>(size);
    m_RampIm = AllocateArray<float>(size);
    if (!m_RampRe || !m_RampIm) {
        Free();
        return 0;
    }
    const double block = settings.m_fBlockSeconds;
    // A sine of unit amplitude at f gives the block bin at v the power
    // (|D(f - v)|^2 + |D(f + v)|^2) / N^2 on average over its phase, with
    // |D(d)| = |sin(pi d N) / sin(pi d)|.
    const double n = static_cast<double>(settings.m_nBlockLength);
    const auto kernel = [n](double d) {
        const double den = std::sin(kPi * d);
        return std::fabs(den) < 1e-12 ? n * n : std::pow(std::sin(kPi * d * n) / den, 2.0);
    };
    const auto shareOf = [&](double hz) {
        const double f = hz / static_cast<double>(settings.m_nSampleRate);
        double share = 0.0;
        for (int k = 0; k < kBandBins; ++k) {
            const double v = BandBinFrequency(k, settings.m_nBlockLength);
            share += (kernel(f - v) + kernel(f + v)) / (n * n);
        }
        return static_cast<float>(share);
    };
    for (int bin = 0; bin < kKeyBins; ++bin) m_BandShare[bin] = shareOf(NominalHz(bin));
    for (int d = 0; d < kDialBins; ++d) m_DialShare[d] = shareOf(kDialToneHz[d]);
    for (int bin = 0; bin < kGoertzelBins; ++bin) {
        if (bin >= kKeyBins) break;
        const double nominal = static_cast<double>(NominalHz(bin));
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

float cToneWindow::BandPower(const float* const* re, const float* const* im) const
{
    float sum = 0.0f;
    for (int m = 0; m < kBlocks; ++m) {
        float block = 0.0f;
        for (int b = kBandBin; b < kBandBin + kBandBins; ++b) block += re[m][b] * re[m][b] + im[m][b] * im[m][b];
        sum += m_Taper[m] * block;
    }
    return sum;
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

    if (low.amplitude < s.m_fMinToneAmplitude || high.amplitude < s.m_fMinToneAmplitude) WHY("level");
    if (low.amplitude * low.amplitude + high.amplitude * high.amplitude < s.m_fMinPairPower) WHY("pair");
    const float twist = high.amplitude / low.amplitude;
    if (twist < s.m_fMinHighOverLow || twist > s.m_fMaxHighOverLow) WHY("twist");
    if (std::fabs(low.deviation) > s.m_fKeepDeviation || std::fabs(high.deviation) > s.m_fKeepDeviation) WHY("dev");
    for (int bin = 0; bin < 4; ++bin)
        if (bin != row && amplitude[bin] > kDominance * low.amplitude) WHY("domlow");
    for (int bin = 4; bin < 8; ++bin)
        if (bin != column && amplitude[bin] > kDominance * high.amplitude) WHY("domhigh");
    const float pairInBand = low.amplitude * low.amplitude * m_BandShare[row] +
                             high.amplitude * high.amplitude * m_BandShare[column];
    // Dial tone is no part of what the key must dominate.
    float dialInBand = 0.0f;
    for (int d = 0; d < kDialBins; ++d) {
        float sr = 0.0f, si = 0.0f;
        for (int m = 0; m < kBlocks; ++m) {
            sr += m_Taper[m] * re[m][kDialBin + d];
            si += m_Taper[m] * im[m][kDialBin + d];
        }
        dialInBand += (sr * sr + si * si) * m_DialShare[d];
    }
    if (pairInBand < kPairShare * (BandPower(re, im) - dialInBand)) WHY("share");
    if (low.amplitude < kPurity * IncoherentSum(row, re, im)) WHY("purelow");
    if (high.amplitude < kPurity * IncoherentSum(column, re, im)) WHY("purehigh");

    if (g_dbg) {
        float dl = 0, dh = 0;
        for (int bin = 0; bin < 4; ++bin) if (bin != row) dl = std::max(dl, amplitude[bin] / low.amplitude);
        for (int bin = 4; bin < 8; ++bin) if (bin != column) dh = std::max(dh, amplitude[bin] / high.amplitude);
        std::fprintf(stderr, "ACC r%d c%d lo%.4f hi%.4f dev %.4f %.4f dom %.3f %.3f harm %.3f %.3f pure %.3f %.3f\n", row, column - 4,
                     low.amplitude, high.amplitude, low.deviation, high.deviation, dl, dh,
                     pairInBand / (BandPower(re, im) - dialInBand), 0.0f,
                     low.amplitude / IncoherentSum(row, re, im), high.amplitude / IncoherentSum(column, re, im));
    }
    result.symbol = g_nKeyMap[row][column - 4];
    result.startable = std::fabs(low.deviation) <= s.m_fStartDeviation && std::fabs(high.deviation) <= s.m_fStartDeviation;
    return result;
}

}  // namespace dtmf
