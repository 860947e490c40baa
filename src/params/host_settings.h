// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The record's decoder settings as the hosts in this tree offer them (the
// tool's options, the GStreamer element's properties): each one's name,
// what it is, its bounds and its field. Header-only, like
// host_constants.h. The durations' bounds are the library's, the same for
// both receivers; the standard receiver takes any level, deviation or noise
// level, so for those the hosts keep bounds of sense that hold every value
// the telephone receiver accepts. Which receiver refuses what is left to
// the library when the decoder is created.
#ifndef DTMF_PARAMS_HOST_SETTINGS_H
#define DTMF_PARAMS_HOST_SETTINGS_H

#include <cstdint>

#include "dtmf.h"
#include "params/host_constants.h"

namespace dtmf {

struct sHostSetting {
    const char* name;   // without the tool's "--"
    const char* help;   // lower case, as the tool prints it
    double min;
    double max;
    int16_t cDTMFparameters::*integer;  // set for millisecond fields
    float cDTMFparameters::*real;       // set for the others
};

constexpr double kHostLowestLevelDb = kTelephoneLowestSilenceDb;
constexpr double kHostWidestTwistDb = -40.0;
constexpr double kHostWidestDeviation = 500.0;  // Hz for the standard receiver
constexpr double kHostLowestNoiseDb = -200.0;
static_assert(kHostLowestLevelDb <= kTelephoneLowestLevelDb && kHostWidestTwistDb <= kTelephoneWidestTwistDb &&
                  kHostWidestDeviation >= kTelephoneWidestDeviationPercent,
              "the hosts' bounds hold the telephone receiver's");

// The longest tone may also be 0, no limit at all (the telephone receiver
// only): its lower bound here is that of every other value.
inline constexpr sHostSetting kHostSettings[] = {
    {"min-tone", "shortest tone, ms", kMinToneMs, kMaxDurationMs, &cDTMFparameters::m_nMinToneDuration, nullptr},
    {"max-tone", "longest tone, ms; 0 for no limit (the telephone receiver only)", kMinToneMs, kMaxDurationMs,
     &cDTMFparameters::m_nMaxToneDuration, nullptr},
    {"min-pause", "shortest pause, ms", kStandardMinPauseMs, kMaxDurationMs, &cDTMFparameters::m_nMinPauseDuration,
     nullptr},
    {"max-pause", "longest pause, ms", kStandardMinPauseMs, kMaxDurationMs, &cDTMFparameters::m_nMaxPauseDuration,
     nullptr},
    {"min-burst-level", "weakest burst peak, dB", kHostLowestLevelDb, 0, nullptr, &cDTMFparameters::m_fMinBurstLevel},
    {"min-tone-level", "weakest tone of a pair, dB", kHostLowestLevelDb, 0, nullptr,
     &cDTMFparameters::m_fMinToneLevel},
    {"max-twist", "weaker tone against the stronger, dB", kHostWidestTwistDb, 0, nullptr,
     &cDTMFparameters::m_fMaxTwist},
    {"silence-level", "level taken as silence, dB", kHostLowestLevelDb, 0, nullptr, &cDTMFparameters::m_fSilenceLevel},
    {"max-freq-deviation", "farthest a tone may be off its frequency, Hz (standard) or % (telephone)", 0,
     kHostWidestDeviation, nullptr, &cDTMFparameters::m_fMaxFreqDeviation},
    {"good-freq-deviation", "deviation of a well-matched block, Hz (standard) or % to start a tone (telephone)", 0,
     kHostWidestDeviation, nullptr, &cDTMFparameters::m_fGoodFreqDeviation},
    {"valid-block-ratio", "share of well-matched blocks a tone needs", 0, kMaxRatio, nullptr,
     &cDTMFparameters::m_fValidBlockRatio},
    {"majority-ratio", "share of outvoted blocks a tone may hold", 0, kMaxRatio, nullptr,
     &cDTMFparameters::m_fMajorityRatio},
    {"noise-level", "dither noise level with dither, dB", kHostLowestNoiseDb, 0, nullptr,
     &cDTMFparameters::m_fNoiseLevel},
};
constexpr std::size_t kHostSettingCount = sizeof(kHostSettings) / sizeof(kHostSettings[0]);

// A setting's value in a record.
inline double HostSettingValue(const sHostSetting& s, const cDTMFparameters& p)
{
    return s.integer != nullptr ? static_cast<double>(p.*s.integer) : static_cast<double>(p.*s.real);
}

}  // namespace dtmf

#endif
