// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// resampler.h - converts interleaved float frames from one rate to another
// with libsoxr, streaming: the filter state runs on from call to call.
#ifndef DTMF_TOOL_RESAMPLER_H
#define DTMF_TOOL_RESAMPLER_H

#include <string>
#include <vector>

#include <soxr.h>

namespace dtmf {
namespace tool {

class cResampler {
public:
    cResampler() = default;
    ~cResampler();
    cResampler(const cResampler&) = delete;
    cResampler& operator=(const cResampler&) = delete;

    bool Init(double inputRate, double outputRate, unsigned channels, std::string* error);

    // Converts frames frames of in and appends the output to *out; a null
    // in flushes what the filter still holds at the end of the stream.
    bool Process(const float* in, std::size_t frames, std::vector<float>* out, std::string* error);

private:
    soxr_t m_Soxr = nullptr;
    unsigned m_nChannels = 0;
    double m_fRatio = 1.0;
};

}  // namespace tool
}  // namespace dtmf

#endif
