// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// presets.h - named decoder settings of the dtmf tool.
//
// Each preset fills a whole parameter record: it starts from the library's
// defaults and changes only decoder fields, so the sample rate, the word
// widths and the coder settings stay as the defaults have them (the tool
// sets the rate and the input width from the file it reads).
#ifndef DTMF_TOOL_PRESETS_H
#define DTMF_TOOL_PRESETS_H

#include <cstddef>
#include <string>

#include "dtmf.h"

namespace dtmf {
namespace tool {

// The record's defaults: tones of 30-50 ms with pauses of 20-50 ms, the
// timing the coder sends with its own defaults.
inline void DefaultPreset(::cDTMFparameters* p)
{
    DTMF_DefaultParameters(p);
}

// Key presses of a person on a telephone: tones from 40 ms to several
// seconds, pauses from 40 ms on. The shortest tone is 36 ms, below 40, so
// that 40 ms tones, which the detector can measure slightly shorter, are
// still taken (measured with the quality report). Recordings carry
// background noise, so the silence level sits above a typical noise floor
// (below it the detector rests instead of taking noise for a tone); real
// keypads are off frequency by up to about 1.5 %, so the frequency window is
// wider and fewer blocks need to match well.
inline void KeypadPreset(::cDTMFparameters* p)
{
    DTMF_DefaultParameters(p);
    p->m_nMinToneDuration = 36;
    p->m_nMaxToneDuration = 5000;
    p->m_nMinPauseDuration = 40;
    p->m_nMaxPauseDuration = 5000;
    p->m_fMinBurstLevel = -35.0f;
    p->m_fMinToneLevel = -45.0f;
    p->m_fMaxTwist = -11.0f;
    p->m_fSilenceLevel = -38.0f;
    p->m_fMaxFreqDeviation = 50.0f;
    p->m_fGoodFreqDeviation = 35.0f;
    p->m_fValidBlockRatio = 0.5f;
    p->m_fMajorityRatio = 0.25f;
}

// The telephone receiver's own record (DTMF_OPTION_TELEPHONE); the tool
// sets the rate from the file.
inline void TelephonePreset(::cDTMFparameters* p)
{
    DTMF_TelephoneParameters(p);
}

struct Preset {
    const char* name;
    const char* description;
    void (*fill)(::cDTMFparameters*);
    bool telephone;  // the record of the telephone receiver, not a --preset
};

inline const Preset* Presets(std::size_t* count)
{
    static const Preset presets[] = {
        {"telephone", "the telephone receiver (--receiver telephone, the default); its frequency deviations are "
                      "percent, the others' Hz", TelephonePreset, true},
        {"default", "standard receiver, the library's defaults (30-50 ms tones: the coder's own 40 ms, "
                    "generate --tone 40 --pause 40)",
         DefaultPreset, false},
        {"keypad", "standard receiver, human key presses (40 ms to seconds, pauses from 40 ms)", KeypadPreset,
         false},
    };
    *count = sizeof(presets) / sizeof(presets[0]);
    return presets;
}

// The preset of that name, or null.
inline const Preset* FindPreset(const std::string& name)
{
    std::size_t count = 0;
    const Preset* presets = Presets(&count);
    for (std::size_t i = 0; i < count; ++i) {
        if (name == presets[i].name) return &presets[i];
    }
    return nullptr;
}

}  // namespace tool
}  // namespace dtmf

#endif  // DTMF_TOOL_PRESETS_H
