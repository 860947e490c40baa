// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// audio_writer.h - writes the coder's mono PCM to a file in the format its
// extension names, or as raw PCM to standard output.
#ifndef DTMF_TOOL_AUDIO_WRITER_H
#define DTMF_TOOL_AUDIO_WRITER_H

#include <cstdint>
#include <string>

namespace dtmf {
namespace tool {

// The coder's output: little-endian words of 2 bytes (16-bit samples) or 4
// bytes (24-bit samples right-aligned).
struct PcmBuffer {
    const void* words;
    int32_t samples;
    int32_t bytesPerSample;
    int32_t rate;
};

// Writes pcm to path; "-" is raw little-endian PCM (16 or 24 bits) on
// standard output. A file is written next to its target under a temporary
// name and renamed when complete, so a failure leaves no partial file.
bool WriteAudio(const std::string& path, const PcmBuffer& pcm, std::string* error);

}  // namespace tool
}  // namespace dtmf

#endif
