// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "decoder/telephone/tone_window.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>

#include "common/allocation.h"
#include "decoder/telephone/tuning.h"
#include "dsp/zoom_kernels.h"
#include "params/dtmf_parameters.h"

namespace dtmf {

namespace {
constexpr double kPi = 3.141592653589793;
constexpr int kSteps = 2 * cToneWindow::kZoomSteps + 1;
constexpr double kStepFraction = tuning::kZoomStepFraction;

constexpr int kStepLanes = cToneWindow::kStepLanes;
static_assert(kStepLanes == kZoomStepLanes && cToneWindow::kZoomSteps == kZoomCentreStep && kKeyBins == kZoomKeyBins &&
                  cToneWindow::kBlocks % 2 == 0,
              "the zoom kernels' layout: two vectors of steps, one of key bins, two equal halves");
std::size_t RampIndex(int bin, int m) { return ZoomRampIndex(bin, m, cToneWindow::kBlocks); }
}  // namespace

double cToneWindow::BandBinFrequency(int k, int32_t blockLength)
{
    return static_cast<double>(tuning::kFirstBandHarmonic + k) / static_cast<double>(blockLength);
}

float cToneWindow::NominalHz(int bin) { return bin < 4 ? g_fLowGroupFreq[bin] : g_fHighGroupFreq[bin - 4]; }

std::complex<double> cToneWindow::BlockResponse(double w, double wi, int32_t blockLength)
{
    // G(d) = sum_{n<N} e^{jdn}. A bin at wi of a block of e^{jwn} from n0,
    // less the block's mean as the bank takes it out:
    // (2/N) e^{j(w - wi) n0} R(w, wi), R = G(w - wi) - G(w) G(-wi) / N.
    using Complex = std::complex<double>;
    const double n = static_cast<double>(blockLength);
    const auto geometric = [n](double d) {
        Complex sum = 0.0;
        for (int k = 0; k < static_cast<int>(n); ++k) sum += std::polar(1.0, d * k);
        return sum;
    };
    return (2.0 / n) * (geometric(w - wi) - geometric(w) * geometric(-wi) / n);
}

double cToneWindow::BinRadians(int bin, const cTelephoneSettings& settings)
{
    const double toRadians = 2.0 * kPi / static_cast<double>(settings.m_nSampleRate);
    return bin < kKeyBins ? NominalHz(bin) * toRadians
                          : 2.0 * kPi * BandBinFrequency(bin - kBandBin, settings.m_nBlockLength);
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
    // Time between the weighted centres of the window's two halves.
    double centre[2] = {0.0, 0.0}, weight[2] = {0.0, 0.0};
    for (int m = 0; m < kBlocks; ++m) {
        const int half = m < kBlocks / 2 ? 0 : 1;
        centre[half] += static_cast<double>(m_Taper[m]) * m;
        weight[half] += m_Taper[m];
    }
    m_fHalfSeparation = (centre[1] / weight[1] - centre[0] / weight[0]) * settings.m_fBlockSeconds;

    const std::size_t size = ZoomRampSize(kKeyBins, kBlocks);
    m_RampRe = AllocateArray<float>(size);
    m_RampIm = AllocateArray<float>(size);
    if (!m_RampRe || !m_RampIm) {
        Free();
        return 0;
    }
    const double block = settings.m_fBlockSeconds;
    // A sine of unit amplitude, Re e^{jwn + phi}, gives the band bins on
    // average over its phase the power sum_k (|R(w, wk)|^2 + |R(-w, wk)|^2) / 4.
    const int32_t n = settings.m_nBlockLength;
    const auto shareOf = [&](double w) {
        double share = 0.0;
        for (int k = kBandBin; k < kBandBin + kBandBins; ++k)
            share += (std::norm(BlockResponse(w, BinRadians(k, settings), n)) +
                      std::norm(BlockResponse(-w, BinRadians(k, settings), n))) / 4.0;
        return static_cast<float>(share);
    };
    for (int bin = 0; bin < kKeyBins; ++bin) m_BandShare[bin] = shareOf(BinRadians(bin, settings));
    for (int bin = 0; bin < kGoertzelBins; ++bin) {
        if (bin >= kKeyBins) break;
        const double nominal = static_cast<double>(NominalHz(bin));
        // The steps from the centre up; the kernels take those below as
        // their conjugates.
        for (int step = kZoomSteps; step < kSteps; ++step) {
            const double offset = nominal * kStepFraction * (step - kZoomSteps);
            for (int m = 0; m < kBlocks; ++m) {
                const double phase = -2.0 * kPi * offset * block * (m - (kBlocks - 1) / 2.0);
                m_RampRe[RampIndex(bin, m) + (step - kZoomSteps)] = static_cast<float>(m_Taper[m] * std::cos(phase));
                m_RampIm[RampIndex(bin, m) + (step - kZoomSteps)] = static_cast<float>(m_Taper[m] * std::sin(phase));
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



void cToneWindow::ZoomAll(int bin, const float* const* re, const float* const* im, sHalves& out) const
{
    ZoomHalves(m_RampRe.get(), m_RampIm.get(), kBlocks, bin, re, im, out.re, out.im);
}

void cToneWindow::KeySums(const float* const* re, const float* const* im, float* amplitude) const
{
    float power[kKeyBins];
    KeyPowers(m_Taper, kBlocks, re, im, power);
    for (int bin = 0; bin < kKeyBins; ++bin) amplitude[bin] = std::sqrt(power[bin]);
}

cToneWindow::sZoom cToneWindow::Zoom(int bin, const float* const* re, const float* const* im) const
{
    // Not value-initialised: ZoomAll writes all of the halves and every
    // other member is set below, and clearing the halves on every call
    // cost a fifth of the zoom.
    sZoom zoom;
    const sHalves& halves = zoom.halves;
    ZoomAll(bin, re, im, zoom.halves);
    float magnitude[kSteps];
    for (int step = 0; step < kSteps; ++step) {
        const float r = halves.re[0][step] + halves.re[1][step];
        const float i = halves.im[0][step] + halves.im[1][step];
        magnitude[step] = std::sqrt(r * r + i * i);
    }
    int best = 0;
    for (int step = 1; step < kSteps; ++step)
        if (magnitude[step] > magnitude[best]) best = step;
    zoom.amplitude = magnitude[best];
    zoom.step = best;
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
    zoom.shift = shift;
    return zoom;
}

float cToneWindow::Coherence(int bin, const sZoom& zoom) const
{
    // The halves at the best step, the second turned back by what is left
    // of the offset between the steps: for a steady tone they point the
    // same way. Each half still rejects tones a few hundred Hz away, which
    // single blocks do not.
    const sHalves& halves = zoom.halves;
    const int best = zoom.step;
    const double left = static_cast<double>(NominalHz(bin)) * kStepFraction * static_cast<double>(zoom.shift);
    const double turn = -2.0 * kPi * left * m_fHalfSeparation;
    const float cr = static_cast<float>(std::cos(turn)), ci = static_cast<float>(std::sin(turn));
    const float ar = halves.re[0][best], ai = halves.im[0][best];
    const float br = halves.re[1][best] * cr - halves.im[1][best] * ci;
    const float bi = halves.re[1][best] * ci + halves.im[1][best] * cr;
    const float a = std::sqrt(ar * ar + ai * ai), b = std::sqrt(br * br + bi * bi);
    const float both = std::sqrt((ar + br) * (ar + br) + (ai + bi) * (ai + bi));
    return a + b > 0.0f ? both / (a + b) : 0.0f;
}

float cToneWindow::BlockBandPower(const float* re, const float* im)
{
    float block = 0.0f;
    for (int b = kBandBin; b < kBandBin + kBandBins; ++b) block += re[b] * re[b] + im[b] * im[b];
    return block;
}


sWindowResult cToneWindow::Analyse(const float* const* re, const float* const* im, const float* power, bool everyCheck) const
{
    const cTelephoneSettings& s = *m_pSettings;
    sWindowResult result;
    float amplitude[kKeyBins];
    KeySums(re, im, amplitude);
    int row = 0, column = 4;
    for (int bin = 1; bin < 4; ++bin)
        if (amplitude[bin] > amplitude[row]) row = bin;
    for (int bin = 5; bin < 8; ++bin)
        if (amplitude[bin] > amplitude[column]) column = bin;
    result.row = row;
    result.column = column - 4;
    // A tone at the edge of the frequency window loses up to about 12 dB in
    // the nominal bin; weaker than that, nothing here can be a key.
    const float gate = tuning::kWindowGateAmplitudeRatio * s.m_fMinToneAmplitude;
    if (amplitude[row] < gate || amplitude[column] < gate) return result;
    if (amplitude[row] < s.m_fSilenceAmplitude && amplitude[column] < s.m_fSilenceAmplitude) return result;

    // Every check failing leaves no key, and a window without a key is read
    // for nothing else: so the high tone is zoomed only once the low one
    // passed its own checks, and the halves are compared last.
    const bool full = everyCheck;
    const sZoom low = Zoom(row, re, im);
    result.lowAmplitude = low.amplitude;
    result.lowDeviation = low.deviation;
    // One tone's own checks: its level, its frequency and its lead over
    // the other tones of its group.
    const auto passes = [&](const sZoom& zoom, int peak) {
        if (zoom.amplitude < s.m_fMinToneAmplitude || std::fabs(zoom.deviation) > s.m_fKeepDeviation) return false;
        const int first = peak < 4 ? 0 : 4;
        for (int bin = first; bin < first + 4; ++bin)
            if (bin != peak && amplitude[bin] > tuning::kNeighbourMaxAmplitudeRatio * zoom.amplitude) return false;
        return true;
    };
    const bool lowPasses = passes(low, row);
    if (!full && !lowPasses) return result;
    const sZoom high = Zoom(column, re, im);
    result.highAmplitude = high.amplitude;
    result.highDeviation = high.deviation;
    float coherence[2] = {0.0f, 0.0f};
    if (full) {
        coherence[0] = Coherence(row, low);
        coherence[1] = Coherence(column, high);
    }
    if (!lowPasses || !passes(high, column)) return result;
    if (low.amplitude * low.amplitude + high.amplitude * high.amplitude < s.m_fMinPairPower) return result;
    const float twist = high.amplitude / low.amplitude;
    if (twist < s.m_fMinHighOverLow || twist > s.m_fMaxHighOverLow) return result;
    const float pairInBand = low.amplitude * low.amplitude * m_BandShare[row] +
                             high.amplitude * high.amplitude * m_BandShare[column];
    float bandPower = 0.0f;
    for (int m = 0; m < kBlocks; ++m) bandPower += m_Taper[m] * power[m];
    result.share = bandPower > 0.0f ? pairInBand / bandPower : 0.0f;
    if (pairInBand < tuning::kWindowPairMinShare * bandPower) return result;
    if (!full) {
        coherence[0] = Coherence(row, low);
        coherence[1] = Coherence(column, high);
    }
    if (coherence[0] < tuning::kHalvesMinCoherence || coherence[1] < tuning::kHalvesMinCoherence) return result;

    result.symbol = g_nKeyMap[row][column - 4];
    result.startable = std::fabs(low.deviation) <= s.m_fStartDeviation && std::fabs(high.deviation) <= s.m_fStartDeviation;
    return result;
}

}  // namespace dtmf
