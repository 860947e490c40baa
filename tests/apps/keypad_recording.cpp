// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "keypad_recording.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include <sndfile.h>

namespace dtmf_tool_test {
namespace {

// Synthesises key presses as two-tone audio, works out when each press ends and writes samples to
// a WAV file. KeypadSignal and PressEnds round the lead, tones and pauses one by one through
// Samples, so the end times match the signal to the sample; a change to the layout in one must be
// made in the other. One generator, seeded from the shape, supplies the variations and then the
// noise, so adding or reordering a draw changes the signals that existing seeds give.
constexpr double kPi = 3.14159265358979323846;
const char kKeys[] = "123A456B789C*0#D";  // row by row
const double kLow[] = {697.0, 770.0, 852.0, 941.0};
const double kHigh[] = {1209.0, 1336.0, 1477.0, 1633.0};
constexpr double kEdgeMs = 4.0;

// Rounds to the nearest sample: 4 ms is 32 samples at 8000 Hz and 176 (from 176.4) at 44100 Hz.
std::size_t Samples(double ms, int rate)
{
    return static_cast<std::size_t>(std::lround(ms * rate / 1000.0));
}

}  // namespace

std::vector<double> KeypadSignal(const std::vector<KeyPress>& presses, const RecordingShape& shape)
{
    std::mt19937 random(shape.seed);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::vector<double> signal(Samples(shape.leadMs, shape.rate), 0.0);
    for (const KeyPress& press : presses) {
        const char* at = std::strchr(kKeys, press.key);
        // strchr also finds the terminating zero, hence the extra test. Unknown keys become index
        // 0, key 1; '*' is index 12, so row 3 and column 0.
        const int index = at != nullptr && press.key != '\0' ? static_cast<int>(at - kKeys) : 0;
        const double low = kLow[index / 4] * (1.0 + shape.offset * unit(random));
        const double high = kHigh[index % 4] * (1.0 + shape.offset * unit(random));
        // One draw sets the level of both tones, so the twist between them stays fixed. With -16
        // dB and a spread of 2 dB the amplitude lies between about 0.126 and 0.2.
        const double amplitude = std::pow(10.0, (shape.levelDb + shape.levelSpreadDb * unit(random)) / 20.0);
        const double twist = std::pow(10.0, shape.twistDb / 20.0);
        const double phaseLow = kPi * unit(random);
        const double phaseHigh = kPi * unit(random);
        const std::size_t n = Samples(press.toneMs, shape.rate);
        const std::size_t edge = std::max<std::size_t>(1, Samples(kEdgeMs, shape.rate));
        for (std::size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / shape.rate;
            // Distance to the nearer end, so one formula fades in and out. With an edge of 32
            // samples, distance 0 gives gain 0 and distance 16 gives 0.5; a tone under 65 samples
            // never reaches full gain.
            const std::size_t fromEdge = std::min(i, n - 1 - i);
            const double gain = fromEdge >= edge ? 1.0 : 0.5 - 0.5 * std::cos(kPi * fromEdge / edge);
            signal.push_back(gain * amplitude *
                             (std::cos(2 * kPi * low * t + phaseLow) + twist * std::cos(2 * kPi * high * t + phaseHigh)));
        }
        signal.resize(signal.size() + Samples(press.pauseMs, shape.rate), 0.0);
    }
    // With a mean of zero the deviation is the RMS level: -50 dB is about 0.0032. The noise also
    // covers the lead and the pauses.
    std::normal_distribution<double> noise(0.0, std::pow(10.0, shape.noiseDb / 20.0));
    for (double& s : signal) s += noise(random);
    return signal;
}

std::vector<double> PressEnds(const std::vector<KeyPress>& presses, const RecordingShape& shape)
{
    std::vector<double> ends;
    std::size_t at = Samples(shape.leadMs, shape.rate);
    for (const KeyPress& press : presses) {
        at += Samples(press.toneMs, shape.rate);
        // Taken before the pause is added: a 300 ms lead and a 100 ms tone at 8000 Hz end at 3200
        // samples, 0.4 s.
        ends.push_back(static_cast<double>(at) / shape.rate);
        at += Samples(press.pauseMs, shape.rate);
    }
    return ends;
}

bool WritePcm16(const std::string& path, const std::vector<double>& interleaved, int rate, int channels)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    // Counts whole frames only: 5 samples in 2 channels give 2 frames.
    const sf_count_t frames = static_cast<sf_count_t>(interleaved.size()) / channels;
    const bool ok = sf_writef_double(file, interleaved.data(), frames) == frames;
    // sf_close comes first in the condition so that the file is closed even after a short write.
    return sf_close(file) == 0 && ok;
}

std::string Keys(const std::vector<KeyPress>& presses)
{
    std::string keys;
    for (const KeyPress& press : presses) keys += press.key;
    return keys;
}

}  // namespace dtmf_tool_test
