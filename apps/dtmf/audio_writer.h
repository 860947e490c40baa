// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// audio_writer.h - writes mono samples to a file in the format its
// extension names, or as raw samples to standard output.
#ifndef DTMF_TOOL_AUDIO_WRITER_H
#define DTMF_TOOL_AUDIO_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

namespace dtmf {
namespace tool {

// How the samples are stored: linear PCM of 16 or 24 bits, or the
// telephone network's 8-bit µ-law or A-law codes.
enum class eOutputEncoding { kLinear, kUlaw, kAlaw };

struct OutputSamples {
    std::vector<int> samples;  // left-aligned 32-bit words, as libsndfile takes them
    int rate;
    int bits;                  // 16 or 24 for linear PCM
    eOutputEncoding encoding;
};

// Writes the samples to path; "-" is raw samples on standard output
// (little-endian 16 or 24-bit PCM, or µ-law or A-law bytes). A file is
// written next to its target under a temporary name and renamed when
// complete, so a failure leaves no partial file.
bool WriteAudio(const std::string& path, const OutputSamples& audio, std::string* error);

}  // namespace tool
}  // namespace dtmf

#endif
