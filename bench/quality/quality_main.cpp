// dtmf_quality: the detection-quality report. Synthesises families of test
// signals modelled on the usual receiver tests, runs them through this
// library's decoder (record defaults and the tool's presets) and through
// SpanDSP when it is built in, scores every run and writes
//   results.csv  one line per test point and decoder,
//   configs.csv  the decoders, in the order of the table,
//   summary.csv  the figures of the table, one per line,
//   summary.md   the table as markdown.
// The telephone receiver (DTMF_OPTION_TELEPHONE) is rated at 8000 Hz mono
// and at 44100 Hz stereo, and the talk-off families add real voices from
// espeak-ng when it is installed.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "decoder_runs.h"
#include "dtmf.h"
#include "espeak_speech.h"
#include "interface/module_state.h"
#include "scoring.h"
#include "signal_synthesis.h"

#if defined(DTMF_QUALITY_HAVE_PRESETS)
#include "presets.h"
#endif

namespace dtmf {
namespace quality {
namespace {

constexpr int kLibraryRate = 44100;
constexpr int kSpanDspRate = 8000;
constexpr double kSpeechSegmentS = 75.0;  // eight voices: ten minutes
constexpr double kNominalLevel = -20.0;  // dBFS per tone
constexpr double kLeadS = 0.2;
constexpr double kTailS = 0.4;
const std::string kAllSymbols = kSymbolChars;

// ---------------------------------------------------------------- decoders

enum class Receiver { kLibrary, kTelephone, kSpanDsp };

struct Config {
    std::string key;    // column key in the CSV files
    std::string title;  // column heading in the table
    bool library = true;  // this library's decoder, either receiver
    Receiver receiver = Receiver::kLibrary;
    int rate = kLibraryRate;
    bool stereo = true;
    ::cDTMFparameters params{};
    double tone_ms = 45.0;  // timing of the families that do not vary it
    double pause_ms = 55.0;
};

// Sets one decoder field of a record by name; false for an unknown name.
bool SetField(::cDTMFparameters* p, const std::string& name, double v)
{
    const auto i16 = [v](int16_t* f) { *f = static_cast<int16_t>(v); };
    const auto f32 = [v](float* f) { *f = static_cast<float>(v); };
    if (name == "m_nMinToneDuration")
        i16(&p->m_nMinToneDuration);
    else if (name == "m_nMaxToneDuration")
        i16(&p->m_nMaxToneDuration);
    else if (name == "m_nMinPauseDuration")
        i16(&p->m_nMinPauseDuration);
    else if (name == "m_nMaxPauseDuration")
        i16(&p->m_nMaxPauseDuration);
    else if (name == "m_fMinBurstLevel")
        f32(&p->m_fMinBurstLevel);
    else if (name == "m_fMinToneLevel")
        f32(&p->m_fMinToneLevel);
    else if (name == "m_fMaxTwist")
        f32(&p->m_fMaxTwist);
    else if (name == "m_fSilenceLevel")
        f32(&p->m_fSilenceLevel);
    else if (name == "m_fMaxFreqDeviation")
        f32(&p->m_fMaxFreqDeviation);
    else if (name == "m_fGoodFreqDeviation")
        f32(&p->m_fGoodFreqDeviation);
    else if (name == "m_fValidBlockRatio")
        f32(&p->m_fValidBlockRatio);
    else if (name == "m_fMajorityRatio")
        f32(&p->m_fMajorityRatio);
    else if (name == "m_fReserved")
        f32(&p->m_fReserved);
    else
        return false;
    return true;
}

// "--try BASE:FIELD=VALUE,..." adds a column "try": the configuration of
// that key (defaults, preset_keypad, ...) with the fields changed.
bool AddTrial(std::vector<Config>* configs, const std::string& request)
{
    const std::size_t colon = request.find(':');
    const std::string base = request.substr(0, colon);
    const Config* from = nullptr;
    for (const Config& c : *configs)
        if (c.key == base && c.library)
            from = &c;
    if (from == nullptr)
        return false;
    Config trial = *from;
    trial.key = "try";
    trial.title = "try: " + request;
    std::string rest = colon == std::string::npos ? std::string() : request.substr(colon + 1);
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string item = rest.substr(0, comma);
        rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
        const std::size_t eq = item.find('=');
        if (eq == std::string::npos || !SetField(&trial.params, item.substr(0, eq), std::atof(item.c_str() + eq + 1)))
            return false;
    }
    configs->push_back(trial);
    return true;
}

std::vector<Config> Configs()
{
    std::vector<Config> configs;
    Config defaults;
    defaults.key = "defaults";
    defaults.title = "record defaults";
    DTMF_DefaultParameters(&defaults.params);
    configs.push_back(defaults);
#if defined(DTMF_QUALITY_HAVE_PRESETS)
    std::size_t count = 0;
    const tool::Preset* presets = tool::Presets(&count);
    for (std::size_t i = 0; i < count; ++i) {
        Config c;
        c.key = std::string("preset_") + presets[i].name;
        c.title = std::string("preset `") + presets[i].name + "`";
        presets[i].fill(&c.params);
        c.params.m_nSampleRate = kLibraryRate;
        c.params.m_nBytePerINSample = 2;
        configs.push_back(c);
    }
#endif
    for (const int rate : {8000, 44100}) {
        Config t;
        t.receiver = Receiver::kTelephone;
        t.rate = rate;
        t.stereo = rate != 8000;
        t.key = rate == 8000 ? "telephone_8k" : "telephone_44k";
        t.title = rate == 8000 ? "telephone 8 kHz mono" : "telephone 44.1 kHz stereo";
        DTMF_TelephoneParameters(&t.params);
        t.params.m_nSampleRate = rate;
        configs.push_back(t);
    }
    if (HaveSpanDsp()) {
        Config s;
        s.key = "spandsp";
        s.title = "SpanDSP";
        s.library = false;
        s.receiver = Receiver::kSpanDsp;
        s.rate = kSpanDspRate;
        s.stereo = false;
        configs.push_back(s);
    }
    return configs;
}

// ------------------------------------------------------------------ scenes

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
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> phase(0.0, 6.283185307179586);
    Scene scene;
    double t = kLeadS;
    for (char c : symbols) {
        int row = 0, column = 0;
        SymbolTones(c, &row, &column);
        ToneBurst b;
        b.start_s = t;
        b.duration_s = tone_ms * 0.001;
        b.freq_lo_hz = kLowGroupHz[row] * (1.0 + shape.lo_offset_pct * 0.01);
        b.freq_hi_hz = kHighGroupHz[column] * (1.0 + shape.hi_offset_pct * 0.01);
        b.amp_lo = DbfsToAmplitude(shape.lo_dbfs);
        b.amp_hi = DbfsToAmplitude(shape.hi_dbfs);
        b.phase_lo = phase(random);
        b.phase_hi = phase(random);
        scene.tones.push_back(b);
        t += (tone_ms + pause_ms) * 0.001;
    }
    scene.length_s = t - pause_ms * 0.001 + kTailS;
    scene.sent = symbols;
    return scene;
}

Scene Quiet(double length_s)
{
    Scene scene;
    scene.length_s = length_s;
    return scene;
}

// Power of the two tones of a shape, full-scale sine peak 1.0.
double TonePower(const ToneShape& s)
{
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

// ---------------------------------------------------------------- families

struct Point {
    double x = 0.0;
    Scene scene;
};

struct Family {
    std::string name;
    bool stereo_only = false;  // the channel-difference cases
    std::function<std::vector<Point>(double tone_ms, double pause_ms)> points;
};

std::vector<double> Range(double from, double to, double step)
{
    std::vector<double> xs;
    const int n = static_cast<int>(std::floor((to - from) / step + 0.5));
    for (int i = 0; i <= n; ++i)
        xs.push_back(std::round((from + i * step) * 1000.0) / 1000.0);
    return xs;
}

uint32_t Seed(const std::string& family, std::size_t index)
{
    uint32_t h = 2166136261u;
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

std::vector<Family> Families(const std::vector<SpeechSegment>& speech)
{
    std::vector<Family> families;

    families.push_back({"level", false, [](double tone, double pause) {
                            std::vector<Point> points;
                            const std::vector<double> xs =
                                Range(-60.0, -3.0, 1.0);  // above -6 dBFS the sum clips
                            for (std::size_t i = 0; i < xs.size(); ++i) {
                                ToneShape s;
                                s.lo_dbfs = s.hi_dbfs = xs[i];
                                points.push_back({xs[i], Sequence(kAllSymbols, tone, pause, s, Seed("level", i))});
                            }
                            return points;
                        }});

    for (int group = 0; group < 2; ++group) {
        for (int k = 0; k < 4; ++k) {
            const double hz = group == 0 ? kLowGroupHz[k] : kHighGroupHz[k];
            const std::string name = "freq_" + std::to_string(static_cast<int>(hz));
            std::string symbols;
            for (char c : kAllSymbols) {
                int row = 0, column = 0;
                SymbolTones(c, &row, &column);
                if ((group == 0 ? row : column) == k)
                    symbols += c;
            }
            families.push_back(
                {name, false, [=](double tone, double pause) {
                     std::vector<Point> points;
                     const std::vector<double> xs = Range(-7.0, 7.0, 0.1);
                     for (std::size_t i = 0; i < xs.size(); ++i) {
                         ToneShape s;
                         (group == 0 ? s.lo_offset_pct : s.hi_offset_pct) = xs[i];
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
                                Point p{xs[i], Sequence(Repeat(kAllSymbols, 3), tone, pause, s, Seed("snr", i))};
                                Background noise;
                                noise.rms = std::sqrt(TonePower(s) / std::pow(10.0, xs[i] / 10.0));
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
                 Point p{xs[i], Sequence(kAllSymbols, 2.0 * tone, pause + xs[i], ToneShape(), Seed("break_ms", i))};
                 if (xs[i] > 0.0) {
                     std::vector<ToneBurst> halves;
                     for (const ToneBurst& t : p.scene.tones) {
                         ToneBurst first = t, second = t;
                         first.duration_s = second.duration_s = t.duration_s / 2.0;
                         second.start_s = t.start_s + t.duration_s / 2.0 + xs[i] * 0.001;
                         // The second half goes on in phase, as if the tone were gated.
                         const double gap = second.start_s - t.start_s;
                         second.phase_lo += 2.0 * 3.14159265358979323846 * t.freq_lo_hz * gap;
                         second.phase_hi += 2.0 * 3.14159265358979323846 * t.freq_hi_hz * gap;
                         halves.push_back(first);
                         halves.push_back(second);
                     }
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
                                Scene scene;
                                double t = kLeadS;
                                std::mt19937 random(Seed("level_step", i));
                                std::uniform_real_distribution<double> phase(0.0, 6.283185307179586);
                                for (std::size_t k = 0; k < pairs.size(); ++k) {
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
                                ToneBurst dial;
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
                                p.scene.dc_ch0 = xs[i] * 0.01;
                                points.push_back(p);
                            }
                            return points;
                        }});

    // Talk-off with real voices: espeak-ng segments at -12, -18 and -24 dBFS
    // active level in turn; x is the segment's number.
    families.push_back({"espeak", false, [&speech](double, double) {
                            std::vector<Point> points;
                            for (std::size_t i = 0; i < speech.size(); ++i) {
                                const Clip& clip = *speech[i].clip;
                                Point p{static_cast<double>(i + 1),
                                        Quiet(static_cast<double>(clip.samples.size()) / clip.rate)};
                                Background b;
                                b.kind = BackgroundKind::kClip;
                                b.clip = speech[i].clip;
                                b.rms = DbfsToAmplitude(-12.0 - 6.0 * static_cast<double>(i % 3));
                                p.scene.backgrounds.push_back(b);
                                points.push_back(p);
                            }
                            return points;
                        }});

    // Talk-off with music: ten pieces of 30 s at -30 ... -10 dBFS RMS.
    families.push_back({"music", false, [](double, double) {
                            std::vector<Point> points;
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
                                p.scene.tone_gain_ch0 = 0.0;
                                p.scene.tone_gain_ch1 = 1.0;
                                points.push_back(p);
                            }
                            return points;
                        }});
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
                                p.scene.tone_gain_ch1 = DbfsToAmplitude(xs[i]);
                                points.push_back(p);
                            }
                            return points;
                        }});
    return families;
}

// ---------------------------------------------------------------- running

struct Row {
    std::string family;
    std::string config;
    double x = 0.0;
    Score score;
    double seconds = 0.0;  // length of the stream
};

std::string Decode(const Config& c, const StereoPcm& pcm)
{
    switch (c.receiver) {
    case Receiver::kLibrary: return DecodeWithLibrary(c.params, pcm);
    case Receiver::kTelephone: return DecodeWithTelephone(c.params, pcm, !c.stereo);
    case Receiver::kSpanDsp: return DecodeWithSpanDsp(pcm);
    }
    return "?";
}

std::vector<Row> RunAll(const std::vector<Config>& configs, const std::vector<SpeechSegment>& speech,
                        const std::string& only_family, bool verbose)
{
    std::vector<Row> rows;
    // Configurations with the same timing share their scenes; a scene is
    // rendered once per rate.
    std::map<std::pair<double, double>, std::vector<const Config*>> by_timing;
    for (const Config& c : configs)
        by_timing[{c.tone_ms, c.pause_ms}].push_back(&c);
    for (const Family& family : Families(speech)) {
        if (!only_family.empty() && family.name.rfind(only_family, 0) != 0)
            continue;
        for (const auto& group : by_timing) {
            const std::vector<Point> points = family.points(group.first.first, group.first.second);
            for (const Point& point : points) {
                std::map<int, StereoPcm> renders;
                for (const Config* c : group.second) {
                    if (family.stereo_only && !c->stereo)
                        continue;
                    const int rate = c->rate;
                    if (renders.find(rate) == renders.end())
                        renders[rate] = Render(point.scene, rate);
                    const StereoPcm& pcm = renders[rate];
                    const std::string got = Decode(*c, pcm);
                    Row row;
                    row.family = family.name;
                    row.config = c->key;
                    row.x = point.x;
                    row.score = ScoreSymbols(point.scene.sent, got);
                    row.seconds = point.scene.length_s;
                    rows.push_back(row);
                    if (verbose)
                        std::printf("%s %s x=%g sent=%s got=%s\n", family.name.c_str(), c->key.c_str(), point.x,
                                    point.scene.sent.c_str(), got.c_str());
                }
            }
        }
    }
    return rows;
}

// ---------------------------------------------------------------- summary

std::vector<const Row*> Select(const std::vector<Row>& rows, const std::string& family, const std::string& config)
{
    std::vector<const Row*> out;
    for (const Row& r : rows)
        if (r.family == family && r.config == config)
            out.push_back(&r);
    std::sort(out.begin(), out.end(), [](const Row* a, const Row* b) { return a->x < b->x; });
    return out;
}

bool Perfect(const Row& r)
{
    return r.score.correct == r.score.sent && r.score.substituted == 0 && r.score.extra == 0;
}

// At least 95 % right and at most 5 % wrong symbols.
bool Good(const Row& r)
{
    const double sent = r.score.sent;
    return r.score.correct >= 0.95 * sent && r.score.substituted + r.score.extra <= 0.05 * sent;
}

struct Span {
    bool found = false;  // the reference point passes
    double lo = 0.0, hi = 0.0;
    bool lo_open = false, hi_open = false;  // passes up to the end of the range tested
};

// The run of passing points around the one nearest to x_ref.
Span Contiguous(const std::vector<const Row*>& rows, double x_ref, const std::function<bool(const Row&)>& pass)
{
    Span span;
    if (rows.empty())
        return span;
    std::size_t ref = 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (std::fabs(rows[i]->x - x_ref) < std::fabs(rows[ref]->x - x_ref))
            ref = i;
    if (!pass(*rows[ref]))
        return span;
    span.found = true;
    std::size_t lo = ref, hi = ref;
    while (lo > 0 && pass(*rows[lo - 1]))
        --lo;
    while (hi + 1 < rows.size() && pass(*rows[hi + 1]))
        ++hi;
    span.lo = rows[lo]->x;
    span.hi = rows[hi]->x;
    span.lo_open = lo == 0;
    span.hi_open = hi + 1 == rows.size();
    return span;
}

std::string Fmt(const char* format, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    std::string s = buf;
    // A typographic minus reads better in the table.
    if (!s.empty() && s[0] == '-')
        s = "\xE2\x88\x92" + s.substr(1);
    return s;
}

struct Figure {
    std::string metric;
    std::vector<std::string> cells;  // one per configuration
    std::string standard;
};

std::string TotalDetections(const std::vector<const Row*>& rows, double* minutes)
{
    int extra = 0;
    double seconds = 0.0;
    for (const Row* r : rows) {
        extra += r->score.Detected();
        seconds += r->seconds;
    }
    *minutes = seconds / 60.0;
    return std::to_string(extra);
}

std::vector<Figure> Summarise(const std::vector<Row>& rows, const std::vector<Config>& configs)
{
    std::vector<Figure> figures;
    auto add = [&](const std::string& metric, const std::string& standard,
                   const std::function<std::string(const Config&)>& cell) {
        Figure f;
        f.metric = metric;
        f.standard = standard;
        for (const Config& c : configs)
            f.cells.push_back(cell(c));
        figures.push_back(f);
    };
    auto library_only = [](const Config& c, const std::function<std::string()>& body) {
        return c.stereo ? body() : std::string("n/a (mono)");
    };

    add("input", "", [](const Config& c) {
        return Fmt("%g kHz", c.rate / 1000.0) + (c.stereo ? " stereo" : " mono");
    });
    add("timing of the fixed-timing families", "",
        [](const Config& c) { return Fmt("%.0f", c.tone_ms) + " ms tone, " + Fmt("%.0f", c.pause_ms) + " ms pause"; });
    add("lowest level detected (per tone)",
        "\xE2\x88\x92"
        "25 dBm0 ("
        "\xE2\x88\x92"
        "28 dBFS) and above",
        [&](const Config& c) {
            const Span s = Contiguous(Select(rows, "level", c.key), kNominalLevel, Perfect);
            if (!s.found)
                return std::string("fails at nominal");
            return Fmt("%.0f dBFS", s.lo) + " (" + Fmt("%.0f dBm0", s.lo + 3.14) + ")" +
                   (s.lo_open ? " or lower" : "") + (s.hi_open ? std::string() : ", up to " + Fmt("%.0f dBFS", s.hi));
        });
    add("dynamic range (every symbol right)", "\xE2\x89\xA5 40 dB (\xE2\x88\x92" "3 \xE2\x80\xA6 \xE2\x88\x92" "43 dBFS)",
        [&](const Config& c) {
            const Span s = Contiguous(Select(rows, "level", c.key), kNominalLevel, Perfect);
            if (!s.found)
                return std::string("fails at nominal");
            return Fmt("%.0f dB", s.hi - s.lo) + " (" + Fmt("%.0f", s.lo) + " \xE2\x80\xA6 " + Fmt("%.0f dBFS", s.hi) +
                   ")";
        });
    add("press found 100 ms after one x dB louder (\xE2\x88\x92" "6 dBFS): largest x",
        "30 dB", [&](const Config& c) {
            const Span s = Contiguous(Select(rows, "level_step", c.key), 0.0, Perfect);
            if (!s.found)
                return std::string("fails at 0 dB");
            return Fmt("%.0f dB", s.hi) + (s.hi_open ? "+" : "");
        });
    for (int group = 0; group < 2; ++group) {
        for (int k = 0; k < 4; ++k) {
            const int hz = static_cast<int>(group == 0 ? kLowGroupHz[k] : kHighGroupHz[k]);
            const std::string family = "freq_" + std::to_string(hz);
            // Beyond the midpoint to a neighbouring tone of the group the tone
            // belongs to the neighbour, and detecting that is right.
            const double* groupHz = group == 0 ? kLowGroupHz : kHighGroupHz;
            const double below = k > 0 ? 50.0 * (groupHz[k - 1] - groupHz[k]) / groupHz[k] : -100.0;
            const double above = k < 3 ? 50.0 * (groupHz[k + 1] - groupHz[k]) / groupHz[k] : 100.0;
            add("bandwidth " + std::to_string(hz) + " Hz: accepted (nothing detected)",
                "accept \xC2\xB1"
                "1.5 %, reject beyond \xC2\xB1"
                "3.5 %",
                [&, family, below, above](const Config& c) {
                    std::vector<const Row*> r;
                    for (const Row* row : Select(rows, family, c.key))
                        if (row->x > below && row->x < above)
                            r.push_back(row);
                    const Span s = Contiguous(r, 0.0, Perfect);
                    if (!s.found)
                        return std::string("fails at nominal");
                    // The innermost offsets from which outwards nothing at all is
                    // detected, up to the midpoints.
                    std::string reject_lo = "none", reject_hi = "none";
                    bool substituted = false;
                    for (const Row* row : r)
                        if (row->score.substituted > 0)
                            substituted = true;
                    for (std::size_t i = 0; i < r.size() && r[i]->x < 0; ++i) {
                        if (r[i]->score.Detected() > 0)
                            break;
                        reject_lo = "\xE2\x89\xA4" + Fmt("%.1f", r[i]->x);
                    }
                    for (std::size_t i = r.size(); i-- > 0 && r[i]->x > 0;) {
                        if (r[i]->score.Detected() > 0)
                            break;
                        reject_hi = "\xE2\x89\xA5" + Fmt("+%.1f", r[i]->x);
                    }
                    return Fmt("%.1f", s.lo) + " \xE2\x80\xA6 " + Fmt("+%.1f", s.hi) + " % (" + reject_lo + ", " +
                           reject_hi + " %)" + (substituted ? " subst." : "");
                });
        }
    }
    add("twist accepted: high group louder / low group louder", "high 4 dB, low 8 dB", [&](const Config& c) {
        const Span s = Contiguous(Select(rows, "twist", c.key), 0.0, Perfect);
        if (!s.found)
            return std::string("fails at nominal");
        return Fmt("%.1f dB", s.hi) + (s.hi_open ? "+" : "") + " / " + Fmt("%.1f dB", -s.lo) + (s.lo_open ? "+" : "");
    });
    add("lowest SNR (\xE2\x89\xA5 95 % right, \xE2\x89\xA4 5 % wrong)", "15 dB", [&](const Config& c) {
        const Span s = Contiguous(Select(rows, "snr", c.key), 50.0, Good);
        if (!s.found)
            return std::string("fails at 50 dB");
        return Fmt("%.0f dB", s.lo) + (s.lo_open ? " or lower" : "");
    });
    add("extra or substituted symbols at SNR \xE2\x89\xA5 10 dB", "none", [&](const Config& c) {
        int wrong = 0, sent = 0;
        for (const Row* r : Select(rows, "snr", c.key)) {
            if (r->x >= 10.0) {
                wrong += r->score.extra + r->score.substituted;
                sent += r->score.sent;
            }
        }
        return std::to_string(wrong) + " in " + std::to_string(sent) + " sent";
    });
    add("tone durations accepted (nothing at or below)", "accept \xE2\x89\xA5 40 ms, reject \xE2\x89\xA4 23 ms",
        [&](const Config& c) {
            const std::vector<const Row*> r = Select(rows, "tone_ms", c.key);
            const Span s = Contiguous(r, c.tone_ms, Perfect);
            if (!s.found)
                return std::string("fails at nominal");
            std::string none = "\xE2\x80\x93";
            for (std::size_t i = 0; i < r.size() && r[i]->score.Detected() == 0; ++i)
                none = Fmt("%.0f ms", r[i]->x);
            return Fmt("%.0f", s.lo) + " \xE2\x80\xA6 " + Fmt("%.0f ms", s.hi) + (s.hi_open ? "+" : "") + " (" + none +
                   ")";
        });
    add("shortest pause", "accept \xE2\x89\xA5 40 ms", [&](const Config& c) {
        const Span s = Contiguous(Select(rows, "pause_ms", c.key), 200.0, Perfect);
        if (!s.found)
            return std::string("fails at 200 ms");
        return Fmt("%.0f ms", s.lo);
    });
    add("longest break inside a tone bridged (one symbol)", "a break \xE2\x89\xA4 10 ms gives no second digit",
        [&](const Config& c) {
            const Span s = Contiguous(Select(rows, "break_ms", c.key), 0.0, Perfect);
            if (!s.found)
                return Fmt("n/a: rejects the unbroken %.0f ms tone", 2.0 * c.tone_ms);
            return Fmt("%.0f ms", s.hi) + (s.hi_open ? "+" : "");
        });
    add("dial tone 350 + 440 Hz: highest level above each tone", "10 dB", [&](const Config& c) {
        const Span s = Contiguous(Select(rows, "dial_tone", c.key), -10.0, Perfect);
        if (!s.found)
            return std::string("fails at \xE2\x88\x92" "10 dB");
        return Fmt("%.0f dB", s.hi) + (s.hi_open ? "+" : "");
    });
    add("DC offset in channel 0: largest without a fault", "no effect", [&](const Config& c) {
        const Span s = Contiguous(Select(rows, "dc_offset", c.key), 0.0, Perfect);
        if (!s.found)
            return std::string("fails at 0");
        return Fmt("%.0f", s.lo) + (s.lo_open ? " or less" : "") + " \xE2\x80\xA6 " + Fmt("+%.0f", s.hi) +
               (s.hi_open ? " or more" : "") + " % of full scale";
    });
    add("extra symbols on noise only (\xE2\x88\x92"
        "50 \xE2\x80\xA6 \xE2\x88\x92"
        "10 dBFS)",
        "none", [&](const Config& c) {
            double minutes = 0;
            const std::string n = TotalDetections(Select(rows, "noise_only", c.key), &minutes);
            return n + " in " + Fmt("%.1f", minutes) + " min";
        });
    add("extra symbols on speech-like sound (\xE2\x88\x92"
        "40 \xE2\x80\xA6 \xE2\x88\x92"
        "10 dBFS)",
        "as few as possible", [&](const Config& c) {
            double minutes = 0;
            const std::string n = TotalDetections(Select(rows, "speech", c.key), &minutes);
            return n + " in " + Fmt("%.1f", minutes) + " min";
        });
    add("extra symbols on espeak-ng speech (8 voices, \xE2\x88\x92" "12 \xE2\x80\xA6 \xE2\x88\x92" "24 dBFS)", "0 in 10 min",
        [&](const Config& c) {
            double minutes = 0;
            const std::vector<const Row*> r = Select(rows, "espeak", c.key);
            if (r.empty())
                return std::string("not run");
            const std::string n = TotalDetections(r, &minutes);
            return n + " in " + Fmt("%.1f", minutes) + " min";
        });
    add("extra symbols on music (\xE2\x88\x92" "30 \xE2\x80\xA6 \xE2\x88\x92" "10 dBFS)", "0", [&](const Config& c) {
        double minutes = 0;
        const std::string n = TotalDetections(Select(rows, "music", c.key), &minutes);
        return n + " in " + Fmt("%.1f", minutes) + " min";
    });
    add("tone in both channels equally (\xE2\x88\x92"
        "40 \xE2\x80\xA6 \xE2\x88\x92"
        "4 dBFS)",
        "", [&](const Config& c) {
            return library_only(c, [&] {
                double minutes = 0;
                const std::vector<const Row*> r = Select(rows, "ch_both", c.key);
                return TotalDetections(r, &minutes) + " of " + std::to_string(16 * r.size()) + " detected";
            });
        });
    add("tone in channel 1 only (\xE2\x88\x92"
        "40 \xE2\x80\xA6 \xE2\x88\x92"
        "4 dBFS)",
        "", [&](const Config& c) {
            return library_only(c, [&] {
                int correct = 0, sent = 0;
                for (const Row* r : Select(rows, "ch1_only", c.key)) {
                    correct += r->score.correct;
                    sent += r->score.sent;
                }
                return std::to_string(correct) + " of " + std::to_string(sent) + " detected";
            });
        });
    for (const char* family : {"ch1_speech", "ch1_noise"}) {
        const std::string what = std::string(family) == "ch1_speech" ? "speech-like" : "noise";
        add("tone in ch 0 ("
            "\xE2\x88\x92"
            "20 dBFS), " +
                what + " in ch 1: highest level",
            "", [&](const Config& c) {
                return library_only(c, [&] {
                    const Span s = Contiguous(Select(rows, family, c.key), -60.0, Good);
                    if (!s.found)
                        return std::string(
                            "fails at "
                            "\xE2\x88\x92"
                            "60 dBFS");
                    return Fmt("%.0f dBFS", s.hi) + (s.hi_open ? " or higher" : "");
                });
            });
    }
    add("tone in ch 0 (\xE2\x88\x92"
        "20 dBFS), speech-like in both channels: highest level",
        "", [&](const Config& c) {
            return library_only(c, [&] {
                const Span s = Contiguous(Select(rows, "ch_common_speech", c.key), -60.0, Good);
                if (!s.found)
                    return std::string(
                        "fails at \xE2\x88\x92"
                        "60 dBFS");
                return Fmt("%.0f dBFS", s.hi) + (s.hi_open ? " or higher" : "");
            });
        });
    add("partial cancellation: highest in-phase copy in ch 1", "", [&](const Config& c) {
        return library_only(c, [&] {
            const Span s = Contiguous(Select(rows, "partial_cancel", c.key), -40.0, Perfect);
            if (!s.found)
                return std::string(
                    "fails at "
                    "\xE2\x88\x92"
                    "40 dB");
            return Fmt("%.0f dB", s.hi) + " below ch 0";
        });
    });
    return figures;
}

// ---------------------------------------------------------------- output

bool WriteResults(const std::string& path, const std::vector<Row>& rows)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr)
        return false;
    std::fprintf(f, "family,config,x,sent,correct,missed,substituted,extra,seconds\n");
    for (const Row& r : rows)
        std::fprintf(f, "%s,%s,%g,%d,%d,%d,%d,%d,%g\n", r.family.c_str(), r.config.c_str(), r.x, r.score.sent,
                     r.score.correct, r.score.missed, r.score.substituted, r.score.extra, r.seconds);
    return std::fclose(f) == 0;
}

