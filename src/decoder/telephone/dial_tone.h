// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The telephone receiver's dial-tone canceller. A dial tone (350 + 440 Hz)
// leaks into the key and band bins of every block; under one, its two
// tones' complex amplitudes are fitted by least squares over the latest
// window from the two dial bins (each tone with its leakage into the other's
// bin and its image), and their leakage is taken out of the newest block's
// key and band bins before anything reads them. Speech and the key tones'
// own leakage into the dial bins do not fit two steady tones, and leave the
// block alone.
#ifndef DTMF_DECODER_TELEPHONE_DIAL_TONE_H
#define DTMF_DECODER_TELEPHONE_DIAL_TONE_H

#include <complex>
#include <cstdint>

#include "decoder/telephone/telephone_settings.h"
#include "decoder/telephone/tone_window.h"

namespace dtmf {

class cDialToneCanceller {
public:
    // The window gives the taper and the key sums; both must outlive this.
    void Init(const cTelephoneSettings& settings, const cToneWindow& window);

    // re and im point at the window's blocks in order, oldest first, the
    // newest being block newestBlock of the stream: its key and band bins
    // with the dial tone's leakage taken out into outRe/outIm (kCleanBins
    // each); false (nothing written) when no dial tone strong enough to
    // matter is there. Called block by block while it returns true: a found
    // dial tone is followed, fitted afresh every tuning::kDialCheckBlocks
    // blocks and in between only looked at (MayFit) and taken out at the
    // amplitudes last fitted. everyCheck: the least-squares fit runs
    // wherever it would, without the cheaper look before it (for tests: it
    // must change no result).
    bool Remove(const float* const* re, const float* const* im, int64_t newestBlock, float* outRe, float* outIm,
                bool everyCheck = false);

private:
    // The fit without the tones' images (a few per cent of their leakage),
    // in the window's own reference: a 2 x 2 system with no sines but one,
    // whose residual, levels and balance must come near the fit's limits
    // for the fit to be worth running. firstBlock as for Fit; floor: the
    // level both tones must reach.
    bool MayFit(const float* const* re, const float* const* im, int64_t firstBlock, double floor) const;

    // Both dial tones' complex amplitudes that explain the dial bins over
    // the window starting at firstBlock; false when they explain too little.
    bool Fit(const float* const* re, const float* const* im, int64_t firstBlock, std::complex<double>* amplitude) const;

    const cTelephoneSettings* m_pSettings = nullptr;
    const cToneWindow* m_pWindow = nullptr;
    // A dial tone Re(c e^{jwn}) gives key bin i, in the block starting at n0,
    // c/2 e^{j(w - wi) n0} K + c*/2 e^{-j(w + wi) n0} K', and its own bin
    // c/2 Kdd on average: K, K' per key or band bin and dial tone.
    double m_LeakRe[kCleanBins][kDialBins] = {}, m_LeakIm[kCleanBins][kDialBins] = {};
    double m_ImageRe[kCleanBins][kDialBins] = {}, m_ImageIm[kCleanBins][kDialBins] = {};
    // The same for the dial bins themselves: dial tone d into dial bin e.
    double m_DialLeakRe[kDialBins][kDialBins] = {}, m_DialLeakIm[kDialBins][kDialBins] = {};
    double m_DialImageRe[kDialBins][kDialBins] = {}, m_DialImageIm[kDialBins][kDialBins] = {};
    // MayFit's tables: the 440 Hz tone's turn against the 350 Hz one at each
    // block of the window, e^{j (w1 - w0) N m}; conj(K/2) per dial bin and
    // tone; the inverse of the system's Gram matrix, which does not depend
    // on where the window starts.
    std::complex<double> m_Turn[tuning::kWindowBlocks];
    std::complex<double> m_LeakStep[kDialBins][kDialBins], m_ImageStep[kDialBins][kDialBins];
    std::complex<double> m_HalfLeakConj[kDialBins][kDialBins];
    std::complex<double> m_GramInverse[kDialBins][kDialBins];
    // The dial tone followed: its amplitudes as last fitted, at that block.
    bool m_bFollowing = false;
    int64_t m_nFittedBlock = 0;
    std::complex<double> m_Amplitude[kDialBins];
};

}  // namespace dtmf

#endif
