// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The decoders under test behind one call: a stream in, the symbols it
// yielded out, as characters of "0123456789ABCD*#".
#ifndef DTMF_BENCH_QUALITY_DECODER_RUNS_H
#define DTMF_BENCH_QUALITY_DECODER_RUNS_H

#include <string>

#include "dtmf.h"
#include "signal_synthesis.h"

namespace dtmf {
namespace quality {

// This library's decoder with a parameter record, fed both channels in
// 10 ms chunks as a host would.
std::string DecodeWithLibrary(const ::cDTMFparameters& params, const StereoPcm& pcm);

// This library's telephone receiver (DTMF_OPTION_TELEPHONE) with its record
// at the stream's rate: channel 0 alone as mono words, or both channels as
// pairs.
std::string DecodeWithTelephone(const ::cDTMFparameters& params, const StereoPcm& pcm, bool mono);

// True when the report was built with SpanDSP.
bool HaveSpanDsp();
// SpanDSP's receiver with its own defaults, fed channel 0 (mono, 8000 Hz).
std::string DecodeWithSpanDsp(const StereoPcm& pcm);

}  // namespace quality
}  // namespace dtmf

#endif
