// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "decoder/telephone/tone_window.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>

#include "common/allocation.h"
#include "dsp/zoom_kernels.h"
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
// A dial tone weaker than this share of the weakest key tone leaks too
// little to be worth taking out.
constexpr double kDialToneAmplitude = 0.5;
// At most this share of the dial bins' power may be left unexplained by
// the two steady tones.
constexpr double kDialResidual = 0.3;
constexpr double kDialToKeys = 0.316;  // -10 dB
constexpr double kDialRoughMargin = 0.5;
constexpr double kDialBalance = 3.16;  // 10 dB

float NominalHz(int bin) { return bin < 4 ? g_fLowGroupFreq[bin] : g_fHighGroupFreq[bin - 4]; }

constexpr int kStepLanes = cToneWindow::kStepLanes;
static_assert(kStepLanes == kZoomStepLanes && kKeyBins == kZoomKeyBins && cToneWindow::kBlocks % 2 == 0,
              "the zoom kernels' layout: two vectors of steps, one of key bins, two equal halves");
std::size_t RampIndex(int bin, int m) { return ZoomRampIndex(bin, m, cToneWindow::kBlocks); }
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
    // Time between the weighted centres of the window's two halves.
    double centre[2] = {0.0, 0.0}, weight[2] = {0.0, 0.0};
    for (int m = 0; m < kBlocks; ++m) {
        const int half = m < kBlocks / 2 ? 0 : 1;
        centre[half] += static_cast<double>(m_Taper[m]) * m;
        weight[half] += m_Taper[m];
    }
    m_fHalfSeparation = (centre[1] / weight[1] - centre[0] / weight[0]) * settings.m_fBlockSeconds;

    const std::size_t size = static_cast<std::size_t>(kKeyBins) * kStepLanes * kBlocks;
    m_RampRe = AllocateArray<float>(size);
    m_RampIm = AllocateArray<float>(size);
    if (!m_RampRe || !m_RampIm) {
        Free();
        return 0;
    }
    const double block = settings.m_fBlockSeconds;
    // G(d) = sum_{n<N} e^{jdn}. A bin at wi of a block of e^{jwn} from n0,
    // less the block's mean as the bank takes it out:
    // (2/N) e^{j(w - wi) n0} R(w, wi), R = G(w - wi) - G(w) G(-wi) / N.
    using Complex = std::complex<double>;
    const double n = static_cast<double>(settings.m_nBlockLength);
    const auto geometric = [n](double d) {
        Complex sum = 0.0;
        for (int k = 0; k < static_cast<int>(n); ++k) sum += std::polar(1.0, d * k);
        return sum;
    };
    const auto response = [&](double w, double wi) {
        return (2.0 / n) * (geometric(w - wi) - geometric(w) * geometric(-wi) / n);
    };
    const double toRadians = 2.0 * kPi / static_cast<double>(settings.m_nSampleRate);
    const auto binRadians = [&](int bin) {
        return bin < kKeyBins ? NominalHz(bin) * toRadians
                              : 2.0 * kPi * BandBinFrequency(bin - kBandBin, settings.m_nBlockLength);
    };
    // A sine of unit amplitude, Re e^{jwn + phi}, gives the band bins on
    // average over its phase the power sum_k (|R(w, wk)|^2 + |R(-w, wk)|^2) / 4.
    const auto shareOf = [&](double w) {
        double share = 0.0;
        for (int k = kBandBin; k < kBandBin + kBandBins; ++k)
            share += (std::norm(response(w, binRadians(k))) + std::norm(response(-w, binRadians(k)))) / 4.0;
        return static_cast<float>(share);
    };
    for (int bin = 0; bin < kKeyBins; ++bin) m_BandShare[bin] = shareOf(binRadians(bin));
    for (int d = 0; d < kDialBins; ++d) {
        const double w = kDialToneHz[d] * toRadians;
        for (int e = 0; e < kDialBins; ++e) {
            const double we = kDialToneHz[e] * toRadians;
            const Complex leak = response(w, we), image = response(-w, we);
            m_DialLeakRe[e][d] = leak.real();
            m_DialLeakIm[e][d] = leak.imag();
            m_DialImageRe[e][d] = image.real();
            m_DialImageIm[e][d] = image.imag();
        }
        for (int bin = 0; bin < kCleanBins; ++bin) {
            const Complex leak = response(w, binRadians(bin));
            const Complex image = response(-w, binRadians(bin));
            m_LeakRe[bin][d] = leak.real();
            m_LeakIm[bin][d] = leak.imag();
            m_ImageRe[bin][d] = image.real();
            m_ImageIm[bin][d] = image.imag();
        }
    }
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


