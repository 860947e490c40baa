// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "decoder/telephone/dial_tone.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "decoder/telephone/tuning.h"

namespace dtmf {

namespace {
constexpr double kPi = 3.141592653589793;
constexpr int32_t kWindowBlocks = tuning::kWindowBlocks;
}  // namespace

void cDialToneCanceller::Init(const cTelephoneSettings& settings, const cToneWindow& window)
{
    m_pSettings = &settings;
    m_pWindow = &window;
    m_bFollowing = false;
    using Complex = std::complex<double>;
    const int32_t n = settings.m_nBlockLength;
    const double toRadians = 2.0 * kPi / static_cast<double>(settings.m_nSampleRate);
    for (int d = 0; d < kDialBins; ++d) {
        const double w = kDialToneHz[d] * toRadians;
        for (int e = 0; e < kDialBins; ++e) {
            const double we = kDialToneHz[e] * toRadians;
            const Complex leak = cToneWindow::BlockResponse(w, we, n), image = cToneWindow::BlockResponse(-w, we, n);
            m_DialLeakRe[e][d] = leak.real();
            m_DialLeakIm[e][d] = leak.imag();
            m_DialImageRe[e][d] = image.real();
            m_DialImageIm[e][d] = image.imag();
        }
        for (int bin = 0; bin < kCleanBins; ++bin) {
            const double wi = cToneWindow::BinRadians(bin, settings);
            const Complex leak = cToneWindow::BlockResponse(w, wi, n);
            const Complex image = cToneWindow::BlockResponse(-w, wi, n);
            m_LeakRe[bin][d] = leak.real();
            m_LeakIm[bin][d] = leak.imag();
            m_ImageRe[bin][d] = image.real();
            m_ImageIm[bin][d] = image.imag();
        }
    }
    // Fit's block steps, e^{j (wd - we) N} and e^{-j (wd + we) N}.
    const double rate = static_cast<double>(settings.m_nSampleRate);
    const auto turn = [](double cycles) { return std::polar(1.0, 2.0 * kPi * (cycles - std::floor(cycles))); };
    for (int e = 0; e < kDialBins; ++e)
        for (int d = 0; d < kDialBins; ++d) {
            const double wd = kDialToneHz[d] / rate, we = kDialToneHz[e] / rate;
            m_LeakStep[e][d] = turn((wd - we) * static_cast<double>(n));
            m_ImageStep[e][d] = turn(-(wd + we) * static_cast<double>(n));
        }
    // MayFit's model: dial bin e of window block m sees tone d's amplitude,
    // referred to the window's start, times a(e, d, m) = K/2 e^{j (wd - we) N m}.
    const double blockTurn = 2.0 * kPi * (kDialToneHz[1] - kDialToneHz[0]) / static_cast<double>(settings.m_nSampleRate) * n;
    for (int m = 0; m < kWindowBlocks; ++m) m_Turn[m] = std::polar(1.0, blockTurn * m);
    for (int e = 0; e < kDialBins; ++e)
        for (int d = 0; d < kDialBins; ++d) m_HalfLeakConj[e][d] = std::conj(0.5 * Complex(m_DialLeakRe[e][d], m_DialLeakIm[e][d]));
    const auto model = [&](int e, int d, int m) {
        const Complex turn = d == e ? Complex(1.0) : (d == 1 ? m_Turn[m] : std::conj(m_Turn[m]));
        return std::conj(m_HalfLeakConj[e][d]) * turn;
    };
    Complex gram[kDialBins][kDialBins] = {};
    for (int d = 0; d < kDialBins; ++d)
        for (int c = 0; c < kDialBins; ++c)
            for (int e = 0; e < kDialBins; ++e)
                for (int m = 0; m < kWindowBlocks; ++m) gram[d][c] += std::conj(model(e, d, m)) * model(e, c, m);
    const Complex det = gram[0][0] * gram[1][1] - gram[0][1] * gram[1][0];
    m_GramInverse[0][0] = gram[1][1] / det;
    m_GramInverse[1][1] = gram[0][0] / det;
    m_GramInverse[0][1] = -gram[0][1] / det;
    m_GramInverse[1][0] = -gram[1][0] / det;
}

bool cDialToneCanceller::MayFit(const float* const* re, const float* const* im, int64_t firstBlock, double floor) const
{
    using Complex = std::complex<double>;
    Complex own[kDialBins] = {}, other[kDialBins] = {};
    double observed = 0.0;
    for (int m = 0; m < kWindowBlocks; ++m) {
        const Complex o0(re[m][kDialBin], im[m][kDialBin]), o1(re[m][kDialBin + 1], im[m][kDialBin + 1]);
        observed += std::norm(o0) + std::norm(o1);
        own[0] += o0;
        own[1] += o1;
        other[0] += std::conj(m_Turn[m]) * o0;
        other[1] += m_Turn[m] * o1;
    }
    if (observed <= 0.0) return false;
    // Each tone's correlation with the model, bin 440 Hz turned into the
    // 350 Hz one's reference by where the window starts.
    const double cycles = (kDialToneHz[1] - kDialToneHz[0]) / static_cast<double>(m_pSettings->m_nSampleRate) *
                          (static_cast<double>(firstBlock) * static_cast<double>(m_pSettings->m_nBlockLength));
    const Complex between = std::polar(1.0, 2.0 * kPi * (cycles - std::floor(cycles)));
    const Complex correlation[kDialBins] = {m_HalfLeakConj[0][0] * own[0] + between * m_HalfLeakConj[1][0] * other[1],
                                            m_HalfLeakConj[0][1] * other[0] + between * m_HalfLeakConj[1][1] * own[1]};
    Complex amplitude[kDialBins];
    for (int d = 0; d < kDialBins; ++d)
        amplitude[d] = m_GramInverse[d][0] * correlation[0] + m_GramInverse[d][1] * correlation[1];
    const double explained = (std::conj(correlation[0]) * amplitude[0] + std::conj(correlation[1]) * amplitude[1]).real();
    if (explained < (1.0 - tuning::kDialMaxResidualFraction - tuning::kDialLookResidualMarginFraction) * observed)
        return false;
    const double least = tuning::kDialLookAmplitudeMarginRatio * floor;
    const double a0 = std::abs(amplitude[0]), a1 = std::abs(amplitude[1]);
    if (a0 < least || a1 < least) return false;
    const double most = tuning::kDialMaxBalanceAmplitudeRatio * tuning::kDialLookBalanceMarginRatio;
    return a0 <= most * a1 && a1 <= most * a0;
}

bool cDialToneCanceller::Fit(const float* const* re, const float* const* im, int64_t firstBlock,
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
    // The steps are fixed, and every turn is a product of the two tones'
    // own, e^{j wd n0}: two sines, not sixteen.
    Complex own[kDialBins];
    for (int d = 0; d < kDialBins; ++d) own[d] = turn(kDialToneHz[d] / rate * start);
    for (int e = 0; e < kDialBins; ++e)
        for (int d = 0; d < kDialBins; ++d) {
            const Complex leakTurn = d == e ? Complex(1.0, 0.0) : own[d] * std::conj(own[e]);
            const Complex imageTurn = std::conj(own[d] * own[e]);
            leak[e][d] = 0.5 * leakTurn * Complex(m_DialLeakRe[e][d], m_DialLeakIm[e][d]);
            image[e][d] = 0.5 * imageTurn * Complex(m_DialImageRe[e][d], m_DialImageIm[e][d]);
            leakStep[e][d] = m_LeakStep[e][d];
            imageStep[e][d] = m_ImageStep[e][d];
        }
    // The window's first block again, for the residual after the fit.
    Complex leakFirst[kDialBins][kDialBins], imageFirst[kDialBins][kDialBins];
    std::memcpy(leakFirst, leak, sizeof leak);
    std::memcpy(imageFirst, image, sizeof image);
    double observed = 0.0;
    for (int m = 0; m < kWindowBlocks; ++m) {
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
    for (int m = 0; m < kWindowBlocks; ++m)
        for (int e = 0; e < kDialBins; ++e) {
            Complex model = 0.0;
            for (int d = 0; d < kDialBins; ++d) {
                model += leak[e][d] * amplitude[d] + image[e][d] * std::conj(amplitude[d]);
                leak[e][d] *= leakStep[e][d];
                image[e][d] *= imageStep[e][d];
            }
            residual += std::norm(Complex(re[m][kDialBin + e], im[m][kDialBin + e]) - model);
        }
    return residual <= tuning::kDialMaxResidualFraction * observed;
}

bool cDialToneCanceller::Remove(const float* const* re, const float* const* im, int64_t newestBlock, float* outRe,
                                float* outIm, bool everyCheck)
{
    const bool following = m_bFollowing;
    m_bFollowing = false;
    using Complex = std::complex<double>;
    const float* newestRe = re[kWindowBlocks - 1];
    const float* newestIm = im[kWindowBlocks - 1];
    // Nothing to take out unless the dial bins hold something in this block.
    const float bar = static_cast<float>(tuning::kDialMinAmplitudeRatio) * m_pSettings->m_fMinToneAmplitude;
    float seen = 0.0f;
    for (int d = 0; d < kDialBins; ++d)
        seen += newestRe[kDialBin + d] * newestRe[kDialBin + d] + newestIm[kDialBin + d] * newestIm[kDialBin + d];
    if (seen < bar * bar) return false;
    // Leakage matters only from a dial tone not far below the key tones;
    // the key tones' own faint leakage into these bins is no dial tone.
    float keys[kKeyBins];
    m_pWindow->KeySums(re, im, keys);
    float loudest = 0.0f;
    for (float k : keys) loudest = std::max(loudest, k);
    const double floor = std::max(static_cast<double>(bar), tuning::kDialMinToKeysAmplitudeRatio * static_cast<double>(loudest));
    // A dial tone is both its tones, steady: the two dial bins over the
    // window must fit two stationary tones at 350 and 440 Hz (each with
    // its leakage into the other's bin and its image), found by least
    // squares; key tones leaking into these bins, and speech, do not fit.
    // First a rough look: the tapered window over each dial bin (off by
    // its image, hence the margin) must show both tones near that level.
    const float* taper = m_pWindow->Taper();
    for (int d = 0; d < kDialBins; ++d) {
        float sr = 0.0f, si = 0.0f;
        for (int m = 0; m < kWindowBlocks; ++m) {
            sr += taper[m] * re[m][kDialBin + d];
            si += taper[m] * im[m][kDialBin + d];
        }
        if (std::sqrt(sr * sr + si * si) < tuning::kDialRoughAmplitudeRatio * floor) return false;
    }
    // Speech in these bins seldom fits two steady tones; the cheap look
    // without the images leaves the full fit for windows that come close.
    // A dial tone being followed is fitted afresh every few blocks: it is
    // steady, and between fits the look shows that it goes on.
    const int64_t firstBlock = newestBlock - (kWindowBlocks - 1);
    const bool refit = !following || newestBlock - m_nFittedBlock >= tuning::kDialCheckBlocks;
    if ((!refit || !everyCheck) && !MayFit(re, im, firstBlock, floor)) return false;
    Complex amplitude[kDialBins];
    if (refit) {
        if (!Fit(re, im, firstBlock, amplitude)) return false;
    } else {
        amplitude[0] = m_Amplitude[0];
        amplitude[1] = m_Amplitude[1];
    }
    for (int d = 0; d < kDialBins; ++d)
        if (std::abs(amplitude[d]) < floor) return false;
    const double ratio = std::abs(amplitude[0]) / std::abs(amplitude[1]);
    if (ratio < 1.0 / tuning::kDialMaxBalanceAmplitudeRatio || ratio > tuning::kDialMaxBalanceAmplitudeRatio) return false;
    m_bFollowing = true;
    if (refit) {
        m_nFittedBlock = newestBlock;
        m_Amplitude[0] = amplitude[0];
        m_Amplitude[1] = amplitude[1];
    }
    const double n = static_cast<double>(m_pSettings->m_nBlockLength);
    const double rate = static_cast<double>(m_pSettings->m_nSampleRate);
    const double start = static_cast<double>(newestBlock) * n;  // exact below 2^53
    // Each turn a product of the tone's own, e^{j wd n0}, and the bin's,
    // e^{-j wi n0}: sixteen sines, not fifty-six, and in single precision,
    // whose rounding errs by some 130 dB below the tone.
    const auto turnFast = [](double cycles) {
        const std::complex<float> t = std::polar(1.0f, static_cast<float>(2.0 * kPi * (cycles - std::floor(cycles))));
        return Complex(t.real(), t.imag());
    };
    // Tone d leaks into bin i as e^{-j wi n0} (A_d K + B_d K'), with
    // A_d = c_d/2 e^{j wd n0} and B_d its conjugate.
    Complex toneLeak[kDialBins], toneImage[kDialBins];
    for (int d = 0; d < kDialBins; ++d) {
        toneLeak[d] = 0.5 * amplitude[d] * turnFast(kDialToneHz[d] / rate * start);
        toneImage[d] = std::conj(toneLeak[d]);
    }
    for (int bin = 0; bin < kCleanBins; ++bin) {
        const double wi = bin < kKeyBins ? static_cast<double>(cToneWindow::NominalHz(bin)) / rate
                                         : cToneWindow::BandBinFrequency(bin - kBandBin, m_pSettings->m_nBlockLength);
        Complex sum = 0.0;
        for (int d = 0; d < kDialBins; ++d)
            sum += toneLeak[d] * Complex(m_LeakRe[bin][d], m_LeakIm[bin][d]) +
                   toneImage[d] * Complex(m_ImageRe[bin][d], m_ImageIm[bin][d]);
        const Complex leak = turnFast(-wi * start) * sum;
        outRe[bin] = static_cast<float>(newestRe[bin] - leak.real());
        outIm[bin] = static_cast<float>(newestIm[bin] - leak.imag());
    }
    return true;
}

}  // namespace dtmf
