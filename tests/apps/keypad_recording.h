// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// keypad_recording.h - test audio made like a telephone recording of a
// person pressing keys: two cosines per key at the keypad's frequencies
// (slightly off, as real keypads are), soft edges, presses and pauses of
// varied length, a little level variation and background noise. Made here
// from scratch, independent of the library's coder.
#ifndef DTMF_TESTS_APPS_KEYPAD_RECORDING_H
#define DTMF_TESTS_APPS_KEYPAD_RECORDING_H

#include <string>
#include <vector>

namespace dtmf_tool_test {

struct KeyPress {
    char key;        // 0-9, A-D, *, #
    double toneMs;   // how long the key is held
    double pauseMs;  // silence after it
};

struct RecordingShape {
    int rate = 8000;
    double leadMs = 300.0;       // silence before the first press
    double levelDb = -16.0;      // each tone's peak, dB of full scale
    double levelSpreadDb = 2.0;  // presses vary by up to this much
    double twistDb = 2.0;        // high tone louder than the low one
    double offset = 0.01;        // tones up to this fraction off frequency
    double noiseDb = -50.0;      // RMS of white noise, dB of full scale
    unsigned seed = 1;
};

// The mono signal, full scale 1.0.
std::vector<double> KeypadSignal(const std::vector<KeyPress>& presses, const RecordingShape& shape);

// Seconds from the start at which each press ends.
std::vector<double> PressEnds(const std::vector<KeyPress>& presses, const RecordingShape& shape);

// Writes samples to path as 16-bit PCM with one or more channels (frames
// interleaved); false if libsndfile cannot.
bool WritePcm16(const std::string& path, const std::vector<double>& interleaved, int rate, int channels);

// The keys of presses as a string.
std::string Keys(const std::vector<KeyPress>& presses);

}  // namespace dtmf_tool_test

#endif