namespace {
bool g_bAnalyseFully = false;
}  // namespace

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


bool cToneWindow::FitDialTone(const float* const* re, const float* const* im, int64_t firstBlock,
                              std::complex<double>* amplitude) const
{
    using Complex = std::complex<double>;
    const double n = static_cast<double>(m_pSettings->m_nBlockLength);
    const double rate = static_cast<double>(m_pSettings->m_nSampleRate);
    const double start = static_cast<double>(firstBlock) * n;  // exact below 2^53
    const auto turn = [](double cycles) { return std::polar(1.0, 2.0 * kPi * (cycles - std::floor(cycles))); };
    // Unknowns: the real and imaginary parts of both tones' amplitudes.
    // Observation of bin e in block m: sum_d A c_d + B conj(c_d), with
    // A = 1/2 e^{j(wd - we) n0} R(wd, we), B = 1/2 e^{-j(wd + we) n0} R(-wd, we).
    constexpr int kUnknowns = 2 * kDialBins;
    double normal[kUnknowns][kUnknowns] = {}, right[kUnknowns] = {};
    Complex leak[kDialBins][kDialBins], image[kDialBins][kDialBins], leakStep[kDialBins][kDialBins],
        imageStep[kDialBins][kDialBins];
    for (int e = 0; e < kDialBins; ++e)
        for (int d = 0; d < kDialBins; ++d) {
            const double wd = kDialToneHz[d] / rate, we = kDialToneHz[e] / rate;
            leak[e][d] = 0.5 * turn((wd - we) * start) * Complex(m_DialLeakRe[e][d], m_DialLeakIm[e][d]);
            image[e][d] = 0.5 * turn(-(wd + we) * start) * Complex(m_DialImageRe[e][d], m_DialImageIm[e][d]);
            leakStep[e][d] = turn((wd - we) * n);
            imageStep[e][d] = turn(-(wd + we) * n);
        }
    // The window's first block again, for the residual after the fit.
    Complex leakFirst[kDialBins][kDialBins], imageFirst[kDialBins][kDialBins];
    std::memcpy(leakFirst, leak, sizeof leak);
    std::memcpy(imageFirst, image, sizeof image);
    double observed = 0.0;
    for (int m = 0; m < kBlocks; ++m) {
        for (int e = 0; e < kDialBins; ++e) {
            const Complex o(re[m][kDialBin + e], im[m][kDialBin + e]);
            observed += std::norm(o);
            Complex column[kUnknowns];
            for (std::ptrdiff_t d = 0; d < kDialBins; ++d) {
                column[2 * d] = leak[e][d] + image[e][d];                      // times Re c_d
                column[2 * d + 1] = Complex(0.0, 1.0) * (leak[e][d] - image[e][d]);  // times Im c_d
            }
            for (int i = 0; i < kUnknowns; ++i) {
                for (int j = 0; j < kUnknowns; ++j)
                    normal[i][j] += column[i].real() * column[j].real() + column[i].imag() * column[j].imag();
                right[i] += column[i].real() * o.real() + column[i].imag() * o.imag();
            }
            for (int d = 0; d < kDialBins; ++d) {
                leak[e][d] *= leakStep[e][d];
                image[e][d] *= imageStep[e][d];
            }
        }
    }
    if (observed <= 0.0) return false;
    // Gaussian elimination with partial pivoting on the 4 x 4 system.
    double x[kUnknowns];
    for (int c = 0; c < kUnknowns; ++c) {
        int pivot = c;
        for (int r = c + 1; r < kUnknowns; ++r)
            if (std::fabs(normal[r][c]) > std::fabs(normal[pivot][c])) pivot = r;
        if (std::fabs(normal[pivot][c]) < 1e-30) return false;
        for (int j = 0; j < kUnknowns; ++j) std::swap(normal[c][j], normal[pivot][j]);
        std::swap(right[c], right[pivot]);
        for (int r = c + 1; r < kUnknowns; ++r) {
            const double f = normal[r][c] / normal[c][c];
            for (int j = c; j < kUnknowns; ++j) normal[r][j] -= f * normal[c][j];
            right[r] -= f * right[c];
        }
    }
    for (int c = kUnknowns - 1; c >= 0; --c) {
        double v = right[c];
        for (int j = c + 1; j < kUnknowns; ++j) v -= normal[c][j] * x[j];
        x[c] = v / normal[c][c];
    }
    for (std::ptrdiff_t d = 0; d < kDialBins; ++d) amplitude[d] = Complex(x[2 * d], x[2 * d + 1]);
    // What the two tones leave unexplained, block by block.
    double residual = 0.0;
    std::memcpy(leak, leakFirst, sizeof leak);
    std::memcpy(image, imageFirst, sizeof image);
    for (int m = 0; m < kBlocks; ++m)
        for (int e = 0; e < kDialBins; ++e) {
            Complex model = 0.0;
            for (int d = 0; d < kDialBins; ++d) {
                model += leak[e][d] * amplitude[d] + image[e][d] * std::conj(amplitude[d]);
                leak[e][d] *= leakStep[e][d];
                image[e][d] *= imageStep[e][d];
            }
            residual += std::norm(Complex(re[m][kDialBin + e], im[m][kDialBin + e]) - model);
        }
    return residual <= kDialResidual * observed;
}

