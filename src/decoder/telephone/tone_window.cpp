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
// Another tone of the group must be this much weaker (amplitude ratio).
constexpr float kDominance = 0.316f;  // 10 dB
// The key's two tones must carry this share of the power in the band:
// noise at 10 dB below the tones leaves them about 0.9, dial tone 10 dB
// above them about 0.8, voiced speech whose harmonics pass for a key much
// less.
constexpr float kPairShare = 0.65f;
// The band bins sit at multiples of the block rate from this one on.
constexpr int kFirstBandHarmonic = 1;
// Agreement of the window's two halves: 1 for a steady tone, lower for
// noise and for speech whose pitch moves within the window.
constexpr float kPurity = 0.9f;

float NominalHz(int bin) { return bin < 4 ? g_fLowGroupFreq[bin] : g_fHighGroupFreq[bin - 4]; }

// Ramps are laid out bin by bin, block by block, the steps side by side, so
// that one block's value is turned for all steps at once.
std::size_t RampIndex(int bin, int m) { return (static_cast<std::size_t>(bin) * cToneWindow::kBlocks + m) * kSteps; }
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
                m_RampRe[RampIndex(bin, m) + step] = static_cast<float>(m_Taper[m] * std::cos(phase));
                m_RampIm[RampIndex(bin, m) + step] = static_cast<float>(m_Taper[m] * std::sin(phase));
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

DTMF_VECTOR_CLONES void cToneWindow::ZoomAll(int bin, const float* const* re, const float* const* im, float* magnitude) const
{
    float sr[kSteps] = {}, si[kSteps] = {};
    for (int m = 0; m < kBlocks; ++m) {
        const float zr = re[m][bin], zi = im[m][bin];
        const float* rr = m_RampRe.get() + RampIndex(bin, m);
        const float* ri = m_RampIm.get() + RampIndex(bin, m);
        for (int step = 0; step < kSteps; ++step) {
            sr[step] += zr * rr[step] - zi * ri[step];
            si[step] += zr * ri[step] + zi * rr[step];
        }
    }
    for (int step = 0; step < kSteps; ++step) magnitude[step] = std::sqrt(sr[step] * sr[step] + si[step] * si[step]);
}

cToneWindow::sZoom cToneWindow::Zoom(int bin, const float* const* re, const float* const* im) const
{
    float magnitude[kSteps];
    ZoomAll(bin, re, im, magnitude);
    int best = 0;
    for (int step = 1; step < kSteps; ++step)
        if (magnitude[step] > magnitude[best]) best = step;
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

float cToneWindow::BlockBandPower(const float* re, const float* im)
{
    float block = 0.0f;
    for (int b = kBandBin; b < kBandBin + kBandBins; ++b) block += re[b] * re[b] + im[b] * im[b];
    return block;
}

float cToneWindow::HalfCoherence(int bin, float deviation, const float* const* re, const float* const* im) const
{
    // The window's two halves, each turned back by the measured frequency
    // offset: for a steady tone their sums point the same way. Each half
    // still rejects tones a few hundred Hz away, which single blocks do not.
    const double offset = static_cast<double>(NominalHz(bin)) * static_cast<double>(deviation);
    const double step = -2.0 * kPi * offset * m_pSettings->m_fBlockSeconds;
    float sum[2][2] = {{0.0f, 0.0f}, {0.0f, 0.0f}};
    // The turn from block to block by a rotation, one sine and cosine in all.
    const double first = step * (-(kBlocks - 1) / 2.0);
    double pr = std::cos(first), pi = std::sin(first);
    const double sr = std::cos(step), si = std::sin(step);
    for (int m = 0; m < kBlocks; ++m) {
        const float cr = static_cast<float>(pr) * m_Taper[m];
        const float ci = static_cast<float>(pi) * m_Taper[m];
        const double nr = pr * sr - pi * si;
        pi = pr * si + pi * sr;
        pr = nr;
        const int half = m < kBlocks / 2 ? 0 : 1;
        sum[half][0] += re[m][bin] * cr - im[m][bin] * ci;
        sum[half][1] += re[m][bin] * ci + im[m][bin] * cr;
    }
    const float a = std::hypot(sum[0][0], sum[0][1]);
    const float b = std::hypot(sum[1][0], sum[1][1]);
    const float both = std::hypot(sum[0][0] + sum[1][0], sum[0][1] + sum[1][1]);
    return a + b > 0.0f ? both / (a + b) : 0.0f;
}

sWindowResult cToneWindow::Analyse(const float* const* re, const float* const* im, const float* power) const
{
    const cTelephoneSettings& s = *m_pSettings;
    sWindowResult result;
    float amplitude[kKeyBins];
    float sr[kKeyBins] = {}, si[kKeyBins] = {};
    for (int m = 0; m < kBlocks; ++m) {
        for (int bin = 0; bin < kKeyBins; ++bin) {
            sr[bin] += m_Taper[m] * re[m][bin];
            si[bin] += m_Taper[m] * im[m][bin];
        }
    }
    for (int bin = 0; bin < kKeyBins; ++bin) amplitude[bin] = std::sqrt(sr[bin] * sr[bin] + si[bin] * si[bin]);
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
    float bandPower = 0.0f;
    for (int m = 0; m < kBlocks; ++m) bandPower += m_Taper[m] * power[m];
    if (pairInBand < kPairShare * (bandPower - dialInBand)) return result;
    if (HalfCoherence(row, low.deviation, re, im) < kPurity) return result;
    if (HalfCoherence(column, high.deviation, re, im) < kPurity) return result;

    result.symbol = g_nKeyMap[row][column - 4];
    result.startable = std::fabs(low.deviation) <= s.m_fStartDeviation && std::fabs(high.deviation) <= s.m_fStartDeviation;
    return result;
}

}  // namespace dtmf