std::string CsvField(const std::string& s)
{
    std::string out = "\"";
    for (char c : s)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

bool WriteConfigs(const std::string& path, const std::vector<Config>& configs)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr)
        return false;
    std::fprintf(f, "key,title,tone_ms,pause_ms\n");
    for (const Config& c : configs)
        std::fprintf(f, "%s,%s,%g,%g\n", c.key.c_str(), CsvField(c.title).c_str(), c.tone_ms, c.pause_ms);
    return std::fclose(f) == 0;
}

bool WriteSummary(const std::string& dir, const std::vector<Figure>& figures, const std::vector<Config>& configs)
{
    FILE* csv = std::fopen((dir + "/summary.csv").c_str(), "w");
    FILE* md = std::fopen((dir + "/summary.md").c_str(), "w");
    if (csv == nullptr || md == nullptr) {
        if (csv != nullptr)
            std::fclose(csv);
        if (md != nullptr)
            std::fclose(md);
        return false;
    }
    std::fprintf(csv, "metric,config,value\n");
    std::fprintf(md, "| | ");
    for (const Config& c : configs)
        std::fprintf(md, "%s | ", c.title.c_str());
    std::fprintf(md, "usual receiver figure |\n|---|");
    for (std::size_t i = 0; i < configs.size(); ++i)
        std::fprintf(md, "---|");
    std::fprintf(md, "---|\n");
    for (const Figure& f : figures) {
        std::fprintf(md, "| %s | ", f.metric.c_str());
        for (std::size_t i = 0; i < configs.size(); ++i) {
            std::fprintf(md, "%s | ", f.cells[i].c_str());
            std::fprintf(csv, "%s,%s,%s\n", CsvField(f.metric).c_str(), configs[i].key.c_str(),
                         CsvField(f.cells[i]).c_str());
        }
        std::fprintf(md, "%s |\n", f.standard.c_str());
    }
    const bool ok_csv = std::fclose(csv) == 0;
    const bool ok_md = std::fclose(md) == 0;
    return ok_csv && ok_md;
}