bool cToneWindow::RemoveDialTone(const float* const* re, const float* const* im, int64_t newestBlock, float* outRe,
                                 float* outIm) const
{
    using Complex = std::complex<double>;
    const float* newestRe = re[kBlocks - 1];
    const float* newestIm = im[kBlocks - 1];
    // Nothing to take out unless the dial bins hold something in this block.
    const float bar = static_cast<float>(kDialToneAmplitude) * m_pSettings->m_fMinToneAmplitude;
    float seen = 0.0f;
    for (int d = 0; d < kDialBins; ++d)
        seen += newestRe[kDialBin + d] * newestRe[kDialBin + d] + newestIm[kDialBin + d] * newestIm[kDialBin + d];
    if (seen < bar * bar) return false;
    // Leakage matters only from a dial tone not far below the key tones;
    // the key tones' own faint leakage into these bins is no dial tone.
    float keys[kKeyBins];
    KeySums(re, im, keys);
    float loudest = 0.0f;
    for (float k : keys) loudest = std::max(loudest, k);
    const double floor = std::max(static_cast<double>(bar), kDialToKeys * static_cast<double>(loudest));
    // A dial tone is both its tones, steady: the two dial bins over the
    // window must fit two stationary tones at 350 and 440 Hz (each with
    // its leakage into the other's bin and its image), found by least
    // squares; key tones leaking into these bins, and speech, do not fit.
    // First a rough look: the tapered window over each dial bin (off by
    // its image, hence the margin) must show both tones near that level.
    for (int d = 0; d < kDialBins; ++d) {
        float sr = 0.0f, si = 0.0f;
        for (int m = 0; m < kBlocks; ++m) {
            sr += m_Taper[m] * re[m][kDialBin + d];
            si += m_Taper[m] * im[m][kDialBin + d];
        }
        if (std::sqrt(sr * sr + si * si) < kDialRoughMargin * floor) return false;
    }
    Complex amplitude[kDialBins];
    if (!FitDialTone(re, im, newestBlock - (kBlocks - 1), amplitude)) return false;
    for (int d = 0; d < kDialBins; ++d)
        if (std::abs(amplitude[d]) < floor) return false;
    const double ratio = std::abs(amplitude[0]) / std::abs(amplitude[1]);
    if (ratio < 1.0 / kDialBalance || ratio > kDialBalance) return false;
    const double n = static_cast<double>(m_pSettings->m_nBlockLength);
    const double rate = static_cast<double>(m_pSettings->m_nSampleRate);
    const double start = static_cast<double>(newestBlock) * n;  // exact below 2^53
    const auto turn = [](double cycles) { return std::polar(1.0, 2.0 * kPi * (cycles - std::floor(cycles))); };
    for (int bin = 0; bin < kCleanBins; ++bin) {
        Complex leak = 0.0;
        const double wi = bin < kKeyBins ? static_cast<double>(NominalHz(bin)) / rate
                                         : BandBinFrequency(bin - kBandBin, m_pSettings->m_nBlockLength);
        for (int d = 0; d < kDialBins; ++d) {
            const double wd = kDialToneHz[d] / rate;
            leak += turn((wd - wi) * start) * 0.5 * amplitude[d] * Complex(m_LeakRe[bin][d], m_LeakIm[bin][d]);
            leak += turn(-(wd + wi) * start) * 0.5 * std::conj(amplitude[d]) * Complex(m_ImageRe[bin][d], m_ImageIm[bin][d]);
        }
        outRe[bin] = static_cast<float>(newestRe[bin] - leak.real());
        outIm[bin] = static_cast<float>(newestIm[bin] - leak.imag());
    }
    return true;
}

