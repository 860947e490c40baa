// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The telephone receiver's settings, read from the host's record: what each
// field means with this receiver, its bounds, and the values derived from
// it at the input's rate.
#ifndef DTMF_DECODER_TELEPHONE_TELEPHONE_SETTINGS_H
#define DTMF_DECODER_TELEPHONE_TELEPHONE_SETTINGS_H

#include <cstdint>

#include "dtmf.h"

namespace dtmf {

class cTelephoneSettings {
public:
    // 1 when every field the receiver reads is within its bounds (the
    // derived values are then filled), else 0. NULL: the receiver's own
    // record.
    int FromRecord(const ::cDTMFparameters* record);

    static bool IsSupportedRate(int32_t rate);

    int32_t m_nSampleRate = 0;
    int32_t m_nBytesPerSample = 0;
    int32_t m_nBlockLength = 0;        // samples per analysis block
    double m_fBlockSeconds = 0.0;
    int64_t m_nMinToneSamples = 0;
    int64_t m_nMaxToneSamples = 0;
    double m_fMinGapSamples = 0.0;     // breaks at least this long separate tones
    float m_fMinToneAmplitude = 0.0f;  // peak amplitude, full scale 1
    float m_fMinPairPower = 0.0f;      // sum of both squared amplitudes
    float m_fSilenceAmplitude = 0.0f;
    float m_fMinHighOverLow = 0.0f;    // amplitude ratios high / low
    float m_fMaxHighOverLow = 0.0f;
    float m_fStartDeviation = 0.0f;    // fractions of the nominal frequency
    float m_fKeepDeviation = 0.0f;
    float m_fValidRatio = 0.0f;
    float m_fMajorityRatio = 0.0f;
    float m_fNoiseLevel = 0.0f;
};

}  // namespace dtmf

#endif
