// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "configs.h"

#include <cstdlib>

#include "decoder_runs.h"

#include "presets.h"

namespace dtmf {
namespace quality {
namespace {

// Sets one decoder field of a record by name; false for an unknown name.
bool SetField(::cDTMFparameters* p, const std::string& name, double v)
{
    // The cast drops any fraction, so 30.9 is stored as 30; the value has to fit in 16 bits.
    const auto i16 = [v](int16_t* f) { *f = static_cast<int16_t>(v); };
    const auto f32 = [v](float* f) { *f = static_cast<float>(v); };
    // Names match exactly, case included. The sample rate and sample width are not in the chain,
    // so a request that names them is refused and a trial keeps its base's rate.
    if (name == "m_nMinToneDuration")
        i16(&p->m_nMinToneDuration);
    else if (name == "m_nMaxToneDuration")
        i16(&p->m_nMaxToneDuration);
    else if (name == "m_nMinPauseDuration")
        i16(&p->m_nMinPauseDuration);
    else if (name == "m_nMaxPauseDuration")
        i16(&p->m_nMaxPauseDuration);
    else if (name == "m_fMinBurstLevel")
        f32(&p->m_fMinBurstLevel);
    else if (name == "m_fMinToneLevel")
        f32(&p->m_fMinToneLevel);
    else if (name == "m_fMaxTwist")
        f32(&p->m_fMaxTwist);
    else if (name == "m_fSilenceLevel")
        f32(&p->m_fSilenceLevel);
    else if (name == "m_fMaxFreqDeviation")
        f32(&p->m_fMaxFreqDeviation);
    else if (name == "m_fGoodFreqDeviation")
        f32(&p->m_fGoodFreqDeviation);
    else if (name == "m_fValidBlockRatio")
        f32(&p->m_fValidBlockRatio);
    else if (name == "m_fMajorityRatio")
        f32(&p->m_fMajorityRatio);
    else if (name == "m_fReserved")
        f32(&p->m_fReserved);
    else
        return false;
    return true;
}

}  // namespace

bool AddTrial(std::vector<Config>* configs, const std::string& request)
{
    // Without a colon the whole request is the base key, and the trial is a plain copy of that
    // configuration.
    const std::size_t colon = request.find(':');
    const std::string base = request.substr(0, colon);
    const Config* from = nullptr;
    // The scan runs to the end, so the last match wins: once a trial has been added, the base
    // "try" means the newest one.
    for (const Config& c : *configs)
        if (c.key == base && c.library)
            from = &c;
    if (from == nullptr)
        return false;
    // Work on a copy: a refused request leaves the list untouched, and from points into the vector
    // that push_back may reallocate.
    Config trial = *from;
    trial.key = "try";
    trial.title = "try: " + request;
    std::string rest = colon == std::string::npos ? std::string() : request.substr(colon + 1);
    // Each turn cuts one item off the front: "m_nMinToneDuration=30,m_fMaxTwist=6" gives the first
    // field, then the second, then an empty rest. A trailing comma is accepted, an empty item
    // before another is refused, and a repeated field keeps its last value.
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string item = rest.substr(0, comma);
        rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
        const std::size_t eq = item.find('=');
        if (eq == std::string::npos || !SetField(&trial.params, item.substr(0, eq), std::atof(item.c_str() + eq + 1)))
            return false;
    }
    configs->push_back(trial);
    return true;
}

std::vector<Config> Configs()
{
    std::vector<Config> configs;
    Config defaults;
    defaults.key = "defaults";
    defaults.title = "record defaults";
    DTMF_DefaultParameters(&defaults.params);
    configs.push_back(defaults);
    std::size_t count = 0;
    const tool::Preset* presets = tool::Presets(&count);
    for (std::size_t i = 0; i < count; ++i) {
        // The telephone receiver's record is no --preset: its columns follow.
        if (presets[i].telephone) continue;
        Config c;
        c.key = std::string("preset_") + presets[i].name;
        c.title = std::string("`--preset ") + presets[i].name + "`";
        presets[i].fill(&c.params);
        // Set after fill, so these hold whatever the preset stored; the rate has to agree with
        // c.rate, which keeps its default of kLibraryRate.
        c.params.m_nSampleRate = kLibraryRate;
        c.params.m_nBytePerINSample = 2;
        configs.push_back(c);
    }
    for (const int rate : {8000, 44100}) {
        Config t;
        t.receiver = Receiver::kTelephone;
        t.rate = rate;
        t.stereo = rate != 8000;
        t.key = rate == 8000 ? "telephone_8k" : "telephone_44k";
        t.title = rate == 8000 ? "`--receiver telephone`, 8 kHz mono" : "`--receiver telephone`, 44.1 kHz stereo";
        DTMF_TelephoneParameters(&t.params);
        // Follows the call that fills the record, so that the record and t.rate agree.
        t.params.m_nSampleRate = rate;
        configs.push_back(t);
    }
    if (HaveSpanDsp()) {
        Config s;
        s.key = "spandsp";
        s.title = "SpanDSP";
        // Keeps AddTrial from taking this entry as a base; its params stay zeroed.
        s.library = false;
        s.receiver = Receiver::kSpanDsp;
        s.rate = kSpanDspRate;
        s.stereo = false;
        configs.push_back(s);
    }
    return configs;
}

}  // namespace quality
}  // namespace dtmf
