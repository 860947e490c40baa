// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "families.h"

#include <cmath>
#include <random>

namespace dtmf {
namespace quality {
namespace {

// Describes the test signals as families of scenes, without synthesising sound. Families returns
// for each family a name, a flag set for the channel-difference cases, and a function that takes
// the nominal tone and pause in ms and returns points, each a scene with its x value. The scenes
// are built when that function is called. Most start from Sequence, which lays out the tones and
// notes the symbols sent, or from Quiet, and then change one property or add a background. Seeds
// come from the family's name and the point's index, so a rerun gets the same scenes.
constexpr double kLeadS = 0.2;
constexpr double kTailS = 0.4;
// Held as a std::string so that range loops and Repeat can take it directly.
const std::string kAllSymbols = kSymbolChars;

// The levels are per tone, so both together carry more than the figure given. The offsets are
// percentages of the nominal frequency, and a default shape is an exact symbol at the nominal
// level.
struct ToneShape {
    double lo_dbfs = kNominalLevel;
    double hi_dbfs = kNominalLevel;
    double lo_offset_pct = 0.0;
    double hi_offset_pct = 0.0;
};

// A symbol string as tones of tone_ms separated by pause_ms, with silence
// before and after; the phases are random but fixed by the seed.
Scene Sequence(const std::string& symbols, double tone_ms, double pause_ms, const ToneShape& shape, uint32_t seed)
{
    // The generator's numbers are fixed by the C++ standard, but those of the distribution are
    // not, so another standard library may give other phases for the same seed.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> phase(0.0, 2.0 * kPi);
    Scene scene;
    double t = kLeadS;
    for (char c : symbols) {
        int row = 0, column = 0;
        SymbolTones(c, &row, &column);
        ToneBurst b;
        b.start_s = t;
        b.duration_s = tone_ms * 0.001;
        // An offset of 1.5 percent turns 697 Hz into 697 * 1.015 = 707.455 Hz.
        b.freq_lo_hz = kLowGroupHz[row] * (1.0 + shape.lo_offset_pct * 0.01);
        b.freq_hi_hz = kHighGroupHz[column] * (1.0 + shape.hi_offset_pct * 0.01);
        b.amp_lo = DbfsToAmplitude(shape.lo_dbfs);
        b.amp_hi = DbfsToAmplitude(shape.hi_dbfs);
        // The low tone's phase is drawn first; changing the order or number of draws changes the
        // phases in each scene built here.
        b.phase_lo = phase(random);
        b.phase_hi = phase(random);
        scene.tones.push_back(b);
        t += (tone_ms + pause_ms) * 0.001;
    }
    // t stands one pause past the end of the last tone, so that pause is taken off before the tail
    // is added. For "12" with 45 ms tones and 55 ms pauses, the tones start at 0.2 and 0.3 s, t
    // ends at 0.4, and the length is 0.4 - 0.055 + 0.4 = 0.745 s.
    scene.length_s = t - pause_ms * 0.001 + kTailS;
    scene.sent = symbols;
    return scene;
}

// Names no symbols as sent, so the families built on it measure what a decoder reports by mistake.
Scene Quiet(double length_s)
{
    Scene scene;
    scene.length_s = length_s;
    return scene;
}

// Power of the two tones of a shape, full-scale sine peak 1.0.
double TonePower(const ToneShape& s)
{
    // A sine of amplitude a has the mean power a * a / 2, and the powers of two different
    // frequencies add. Two tones of amplitude 0.1 give 0.5 * (0.01 + 0.01) = 0.01.
    const double a = DbfsToAmplitude(s.lo_dbfs), b = DbfsToAmplitude(s.hi_dbfs);
    return 0.5 * (a * a + b * b);
}

std::string Repeat(const std::string& s, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += s;
    return out;
}

std::vector<double> Range(double from, double to, double step)
{
    std::vector<double> xs;
    // Adding 0.5 before floor rounds to the nearest count, so a quotient such as 139.999 still
    // gives 140 steps. The loop includes both ends: -7 to 7 by 0.1 makes 141 points.
    const int n = static_cast<int>(std::floor((to - from) / step + 0.5));
    // Each value is computed from i, so rounding errors do not add up. Rounding to three decimals
    // gives clean x values, but a step below 0.001 would produce duplicates.
    for (int i = 0; i <= n; ++i)
        xs.push_back(std::round((from + i * step) * 1000.0) / 1000.0);
    return xs;
}

// Mixes the name into a 32-bit hash byte by byte, then adds a multiple of the index; unsigned
// overflow simply wraps. The multiplier is odd, so different indexes of one family get different
// seeds. Renaming a family changes its seeds and with them its scenes.
uint32_t Seed(const std::string& family, std::size_t index)
{
    uint32_t h = 2166136261u;
    // The cast gives the same hash whether char is signed or not.
    for (char c : family)
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h + static_cast<uint32_t>(index) * 2654435761u;
}

// A scene of silence with one background of the kind at the level.
Point BackgroundOnly(double x, double length_s, BackgroundKind kind, double rms, uint32_t seed)
{
    Point p{x, Quiet(length_s)};
    Background b;
    b.kind = kind;
    b.rms = rms;
    b.seed = seed;
    p.scene.backgrounds.push_back(b);
    return p;
}

}  // namespace

// The x values are fixed in here; the caller supplies just the nominal tone and pause. A function
// that sweeps one of these itself, or has no tones, leaves that parameter unnamed and ignores it.
std::vector<Family> Families(const std::vector<SpeechSegment>& speech)
{
    std::vector<Family> families;

    families.push_back({"level", false, [](double tone, double pause) {
                            std::vector<Point> points;
                            const std::vector<double> xs =
                                Range(-60.0, -3.0, 1.0);  // above -6 dBFS the sum clips
                            for (std::size_t i = 0; i < xs.size(); ++i) {
                                ToneShape s;
                                // x is the level of each tone, not of their sum: at -6 dBFS each
                                // tone peaks near 0.5, so the two together can reach about 1.0.
                                s.lo_dbfs = s.hi_dbfs = xs[i];
                                points.push_back({xs[i], Sequence(kAllSymbols, tone, pause, s, Seed("level", i))});
                            }
                            return points;
                        }});

    // Makes eight families, one per DTMF frequency, each detuning that tone while the other tone
    // of the symbol stays exact.
    for (int group = 0; group < 2; ++group) {
        for (int k = 0; k < 4; ++k) {
            const double hz = group == 0 ? kLowGroupHz[k] : kHighGroupHz[k];
            const std::string name = "freq_" + std::to_string(static_cast<int>(hz));
            // Collects the symbols that use this frequency. For 697 Hz, group 0 and k 0, these are
            // the ones in row 0, "123A".
            std::string symbols;
            for (char c : kAllSymbols) {
                int row = 0, column = 0;
                SymbolTones(c, &row, &column);
                if ((group == 0 ? row : column) == k)
                    symbols += c;
            }
            // Captures by value, because group, name and symbols are gone by the time the function
            // is called.
            families.push_back(
                {name, false, [=](double tone, double pause) {
                     std::vector<Point> points;
                     const std::vector<double> xs = Range(-7.0, 7.0, 0.1);
                     for (std::size_t i = 0; i < xs.size(); ++i) {
                         ToneShape s;
                         (group == 0 ? s.lo_offset_pct : s.hi_offset_pct) = xs[i];
                         // Four symbols three times over give 12 per point.
                         points.push_back({xs[i], Sequence(Repeat(symbols, 3), tone, pause, s, Seed(name, i))});
                     }
                     return points;
                 }});
        }
    }

    // Twist: high-group level minus low-group level; the stronger tone stays
    // at -10 dBFS.
    families.push_back({"twist", false, [](double tone, double pause) {
                            std::vector<Point> points;
                            const std::vector<double> xs = Range(-16.0, 16.0, 0.5);
                            for (std::size_t i = 0; i < xs.size(); ++i) {
                                ToneShape s;
                                // x = 6 gives -16 dBFS low and -10 high; x = -6 gives -10 low and
                                // -16 high. High minus low is x both times, and neither tone goes
                                // above -10.
                                s.lo_dbfs = xs[i] > 0 ? -10.0 - xs[i] : -10.0;
                                s.hi_dbfs = xs[i] > 0 ? -10.0 : -10.0 + xs[i];
                                points.push_back({xs[i], Sequence(kAllSymbols, tone, pause, s, Seed("twist", i))});
                            }
                            return points;
                        }});

    // White noise in the telephone band under the whole stream; the ratio is
    // the power of both tones to the power of the noise.
    families.push_back({"snr", false, [](double tone, double pause) {
                            std::vector<Point> points;
                            const std::vector<double> xs = Range(-6.0, 50.0, 1.0);
                            for (std::size_t i = 0; i < xs.size(); ++i) {
                                ToneShape s;
                                // Three rounds of the 16 symbols make 48 per point, so a single
                                // miss moves the rate by about 2 percent.
                                Point p{xs[i], Sequence(Repeat(kAllSymbols, 3), tone, pause, s, Seed("snr", i))};
                                Background noise;
                                // Solves the ratio for the noise. With both tones at -20 dBFS
                                // their power is 0.01; at x = 20 dB the noise power is 0.01 / 100,
                                // so the RMS is 0.01.
                                noise.rms = std::sqrt(TonePower(s) / std::pow(10.0, xs[i] / 10.0));
                                // A separate name keeps the noise from sharing its seed with the
                                // tone phases of the same point.
                                noise.seed = Seed("snr-noise", i);
                                p.scene.backgrounds.push_back(noise);
                                points.push_back(p);
                            }
                            return points;
                        }});

    families.push_back(
        {"tone_ms", false, [](double, double) {
             std::vector<Point> points;
             std::vector<double> xs = Range(10.0, 120.0, 2.0);
             for (double x : {140.0, 160.0, 200.0, 250.0, 300.0, 400.0, 500.0, 700.0, 1000.0, 1500.0, 2000.0, 3000.0,
                              5000.0})
                 xs.push_back(x);
             for (std::size_t i = 0; i < xs.size(); ++i) {
                 // Long tones use eight symbols instead of 16 to limit the length: at 5000 ms with
                 // 200 ms pauses, that is about 42 s rather than 83. These eight still cover the
                 // four rows and the four columns.
                 const std::string symbols = xs[i] > 120.0 ? std::string("159D*0#A") : kAllSymbols;
                 points.push_back({xs[i], Sequence(symbols, xs[i], 200.0, ToneShape(), Seed("tone_ms", i))});
             }
             return points;
         }});

    // Pauses between tones of the nominal length; every symbol comes twice,
    // so half of the pauses separate equal symbols.
    families.push_back(
        {"pause_ms", false, [](double tone, double) {
             std::vector<Point> points;
             std::vector<double> xs = Range(0.0, 120.0, 2.0);
             for (double x : {150.0, 200.0, 300.0, 500.0})
                 xs.push_back(x);
             // Gives "00112233" and so on, 32 symbols. At a pause of 0 ms the two bursts of a pair
             // touch, yet both are still listed as sent.
             std::string symbols;
             for (char c : kAllSymbols)
                 symbols += std::string(2, c);
             for (std::size_t i = 0; i < xs.size(); ++i)
                 points.push_back({xs[i], Sequence(symbols, tone, xs[i], ToneShape(), Seed("pause_ms", i))});
             return points;
         }});

    // A break of x ms in the middle of a tone: two halves of the nominal
    // length each (one tone of twice that length at 0 ms), and one symbol
    // should come out.
    families.push_back(
        {"break_ms", false, [](double tone, double pause) {
             std::vector<Point> points;
             const std::vector<double> xs = Range(0.0, 20.0, 1.0);
             for (std::size_t i = 0; i < xs.size(); ++i) {
                 // The pause is widened by x because the second half will end x ms later. With a
                 // 45 ms tone, a 55 ms pause and x = 10, the halves run from 200 to 245 ms and
                 // from 255 to 300 ms, and the next symbol starts at 355 ms, so 55 ms of silence
                 // remain.
                 Point p{xs[i], Sequence(kAllSymbols, 2.0 * tone, pause + xs[i], ToneShape(), Seed("break_ms", i))};
                 if (xs[i] > 0.0) {
                     std::vector<ToneBurst> halves;
                     for (const ToneBurst& t : p.scene.tones) {
                         ToneBurst first = t, second = t;
                         first.duration_s = second.duration_s = t.duration_s / 2.0;
                         second.start_s = t.start_s + t.duration_s / 2.0 + xs[i] * 0.001;
                         // The second half goes on in phase, as if the tone were gated.
                         const double gap = second.start_s - t.start_s;
                         // gap runs from start to start, so it holds the first half as well as the
                         // break. At 697 Hz and 55 ms the phase advances by 38.335 cycles, which
                         // is where an unbroken tone would be.
                         second.phase_lo += 2.0 * kPi * t.freq_lo_hz * gap;
                         second.phase_hi += 2.0 * kPi * t.freq_hi_hz * gap;
                         halves.push_back(first);
                         halves.push_back(second);
                     }
                     // Swapped in after the loop, which still reads the old list. sent stays as
                     // Sequence set it, one symbol for each pair of halves.
                     p.scene.tones = halves;
                 }
                 points.push_back(p);
             }
             return points;
         }});

    // Extra symbols on input without tones: noise, and speech-like sound.
    families.push_back({"noise_only", false, [](double, double) {
                            std::vector<Point> points;
                            const std::vector<double> xs = {-50.0, -40.0, -30.0, -20.0, -10.0};
                            for (std::size_t i = 0; i < xs.size(); ++i) {
                                Point p{xs[i], Quiet(30.0)};
                                Background noise;
                                noise.rms = DbfsToAmplitude(xs[i]);
                                noise.seed = Seed("noise_only", i);
                                p.scene.backgrounds.push_back(noise);
                                points.push_back(p);
                            }
                            return points;
                        }});
    families.push_back({"speech", false, [](double, double) {
                            std::vector<Point> points;
                            const std::vector<double> xs = {-40.0, -30.0, -20.0, -10.0};
                            for (std::size_t i = 0; i < xs.size(); ++i) {
                                // Two minutes for each level; with nothing sent, a longer scene
                                // just gives more chances for a false symbol.
                                Point p{xs[i], Quiet(120.0)};
                                Background speech;
                                speech.kind = BackgroundKind::kSpeech;
                                speech.rms = DbfsToAmplitude(xs[i]);
                                speech.seed = Seed("speech", i);
                                p.scene.backgrounds.push_back(speech);
                                points.push_back(p);
                            }
                            return points;
                        }});

    // A press x dB weaker than the one whose end lies 100 ms before it: loud
    // presses at -6 dBFS per tone, each followed by a weak one of another
    // symbol.
    families.push_back({"level_step", false, [](double tone, double) {
                            std::vector<Point> points;
                            const std::vector<double> xs = Range(0.0, 40.0, 1.0);
                            const std::string pairs = "1D5A9*0#";
                            for (std::size_t i = 0; i < xs.size(); ++i) {
                                // Laid out by hand, because Sequence gives its tones one common
                                // level and one pause.
                                Scene scene;
                                double t = kLeadS;
                                std::mt19937 random(Seed("level_step", i));
                                std::uniform_real_distribution<double> phase(0.0, 2.0 * kPi);
                                for (std::size_t k = 0; k < pairs.size(); ++k) {
                                    // Even positions are the loud presses and odd ones the weak:
                                    // at x = 20 they are at -6 and -26 dBFS per tone.
                                    const double level = k % 2 == 0 ? -6.0 : -6.0 - xs[i];
                                    int row = 0, column = 0;
                                    SymbolTones(pairs[k], &row, &column);
                                    ToneBurst b;
                                    b.start_s = t;
                                    b.duration_s = tone * 0.001;
                                    b.freq_lo_hz = kLowGroupHz[row];
                                    b.freq_hi_hz = kHighGroupHz[column];
                                    b.amp_lo = b.amp_hi = DbfsToAmplitude(level);
                                    b.phase_lo = phase(random);
                                    b.phase_hi = phase(random);
                                    scene.tones.push_back(b);
                                    // 100 ms follow a loud press and 400 ms a weak one, so each
                                    // pair stands apart from the next. With 45 ms tones, the first
                                    // loud press starts at 0.2 s, its weak one at 0.345 and the
                                    // next loud one at 0.79.
                                    t += tone * 0.001 + (k % 2 == 0 ? 0.1 : 0.4);
                                }
                                scene.length_s = t + kTailS;
                                scene.sent = pairs;
                                points.push_back({xs[i], scene});
                            }
                            return points;
                        }});

    // Dial tone (350 + 440 Hz) under the whole stream, each of its tones x dB
    // above each DTMF tone (-20 dBFS).
    families.push_back({"dial_tone", false, [](double tone, double pause) {
                            std::vector<Point> points;
                            const std::vector<double> xs = Range(-10.0, 20.0, 1.0);
                            for (std::size_t i = 0; i < xs.size(); ++i) {
                                Point p{xs[i], Sequence(kAllSymbols, tone, pause, ToneShape(), Seed("dial_tone", i))};
                                // The dial tone goes in as one more burst, using the low and high
                                // fields for its two frequencies. It is added after Sequence has
                                // filled sent, so it is not expected as a symbol.
                                ToneBurst dial;
                                // Taken from the finished scene, so the burst is as long as the
                                // lead, the symbols and the tail together.
                                dial.duration_s = p.scene.length_s;
                                dial.freq_lo_hz = 350.0;
                                dial.freq_hi_hz = 440.0;
                                dial.amp_lo = dial.amp_hi = DbfsToAmplitude(kNominalLevel + xs[i]);
                                p.scene.tones.push_back(dial);
                                points.push_back(p);
                            }
                            return points;
                        }});

    // A constant offset of channel 0, in percent of full scale.
    families.push_back({"dc_offset", false, [](double tone, double pause) {
                            std::vector<Point> points;
                            const std::vector<double> xs = Range(-50.0, 50.0, 5.0);
                            for (std::size_t i = 0; i < xs.size(); ++i) {
                                Point p{xs[i], Sequence(kAllSymbols, tone, pause, ToneShape(), Seed("dc_offset", i))};
                                // Percent to a fraction of full scale: 50 becomes 0.5. With one
                                // channel shifted, the offset does not cancel in a channel
                                // difference.
                                p.scene.dc_ch0 = xs[i] * 0.01;
                                points.push_back(p);
                            }
                            return points;
                        }});

    // Talk-off with real voices: espeak-ng segments at -12, -18 and -24 dBFS
    // active level in turn; x is the segment's number.
    families.push_back({"espeak", false, [&speech](double, double) {
                            std::vector<Point> points;
                            // speech is captured by reference, so the caller's vector must outlive
                            // the returned families. If it is empty, this family has no points.
                            for (std::size_t i = 0; i < speech.size(); ++i) {
                                const Clip& clip = *speech[i].clip;
                                // x counts from 1, and the scene lasts as long as the clip: its
                                // samples divided by its rate.
                                Point p{static_cast<double>(i + 1),
                                        Quiet(static_cast<double>(clip.samples.size()) / clip.rate)};
                                Background b;
                                b.kind = BackgroundKind::kClip;
                                b.clip = speech[i].clip;
                                // i % 3 cycles through the levels: segments 1, 2 and 3 get -12,
                                // -18 and -24 dBFS, and segment 4 is back at -12.
                                b.rms = DbfsToAmplitude(-12.0 - 6.0 * static_cast<double>(i % 3));
                                p.scene.backgrounds.push_back(b);
                                points.push_back(p);
                            }
                            return points;
                        }});

    // Talk-off with music: ten pieces of 30 s at -30 ... -10 dBFS RMS.
    families.push_back({"music", false, [](double, double) {
                            std::vector<Point> points;
                            // The level repeats after five pieces, so pieces 1 and 6 are both at
                            // -10 dBFS but have different seeds.
                            for (int i = 0; i < 10; ++i)
                                points.push_back(BackgroundOnly(i + 1, 30.0, BackgroundKind::kMusic,
                                                                DbfsToAmplitude(-10.0 - 5.0 * (i % 5)),
                                                                Seed("music", static_cast<std::size_t>(i))));
                            return points;
                        }});

    // The channel-difference cases of this decoder. The tone in both
    // channels equally must give nothing, so nothing counts as sent.
    families.push_back({"ch_both", true, [](double tone, double pause) {
                            std::vector<Point> points;
                            const std::vector<double> xs = Range(-40.0, -4.0, 2.0);
                            for (std::size_t i = 0; i < xs.size(); ++i) {
                                ToneShape s;
                                s.lo_dbfs = s.hi_dbfs = xs[i];
                                Point p{xs[i], Sequence(kAllSymbols, tone, pause, s, Seed("ch_both", i))};
                                p.scene.tone_gain_ch1 = 1.0;
                                // Sequence has listed the 16 symbols as sent; left there, each
                                // tone that rightly yields nothing would count as a miss.
                                p.scene.sent.clear();
                                points.push_back(p);
                            }
                            return points;
                        }});
    families.push_back({"ch1_only", true, [](double tone, double pause) {
                            std::vector<Point> points;
                            const std::vector<double> xs = Range(-40.0, -4.0, 2.0);
                            for (std::size_t i = 0; i < xs.size(); ++i) {
                                ToneShape s;
                                s.lo_dbfs = s.hi_dbfs = xs[i];
                                Point p{xs[i], Sequence(kAllSymbols, tone, pause, s, Seed("ch1_only", i))};
                                // Moves the tones from channel 0 to channel 1. Unlike in
                                // "ch_both", sent is kept, so the symbols are expected.
                                p.scene.tone_gain_ch0 = 0.0;
                                p.scene.tone_gain_ch1 = 1.0;
                                points.push_back(p);
                            }
                            return points;
                        }});
    // Two families from one body; kind and name are captured by value since both end with their
    // loop pass.
    for (const BackgroundKind kind : {BackgroundKind::kSpeech, BackgroundKind::kNoise}) {
        const std::string name = kind == BackgroundKind::kSpeech ? "ch1_speech" : "ch1_noise";
        families.push_back(
            {name, true, [=](double tone, double pause) {
                 std::vector<Point> points;
                 const std::vector<double> xs = Range(-60.0, 0.0, 2.0);
                 for (std::size_t i = 0; i < xs.size(); ++i) {
                     Point p{xs[i], Sequence(Repeat(kAllSymbols, 2), tone, pause, ToneShape(), Seed(name, i))};
                     Background b;
                     b.kind = kind;
                     b.rms = DbfsToAmplitude(xs[i]);
                     b.seed = Seed(name + "-bg", i);
                     // The background goes to channel 1 alone, while the tones stay as Sequence
                     // made them.
                     b.gain_ch0 = 0.0;
                     b.gain_ch1 = 1.0;
                     p.scene.backgrounds.push_back(b);
                     points.push_back(p);
                 }
                 return points;
             }});
    }
    // Speech-like sound in both channels equally, the tone in channel 0
    // only: the difference holds the tone alone.
    families.push_back({"ch_common_speech", true, [](double tone, double pause) {
                            std::vector<Point> points;
                            const std::vector<double> xs = Range(-60.0, -6.0, 2.0);
                            for (std::size_t i = 0; i < xs.size(); ++i) {
                                Point p{xs[i], Sequence(Repeat(kAllSymbols, 2), tone, pause, ToneShape(),
                                                        Seed("ch_common_speech", i))};
                                Background b;
                                b.kind = BackgroundKind::kSpeech;
                                b.rms = DbfsToAmplitude(xs[i]);
                                // The suffix gives the background its own seed, apart from the one
                                // for the tone phases.
                                b.seed = Seed("ch_common_speech-bg", i);
                                b.gain_ch0 = b.gain_ch1 = 1.0;
                                p.scene.backgrounds.push_back(b);
                                points.push_back(p);
                            }
                            return points;
                        }});
    // Partial cancellation: channel 1 carries the same tone, in phase, x dB
    // below channel 0 (0 dB cancels it completely).
    families.push_back({"partial_cancel", true, [](double tone, double pause) {
                            std::vector<Point> points;
                            const std::vector<double> xs = Range(-40.0, 0.0, 1.0);
                            for (std::size_t i = 0; i < xs.size(); ++i) {
                                ToneShape s;
                                s.lo_dbfs = s.hi_dbfs = -10.0;
                                Point p{xs[i], Sequence(kAllSymbols, tone, pause, s, Seed("partial_cancel", i))};
                                // Used here as a plain ratio from decibels: -20 dB gives 0.1, so
                                // the channel difference keeps 0.9 of the tone, and -6 dB leaves
                                // about half. At 0 dB nothing is left, though sent still lists the
                                // symbols.
                                p.scene.tone_gain_ch1 = DbfsToAmplitude(xs[i]);
                                points.push_back(p);
                            }
                            return points;
                        }});
    return families;
}

}  // namespace quality
}  // namespace dtmf
