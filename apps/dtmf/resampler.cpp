// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "resampler.h"

namespace dtmf {
namespace tool {

// Wraps one libsoxr stream, which this object alone owns and releases here. Init must succeed
// before the first Process call, since it creates the stream and sets the channel count and ratio
// that Process sizes its buffers by. Input then goes through Process in order, and a last call
// with null input drains the filter.
cResampler::~cResampler()
{
    if (m_Soxr != nullptr) soxr_delete(m_Soxr);
}

bool cResampler::Init(double inputRate, double outputRate, unsigned channels, std::string* error)
{
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t failure = nullptr;
    m_Soxr = soxr_create(inputRate, outputRate, channels, &failure, &io, &quality, nullptr);
    if (m_Soxr == nullptr || failure != nullptr) {
        *error = std::string("cannot resample: ") + (failure != nullptr ? failure : "no resampler");
        return false;
    }
    m_nChannels = channels;
    m_fRatio = outputRate / inputRate;
    return true;
}

bool cResampler::Process(const float* in, std::size_t frames, std::vector<float>* out, std::string* error)
{
    // Frames per round, not floats: the expected output plus headroom. 1000 frames from 8000 to
    // 16000 Hz give 2000 + 256 = 2256; a flush with frames at 0 still gets 256.
    const std::size_t room = static_cast<std::size_t>(static_cast<double>(frames) * m_fRatio) + 256;
    std::size_t used = 0;
    for (;;) {
        const std::size_t start = out->size();
        // The library writes straight into the vector's tail, which is grown here and trimmed to
        // what was produced after the call.
        out->resize(start + room * m_nChannels);
        std::size_t consumed = 0;
        std::size_t produced = 0;
        // Null must stay null, as that is how soxr_process learns that the input has ended.
        const float* input = in != nullptr ? in + used * m_nChannels : nullptr;
        const soxr_error_t failure = soxr_process(m_Soxr, input, in != nullptr ? frames - used : 0, &consumed,
                                                  out->data() + start, room, &produced);
        out->resize(start + produced * m_nChannels);
        if (failure != nullptr) {
            *error = std::string("resampling failed: ") + failure;
            return false;
        }
        used += consumed;
        // Done once the input is taken and the output did not fill up.
        if (produced < room && (in == nullptr || used >= frames)) return true;
    }
}

}  // namespace tool
}  // namespace dtmf