sWindowResult cToneWindow::Analyse(const float* const* re, const float* const* im, const float* power) const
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
    const float gate = 0.25f * s.m_fMinToneAmplitude;
    if (amplitude[row] < gate || amplitude[column] < gate) return result;
    if (amplitude[row] < s.m_fSilenceAmplitude && amplitude[column] < s.m_fSilenceAmplitude) return result;

    // Every check failing leaves no key, and a window without a key is read
    // for nothing else: so the high tone is zoomed only once the low one
    // passed its own checks, and the halves are compared last.
    const bool full = g_bAnalyseFully;
    const sZoom low = Zoom(row, re, im);
    result.lowAmplitude = low.amplitude;
    result.lowDeviation = low.deviation;
    // One tone's own checks: its level, its frequency and its lead over
    // the other tones of its group.
    const auto passes = [&](const sZoom& zoom, int peak) {
        if (zoom.amplitude < s.m_fMinToneAmplitude || std::fabs(zoom.deviation) > s.m_fKeepDeviation) return false;
        const int first = peak < 4 ? 0 : 4;
        for (int bin = first; bin < first + 4; ++bin)
            if (bin != peak && amplitude[bin] > kDominance * zoom.amplitude) return false;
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
    if (pairInBand < kPairShare * bandPower) return result;
    if (!full) {
        coherence[0] = Coherence(row, low);
        coherence[1] = Coherence(column, high);
    }
    if (coherence[0] < kPurity || coherence[1] < kPurity) return result;

    result.symbol = g_nKeyMap[row][column - 4];
    result.startable = std::fabs(low.deviation) <= s.m_fStartDeviation && std::fabs(high.deviation) <= s.m_fStartDeviation;
    return result;
}

namespace window_testing {
void AnalyseFully(bool full) { g_bAnalyseFully = full; }
}  // namespace window_testing

}  // namespace dtmf
