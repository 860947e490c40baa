// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The receivers the recordings are scored with, behind one call each: mono
// 16-bit samples at the file's rate in, the symbols found out.
#ifndef DTMF_BENCH_RECORDINGS_RECEIVERS_H
#define DTMF_BENCH_RECORDINGS_RECEIVERS_H

#include <cstdint>
#include <string>
#include <vector>

#include "dtmf.h"

namespace dtmf {
namespace recordings {

struct Mono {
    int rate = 0;
    std::vector<int16_t> samples;
};

struct Found {
    bool ran = false;          // false: the receiver is missing or refused the input
    std::string note;          // why it did not run
    std::string symbols;       // "0123456789ABCD*#" characters in order
    std::vector<double> at_s;  // input time when each symbol was delivered; empty if unknown
    double cpu_s = 0.0;        // decoding only (0 for the programs run as subprocesses)
};

// Sets one decoder field of the record from "m_fMaxTwist=-6"; false for an
// unknown field or a malformed value.
bool ApplySetting(::cDTMFparameters& p, const std::string& assignment);

// This library's telephone receiver on mono words at the input's rate, in
// 10 ms chunks.
Found DecodeTelephone(const ::cDTMFparameters& record, const Mono& in);

// SpanDSP's dtmf_rx with its defaults after resampling to 8000 Hz.
bool HaveSpanDsp();
Found DecodeSpanDsp(const Mono& in);

// The programs, run on a file written to the folder: multimon-ng on raw
// 22050 Hz words, dtmf2num on a WAV at the input's rate.
bool HaveProgram(const char* name);
Found DecodeMultimon(const Mono& in, const std::string& temp_dir);
Found DecodeDtmf2num(const Mono& in, const std::string& temp_dir);

}  // namespace recordings
}  // namespace dtmf

#endif
