// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "signal_synthesis.h"

#include <algorithm>
#include <cmath>
#include <random>

#if defined(DTMF_QUALITY_HAVE_SOXR)
#include <soxr.h>
#endif

namespace dtmf {
namespace quality {

// Renders a scene to 16-bit stereo PCM at a requested rate. Render adds the tone bursts into two
// floating-point channels, then generates each background as one mono signal at its RMS level and
// mixes it in with a gain per channel; rounding and clipping come last. Speech and music are
// planned in seconds and hertz from a seeded generator before any sample is computed, which keeps
// their structure independent of the rate. Filters and resonators carry state between samples, so
// they must be stepped in time order.
const char kSymbolChars[17] = "0123456789ABCD*#";
const double kLowGroupHz[4] = {697.0, 770.0, 852.0, 941.0};
const double kHighGroupHz[4] = {1209.0, 1336.0, 1477.0, 1633.0};

namespace {

// Keypad layout: rows by low tone, columns by high tone.
const char kKeypad[4][5] = {"123A", "456B", "789C", "*0#D"};

// Second-order section in direct form I, designed from the usual
// bilinear-transform formulas with the cutoff prewarped, so that every rate
// gets the same -3 dB points.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    // The last two inputs and outputs; zeros mean the section starts from silence.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    static Biquad LowPass(double f0, double q, int rate)
    {
        const double w0 = 2.0 * kPi * f0 / rate;
        const double alpha = std::sin(w0) / (2.0 * q);
        const double c = std::cos(w0);
        // The numerator and denominator both sum to 2 - 2c, which gives unity gain at 0 Hz.
        return Normalised((1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
    }
    static Biquad HighPass(double f0, double q, int rate)
    {
        const double w0 = 2.0 * kPi * f0 / rate;
        const double alpha = std::sin(w0) / (2.0 * q);
        const double c = std::cos(w0);
        // These numerator terms sum to zero, so a constant input is blocked, while the gain at
        // half the rate is one.
        return Normalised((1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
    }
    // Dividing by a0 here lets Step run without a division per sample.
    static Biquad Normalised(double b0, double b1, double b2, double a0, double a1, double a2)
    {
        Biquad f;
        f.b0 = b0 / a0;
        f.b1 = b1 / a0;
        f.b2 = b2 / a0;
        f.a1 = a1 / a0;
        f.a2 = a2 / a0;
        return f;
    }
    double Step(double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older value must be moved before the newer one overwrites it.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Fourth-order Butterworth band-pass made of two high-pass and two low-pass
// sections.
struct BandPass {
    Biquad stages[4];
    BandPass(double lo_hz, double hi_hz, int rate)
    {
        // A section's gain at its cutoff equals its q, and q1 times q2 is 0.7071, so each pair is
        // 3 dB down there.
        const double q1 = 0.54119610, q2 = 1.30656296;  // fourth-order Butterworth pole pairs
        stages[0] = Biquad::HighPass(lo_hz, q1, rate);
        stages[1] = Biquad::HighPass(lo_hz, q2, rate);
        stages[2] = Biquad::LowPass(hi_hz, q1, rate);
        stages[3] = Biquad::LowPass(hi_hz, q2, rate);
    }
    double Step(double x)
    {
        for (Biquad& s : stages)
            x = s.Step(x);
        return x;
    }
};

// Measures the RMS over the active samples, or over all of them when active is null, but applies
// the gain to the whole signal. A measured 0.25 with a target of 0.1 gives a gain of 0.4. An empty
// or silent measurement gives gain 0 instead of a division by zero.
void ScaleToRms(std::vector<double>* signal, const std::vector<char>* active, double rms)
{
    double sum = 0.0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < signal->size(); ++i) {
        if (active != nullptr && !(*active)[i])
            continue;
        sum += (*signal)[i] * (*signal)[i];
        ++n;
    }
    const double now = n > 0 ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
    const double gain = now > 0.0 ? rms / now : 0.0;
    for (double& v : *signal)
        v *= gain;
}

std::vector<double> TelephoneNoise(std::size_t samples, int rate, uint32_t seed, double rms)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> gauss(0.0, 1.0);
    BandPass band(300.0, 3400.0, rate);
    // Let the filter settle before the first sample that is kept.
    const std::size_t settle = static_cast<std::size_t>(rate / 20);
    for (std::size_t i = 0; i < settle; ++i)
        band.Step(gauss(random));
    std::vector<double> out(samples);
    for (double& v : out)
        v = band.Step(gauss(random));
    // The level is set after filtering, so rms describes the noise inside the band.
    ScaleToRms(&out, nullptr, rms);
    return out;
}

// Vowel formants F1-F3 in Hz (adult male averages); F4 is fixed.
const double kVowels[][3] = {
    {270, 2290, 3010}, {390, 1990, 2550}, {530, 1840, 2480}, {660, 1720, 2410}, {730, 1090, 2440},
    {570, 840, 2410},  {440, 1020, 2240}, {300, 870, 2240},  {640, 1190, 2390}, {490, 1350, 1690},
};
constexpr int kVowelCount = sizeof(kVowels) / sizeof(kVowels[0]);
const double kFormantBandwidthHz[4] = {80.0, 100.0, 140.0, 200.0};
constexpr double kF4Hz = 3300.0;

// One planned syllable. Vowel and pitch glide linearly from their "from" to their "to" value over
// its duration; the vowels are row indexes into kVowels.
struct Syllable {
    double start_s, duration_s, gain;
    bool voiced;
    int vowel_from, vowel_to;
    double f0_from, f0_to;
};

// Two-pole resonator with unity gain at 0 Hz, as in cascade formant
// synthesis.
struct Resonator {
    double a = 1, b = 0, c = 0, y1 = 0, y2 = 0;
    void Set(double f_hz, double bw_hz, int rate)
    {
        // The pole radius stays below one for a positive bandwidth, which keeps the resonator
        // stable; a wider band rings for less time.
        const double r = std::exp(-kPi * bw_hz / rate);
        b = 2.0 * r * std::cos(2.0 * kPi * f_hz / rate);
        c = -r * r;
        // This choice of a makes the gain at 0 Hz exactly one. Set leaves y1 and y2 alone, so a
        // formant can be retuned in mid-syllable without restarting.
        a = 1.0 - b - c;
    }
    double Step(double x)
    {
        const double y = a * x + b * y1 + c * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Derivative of a Rosenberg glottal pulse (opening 40 %, closing 16 % of
// the period), position p in [0, 1).
double GlottalPulseDerivative(double p)
{
    // The slope falls to about -9.8 at the end of the closing phase and then jumps to zero. That
    // jump is the sharp excitation of each period; the remaining 44 % is silent.
    const double open = 0.40, close = 0.16;
    if (p < open)
        return 0.5 * kPi / open * std::sin(kPi * p / open);
    if (p < open + close)
        return -(kPi / (2.0 * close)) * std::sin(kPi * (p - open) / (2.0 * close));
    return 0.0;
}

// Plans syllables, synthesises each as a glottal source through four formants or as band-passed
// hiss, then band-limits the sum and scales it to rms over the syllables alone.
std::vector<double> SpeechLike(std::size_t samples, int rate, uint32_t seed, double rms)
{
    // The syllables are drawn first, from their own generator, so that the
    // structure is the same at every rate.
    std::mt19937 plan(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double length_s = static_cast<double>(samples) / rate;
    std::vector<Syllable> syllables;
    // The first syllable starts after 50 to 250 ms; planning stops once a start falls beyond the
    // signal.
    for (double t = 0.05 + 0.2 * unit(plan); t < length_s;) {
        Syllable s;
        s.start_s = t;
        // Some syllables are sustained vowels on one pitch, the hardest case
        // for a tone detector.
        const bool sustained = unit(plan) < 0.25;
        // Sustained syllables last 200 to 500 ms, the others 80 to 350 ms.
        s.duration_s = sustained ? 0.2 + 0.3 * unit(plan) : 0.08 + 0.27 * unit(plan);
        s.gain = 0.4 + 0.6 * unit(plan);
        // A sustained syllable skips this draw. Adding, removing or reordering draws changes
        // everything planned after them for the same seed.
        s.voiced = sustained || unit(plan) < 0.75;
        // The modulo keeps the index in range even if a draw rounds up to 1.0.
        s.vowel_from = static_cast<int>(unit(plan) * kVowelCount) % kVowelCount;
        s.vowel_to = sustained ? s.vowel_from : static_cast<int>(unit(plan) * kVowelCount) % kVowelCount;
        s.f0_from = 90.0 + 150.0 * unit(plan);
        s.f0_to = sustained ? s.f0_from : s.f0_from * (0.8 + 0.4 * unit(plan));
        syllables.push_back(s);
        // About one gap in seven is a pause of 300 to 800 ms; the rest last 30 to 230 ms.
        const double gap = unit(plan) < 0.15 ? 0.3 + 0.5 * unit(plan) : 0.03 + 0.2 * unit(plan);
        t += s.duration_s + gap;
    }

    // The number of hiss samples depends on the rate, so they are not drawn from the plan's
    // generator.
    std::mt19937 sample_noise(seed ^ 0x5bd1e995u);
    std::normal_distribution<double> gauss(0.0, 1.0);
    std::vector<double> out(samples, 0.0);
    // Marks syllable samples, so that pauses do not pull down the measured level.
    std::vector<char> active(samples, 0);
    // This is 8 samples at 8000 Hz; the minimum of one keeps the modulo below valid at very low
    // rates.
    const int update = std::max(1, rate / 1000);  // formants move every millisecond
    for (std::size_t n = 0; n < syllables.size(); ++n) {
        const Syllable& s = syllables[n];
        const std::size_t first = static_cast<std::size_t>(std::llround(s.start_s * rate));
        const std::size_t count = static_cast<std::size_t>(std::llround(s.duration_s * rate));
        // Resonators and hiss filter are new for each syllable, so no ringing carries over from
        // the one before.
        Resonator formants[4];
        BandPass hiss(2000.0, 3400.0, rate);
        double position = 0.0;
        double jitter = 1.0;
        // A generator per syllable keeps the number of periods in one from shifting the jitter of
        // the next.
        std::mt19937 periods(seed + 7919u * static_cast<uint32_t>(n + 1));
        std::uniform_real_distribution<double> jitter_draw(0.99, 1.01);
        for (std::size_t i = 0; i < count && first + i < samples; ++i) {
            const double u = static_cast<double>(i) / static_cast<double>(count);
            const double t_in = static_cast<double>(i) / rate;
            const double t_left = s.duration_s - t_in;
            const double attack = 0.02, release = 0.04;
            double envelope = 1.0;
            if (t_in < attack)
                envelope = 0.5 - 0.5 * std::cos(kPi * t_in / attack);
            // The shortest syllable, 80 ms, is longer than attack and release together, so the two
            // edges do not overlap.
            if (t_left < release)
                envelope = std::min(envelope, 0.5 - 0.5 * std::cos(kPi * t_left / release));
            double v;
            if (s.voiced) {
                // This also holds at i = 0, so the formants are tuned before their first step.
                if (i % static_cast<std::size_t>(update) == 0) {
                    for (int k = 0; k < 3; ++k) {
                        const double f =
                            kVowels[s.vowel_from][k] + u * (kVowels[s.vowel_to][k] - kVowels[s.vowel_from][k]);
                        formants[k].Set(f, kFormantBandwidthHz[k], rate);
                    }
                    formants[3].Set(kF4Hz, kFormantBandwidthHz[3], rate);
                }
                const double f0 = (s.f0_from + u * (s.f0_to - s.f0_from)) * jitter;
                v = GlottalPulseDerivative(position);
                // Position counts in periods: 100 Hz at 8000 Hz advances 0.0125 a sample, or 80
                // samples a period.
                position += f0 / rate;
                if (position >= 1.0) {
                    // Keeping the remainder preserves the pitch when a period is not a whole
                    // number of samples. Jitter is redrawn only here, so it holds for a full
                    // period.
                    position -= 1.0;
                    jitter = jitter_draw(periods);
                }
                for (Resonator& r : formants)
                    v = r.Step(v);
            } else {
                v = hiss.Step(gauss(sample_noise));
            }
            out[first + i] = v * envelope * s.gain;
            active[first + i] = 1;
        }
    }
    // Telephone-band speech, so that every rate carries the same content.
    BandPass band(300.0, 3400.0, rate);
    for (double& v : out)
        v = band.Step(v);
    ScaleToRms(&out, &active, rms);
    return out;
}

// One note: a fundamental with harmonics of falling weight (none at or above
// 3600 Hz, so that every rate hears the same content), an attack-decay-
// release envelope and, for the melody, a slow vibrato.
struct Note {
    double start_s, duration_s, f0_hz, gain, brightness, vibrato_pct;
};

// Equal temperament with note 69 at 440 Hz; twelve notes down, 57 gives 220 Hz.
double MidiHz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Plans a list of notes phrase by phrase, then adds each one into the output as a sum of harmonics
// and scales the whole to rms.
std::vector<double> MusicLike(std::size_t samples, int rate, uint32_t seed, double rms)
{
    // The piece is planned first, from its own generator, so that the notes
    // are the same at every rate: a key, a tempo, a progression of triads
    // held for a bar, a bass on the roots and a melody walking the scale on
    // beats and half beats.
    std::mt19937 plan(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double length_s = static_cast<double>(samples) / rate;
    const int major[7] = {0, 2, 4, 5, 7, 9, 11}, minor[7] = {0, 2, 3, 5, 7, 8, 10};
    const int progressions[4][4] = {{0, 4, 5, 3}, {0, 3, 4, 0}, {5, 3, 0, 4}, {0, 5, 1, 4}};
    std::vector<Note> notes;
    double t = 0.0;
    while (t < length_s) {
        // A phrase of four bars in a key and tempo of its own.
        const int root = 48 + static_cast<int>(unit(plan) * 12.0);
        const int* scale = unit(plan) < 0.6 ? major : minor;
        // Seconds per beat, for a tempo between 70 and 160 beats a minute.
        const double beat = 60.0 / (70.0 + 90.0 * unit(plan));
        const int* progression = progressions[static_cast<int>(unit(plan) * 4.0) % 4];
        const double melody_brightness = 0.5 + unit(plan), chord_brightness = 0.8 + unit(plan);
        int degree = 7 + static_cast<int>(unit(plan) * 7.0);  // melody one or two octaves up
        for (int bar = 0; bar < 4 && t < length_s; ++bar) {
            const int chord = progression[bar];
            for (int k = 0; k < 3; ++k) {
                // Stacks thirds on the chord's degree. Chord 4 in major uses degrees 4, 6 and 8;
                // the last wraps to degree 1 an octave up, giving 7, 11 and 14 semitones above the
                // key note.
                const int d = chord + 2 * k;
                const int midi = root + 12 + scale[d % 7] + 12 * (d / 7);
                notes.push_back({t, 4.0 * beat, MidiHz(midi), 0.35, chord_brightness, 0.0});
            }
            notes.push_back({t, 2.0 * beat, MidiHz(root - 12 + scale[chord]), 0.6, 1.5, 0.0});
            // The second half of the bar plays the chord's fifth, wrapped into the same octave of
            // the scale as the bass root.
            notes.push_back({t + 2.0 * beat, 2.0 * beat, MidiHz(root - 12 + scale[(chord + 4) % 7]), 0.6, 1.5, 0.0});
            for (double b = 0.0; b < 4.0;) {
                // The second comparison makes a new draw, so half beats come at 30 %, single beats
                // at 56 % and double beats at 14 %.
                const double step = unit(plan) < 0.3 ? 0.5 : unit(plan) < 0.8 ? 1.0 : 2.0;
                // Moves by -2 to +2 scale steps; the clamp below holds the melody within two
                // octaves.
                degree += static_cast<int>(std::floor(unit(plan) * 5.0)) - 2;
                degree = std::max(7, std::min(20, degree));
                const int midi = root + 12 + scale[degree % 7] + 12 * (degree / 7);
                // One melody step in ten is a rest, but time still advances by its length.
                if (unit(plan) < 0.9)
                    notes.push_back({t + b * beat, step * beat * 0.95, MidiHz(midi), 0.5, melody_brightness, 0.4});
                b += step;
            }
            // The next bar starts on time even if the last melody note runs past this one.
            t += 4.0 * beat;
        }
    }

    std::vector<double> out(samples, 0.0);
    for (const Note& n : notes) {
        const std::size_t first = static_cast<std::size_t>(std::llround(n.start_s * rate));
        // The extra 150 ms makes room for the release after the note's nominal end.
        const std::size_t count = static_cast<std::size_t>(std::llround((n.duration_s + 0.15) * rate));
        double weights[16];
        int partials = 0;
        // At 440 Hz this stops at 8 partials, since the ninth would be 3960 Hz. With brightness 1
        // the second partial weighs a quarter of the first.
        for (; partials < 16 && (partials + 1) * n.f0_hz < 3600.0; ++partials)
            weights[partials] = std::pow(partials + 1.0, -2.0 / n.brightness);
        for (std::size_t i = 0; i < count && first + i < samples; ++i) {
            const double t_in = static_cast<double>(i) / rate;
            // A linear 10 ms attack, then an exponential decay; the release below multiplies it
            // down to zero.
            double envelope = t_in < 0.01 ? t_in / 0.01 : std::exp(-1.5 * (t_in - 0.01));
            if (t_in > n.duration_s)
                envelope *= std::max(0.0, 1.0 - (t_in - n.duration_s) / 0.15);
            const double vibrato = 1.0 + 0.01 * n.vibrato_pct * std::sin(2.0 * kPi * 5.0 * t_in);
            const double phase = 2.0 * kPi * n.f0_hz * t_in * vibrato;
            double v = 0.0;
            for (int k = 0; k < partials; ++k)
                v += weights[k] * std::sin((k + 1) * phase);
            out[first + i] += n.gain * envelope * v;
        }
    }
    ScaleToRms(&out, nullptr, rms);
    return out;
}

// The clip at the rate, from the start of the scene, scaled to its level
// (RMS over the 20 ms frames within 30 dB of the loudest one, a rough
// active-speech level).
std::vector<double> ClipSignal(const Clip& clip, std::size_t samples, int rate, double rms)
{
    std::vector<double> out;
    // A failed conversion becomes silence of the full length; otherwise the resize below pads a
    // short clip with zeros or cuts a long one.
    if (!ResampleClip(clip, rate, &out))
        out.clear();
    out.resize(samples, 0.0);
    const std::size_t frame = static_cast<std::size_t>(rate / 50);
    std::vector<double> energies;
    double loudest = 0.0;
    // Only whole frames are measured; a shorter remainder at the end still gets the gain.
    for (std::size_t at = 0; at + frame <= out.size(); at += frame) {
        double e = 0.0;
        for (std::size_t i = at; i < at + frame; ++i)
            e += out[i] * out[i];
        energies.push_back(e);
        loudest = std::max(loudest, e);
    }
    double sum = 0.0;
    std::size_t n = 0;
    for (double e : energies) {
        // Frame energies are powers, so 30 dB is a factor of 1000. If all frames are silent they
        // all pass, and the zero sum leads to gain 0.
        if (e >= loudest * 1e-3) {
            sum += e;
            n += frame;
        }
    }
    const double now = n > 0 ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
    const double gain = now > 0.0 ? rms / now : 0.0;
    for (double& v : out)
        v *= gain;
    return out;
}

// Full scale 1.0 maps to 32767, and louder values clip. The limits apply before the cast, because
// converting an out-of-range double to int16_t is undefined.
int16_t Quantise(double x)
{
    const double v = std::round(x * 32767.0);
    return static_cast<int16_t>(std::max(-32768.0, std::min(32767.0, v)));
}

}  // namespace

// Finds the symbol's place in the keypad: '5' gives row 1 and column 1, that is 770 and 1336 Hz.
// For an unknown symbol it returns false and leaves both outputs untouched.
bool SymbolTones(char symbol, int* row, int* column)
{
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (kKeypad[r][c] == symbol) {
                *row = r;
                *column = c;
                return true;
            }
        }
    }
    return false;
}

bool ResampleClip(const Clip& clip, int rate, std::vector<double>* out)
{
#if defined(DTMF_QUALITY_HAVE_SOXR)
    // The expected length plus 64 spare samples; the resize below trims the buffer to what was
    // really produced. The clip's rate must not be zero.
    out->assign(static_cast<std::size_t>(static_cast<double>(clip.samples.size()) * rate / clip.rate) + 64, 0.0);
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT64_I);
    std::size_t done = 0;
    // soxr reports success as a null error pointer.
    if (soxr_oneshot(clip.rate, rate, 1, clip.samples.data(), clip.samples.size(), nullptr, out->data(), out->size(),
                     &done, &io, nullptr, nullptr) != nullptr)
        return false;
    out->resize(done);
    return true;
#else
    (void)clip;
    (void)rate;
    (void)out;
    // Without the resampler ClipSignal takes this as a failure and yields silence.
    return false;
#endif
}

// Amplitude uses 20 dB per decade, so -20 dBFS gives 0.1.
double DbfsToAmplitude(double dbfs)
{
    return std::pow(10.0, dbfs / 20.0);
}

StereoPcm Render(const Scene& scene, int rate)
{
    const std::size_t samples = static_cast<std::size_t>(std::llround(scene.length_s * rate));
    std::vector<double> ch0(samples, 0.0), ch1(samples, 0.0);
    const double ramp_s = 0.001;  // raised-cosine edges, inside the tone's duration
    // Bursts are added, so overlapping ones mix; whatever extends past the scene's end is cut.
    for (const ToneBurst& t : scene.tones) {
        const std::size_t first = static_cast<std::size_t>(std::llround(t.start_s * rate));
        const std::size_t count = static_cast<std::size_t>(std::llround(t.duration_s * rate));
        const double ramp = ramp_s * rate;
        const double w_lo = 2.0 * kPi * t.freq_lo_hz / rate, w_hi = 2.0 * kPi * t.freq_hi_hz / rate;
        for (std::size_t i = 0; i < count && first + i < samples; ++i) {
            // Time counts from the burst's own first sample, so phase_lo and phase_hi are the
            // phases at its start.
            const double k = static_cast<double>(i);
            double edge = 1.0;
            // At 8000 Hz the ramp is 8 samples. The half-sample offset makes the rising and
            // falling edges mirror each other.
            if (k < ramp)
                edge = 0.5 - 0.5 * std::cos(kPi * (k + 0.5) / ramp);
            const double left = static_cast<double>(count - 1 - i);
            if (left < ramp)
                edge = std::min(edge, 0.5 - 0.5 * std::cos(kPi * (left + 0.5) / ramp));
            const double v =
                edge * (t.amp_lo * std::sin(w_lo * k + t.phase_lo) + t.amp_hi * std::sin(w_hi * k + t.phase_hi));
            ch0[first + i] += scene.tone_gain_ch0 * v;
            ch1[first + i] += scene.tone_gain_ch1 * v;
        }
    }
    for (const Background& b : scene.backgrounds) {
        std::vector<double> signal;
        switch (b.kind) {
        case BackgroundKind::kNoise: signal = TelephoneNoise(samples, rate, b.seed, b.rms); break;
        case BackgroundKind::kSpeech: signal = SpeechLike(samples, rate, b.seed, b.rms); break;
        case BackgroundKind::kMusic: signal = MusicLike(samples, rate, b.seed, b.rms); break;
        case BackgroundKind::kClip:
            // A clip background without a clip contributes silence, sized so that the mixing loop
            // below can index it.
            signal = b.clip ? ClipSignal(*b.clip, samples, rate, b.rms) : std::vector<double>(samples, 0.0);
            break;
        }
        // Both channels get the same background signal, differing only in gain.
        for (std::size_t i = 0; i < samples; ++i) {
            ch0[i] += b.gain_ch0 * signal[i];
            ch1[i] += b.gain_ch1 * signal[i];
        }
    }
    StereoPcm pcm;
    pcm.rate = rate;
    pcm.ch0.resize(samples);
    pcm.ch1.resize(samples);
    for (std::size_t i = 0; i < samples; ++i) {
        // The offset is added after mixing, so the gains do not scale it, and before clipping, so
        // it uses up headroom.
        pcm.ch0[i] = Quantise(ch0[i] + scene.dc_ch0);
        pcm.ch1[i] = Quantise(ch1[i]);
    }
    return pcm;
}

}  // namespace quality
}  // namespace dtmf
