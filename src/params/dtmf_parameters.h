// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The configuration record shared by coder and decoder, with the symbol code
// set and the static frequency tables.
#ifndef DTMF_PARAMS_DTMF_PARAMETERS_H
#define DTMF_PARAMS_DTMF_PARAMETERS_H

#include <cstdint>

#include "dtmf.h"
#include "params/host_constants.h"

namespace dtmf {

constexpr int32_t kSymbolSilent = 254;   // decoder mark: a silent block
constexpr int32_t kSymbolInvalid = 255;  // decoder mark: no valid symbol

// (low, high) tone of each code, code by code: entry 2c low, 2c + 1 high.
extern const float g_fSymbolFreq[kSymbolCount][2];
extern const float g_fLowGroupFreq[4];   // keypad rows
extern const float g_fHighGroupFreq[4];  // keypad columns
extern const int32_t g_nKeyMap[4][4];    // code at (row, column)

inline bool IsToneSymbol(int32_t code) { return code >= 0 && code < kSymbolCount; }

// The host's 332-byte record with its behaviour: defaults, validation and
// the derived frequency tables. Adds no data, so the layout is the host's.
class cDTMFparameters : public ::cDTMFparameters {
public:
    // Sets the settable fields to the defaults; derived fields stay zero.
    cDTMFparameters();

    // 1 when the settable fields are valid (derived fields then filled);
    // with reset set, the defaults are restored first.
    int16_t Validate(int16_t reset);

    // Copies the settable fields of source (null: keep the current ones) and
    // validates them.
    int CopyFrom(const ::cDTMFparameters* source);

private:
    void SetDefaults();
    void CopySettableFields(const ::cDTMFparameters& source);
};

static_assert(sizeof(cDTMFparameters) == sizeof(::cDTMFparameters), "no data may be added");

}  // namespace dtmf

#endif