int Main(int argc, char** argv)
{
    std::string out = "quality";
    std::string only_family;
    bool verbose = false;
    std::string trial;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--family" && i + 1 < argc) {
            only_family = argv[++i];
        } else if (arg == "--verbose") {
            verbose = true;
        } else if (arg == "--try" && i + 1 < argc) {
            trial = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: dtmf_quality [--out DIR] [--family PREFIX] [--verbose] [--try BASE:FIELD=VALUE,...]\n"
                         "  writes DIR/results.csv, DIR/summary.csv and DIR/summary.md;\n"
                         "  --family runs only the families whose name starts with PREFIX,\n"
                         "  --verbose prints what each run sent and received,\n"
                         "  --try adds a column: configuration BASE (e.g. preset_keypad) with fields changed\n");
            return arg == "--help" || arg == "-h" ? 0 : 2;
        }
    }
    mkdir(out.c_str(), 0777);

    ModuleStaticConstruct();
    ModuleProcessAttach();
    const auto start = std::chrono::steady_clock::now();
    std::vector<Config> configs = Configs();
    if (!trial.empty() && !AddTrial(&configs, trial)) {
        std::fprintf(stderr, "dtmf_quality: cannot apply --try %s\n", trial.c_str());
        return 2;
    }
    std::vector<SpeechSegment> speech;
    if (only_family.empty() || std::string("espeak").rfind(only_family, 0) == 0) {
        std::string why_not;
        speech = EspeakSegments(kSpeechSegmentS, &why_not);
        if (speech.empty())
            std::printf("dtmf_quality: no espeak-ng speech (%s); its family is left out\n", why_not.c_str());
    }
    const std::vector<Row> rows = RunAll(configs, speech, only_family, verbose);
    const std::vector<Figure> figures = Summarise(rows, configs);
    ModuleProcessDetach();
    ModuleStaticDestruct();

    if (!WriteResults(out + "/results.csv", rows) || !WriteConfigs(out + "/configs.csv", configs) ||
        !WriteSummary(out, figures, configs)) {
        std::fprintf(stderr, "dtmf_quality: cannot write to %s\n", out.c_str());
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("dtmf_quality: %zu runs in %.1f s; results in %s/\n", rows.size(), seconds, out.c_str());
    if (!HaveSpanDsp())
        std::printf("dtmf_quality: built without SpanDSP; its column is missing\n");
    return 0;
}

}  // namespace
}  // namespace quality
}  // namespace dtmf

int main(int argc, char** argv)
{
    return dtmf::quality::Main(argc, argv);
}
