// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "families.h"

namespace dtmf {
namespace quality {
namespace {

// 0 dBm0 is a sine 3.14 dB below full scale (the companded line's
// reference), so a level in dBFS reads this much higher in dBm0.
constexpr double kDbm0AboveDbfs = 3.14;

// Picks the rows of one family and one configuration, sorted by x ascending. Contiguous and the
// loops below that walk in from either end rely on this order. The pointers refer to elements of
// rows, so that vector must stay alive and unchanged while the result is in use. Nothing matching
// gives an empty vector, not an error.
std::vector<const Row*> Select(const std::vector<Row>& rows, const std::string& family, const std::string& config)
{
    std::vector<const Row*> out;
    for (const Row& r : rows)
        if (r.family == family && r.config == config)
            out.push_back(&r);
    std::sort(out.begin(), out.end(), [](const Row* a, const Row* b) { return a->x < b->x; });
    return out;
}

// A row that sent nothing also passes, as long as nothing was substituted or added, because 0
// correct equals 0 sent.
bool Perfect(const Row& r)
{
    return r.score.correct == r.score.sent && r.score.substituted == 0 && r.score.extra == 0;
}

// At least 95 % right and at most 5 % wrong symbols.
bool Good(const Row& r)
{
    // Held as a double so that the limits are not rounded to whole symbols. With 100 sent, 95
    // correct and 5 wrong still pass; 94 correct or 6 wrong fail. Substituted and extra symbols
    // share the one 5 % allowance.
    const double sent = r.score.sent;
    return r.score.correct >= 0.95 * sent && r.score.substituted + r.score.extra <= 0.05 * sent;
}

// Result of Contiguous: the x values of the first and last passing point. The other fields keep
// their defaults when found is false, so callers test found before they print lo or hi.
struct Span {
    bool found = false;  // the reference point passes
    double lo = 0.0, hi = 0.0;
    bool lo_open = false, hi_open = false;  // passes up to the end of the range tested
};

// The run of passing points around the one nearest to x_ref.
Span Contiguous(const std::vector<const Row*>& rows, double x_ref, const std::function<bool(const Row&)>& pass)
{
    // Grows outwards from the reference and stops at the first failure on each side, so a passing
    // point beyond a failing one is not counted. If -30, -20 and 0 pass, -10 fails and x_ref is 0,
    // lo is 0, not -30. The rows must be sorted by x.
    Span span;
    if (rows.empty())
        return span;
    // The nearest point is used because x_ref need not be one of the tested values. The comparison
    // is strict, so of two equally near points the one with the lower x is the reference.
    std::size_t ref = 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (std::fabs(rows[i]->x - x_ref) < std::fabs(rows[ref]->x - x_ref))
            ref = i;
    // A failing reference ends the search even if its neighbours pass; callers then print a "fails
    // at" text or similar.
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
    // Reaching the first or last row means no failure was seen on that side, so the true limit may
    // lie further out. Callers show this as "+", "or lower" and the like.
    span.lo_open = lo == 0;
    span.hi_open = hi + 1 == rows.size();
    return span;
}

// Formats one number with a printf format that takes exactly one double. The result is cut to 63
// characters by the buffer. Only a minus in the first position is replaced, so the number has to
// come first in the format for that to work.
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

// Adds up Detected() over the rows and returns the count as text. The summed duration goes to
// *minutes, which is overwritten, not added to. No rows give "0" and 0 minutes.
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

// "N in M min": the symbols detected in the rows and the minutes they span.
std::string DetectionsPerMinutes(const std::vector<const Row*>& rows)
{
    double minutes = 0;
    const std::string n = TotalDetections(rows, &minutes);
    return n + " in " + Fmt("%.1f", minutes) + " min";
}

}  // namespace

// Builds the table one figure at a time, in the order of the add calls, with one cell per
// configuration in the order of configs. Each cell picks its own rows by family name and
// configuration key, so those strings must match the ones stored in the rows.
std::vector<Figure> Summarise(const std::vector<Row>& rows, const std::vector<Config>& configs)
{
    std::vector<Figure> figures;
    // Calls cell for every configuration before it returns and keeps only the text. That is why
    // the lambdas passed in may capture locals and loop variables by reference.
    auto add = [&](const std::string& metric, const std::string& standard,
                   const std::function<std::string(const Config&)>& cell) {
        Figure f;
        f.metric = metric;
        f.standard = standard;
        for (const Config& c : configs)
            f.cells.push_back(cell(c));
        figures.push_back(f);
    };
    // The body runs only for a stereo configuration; a mono one gets the fixed text without any
    // rows being looked up.
    auto library_only = [](const Config& c, const std::function<std::string()>& body) {
        return c.stereo ? body() : std::string("n/a (mono)");
    };

    add("input", "", [](const Config& c) {
        return Fmt("%g kHz", c.rate / 1000.0) + (c.stereo ? " stereo" : " mono");
    });
    add("timing of the fixed-timing families", "",
        [](const Config& c) { return Fmt("%.0f", c.tone_ms) + " ms tone, " + Fmt("%.0f", c.pause_ms) + " ms pause"; });
    // The string literals are split after each escaped character because a hex escape takes in
    // every hex digit that follows: joined to the "25", "\x92" would be read as one overlong
    // escape. Keep the splits when editing these texts.
    add("lowest level detected (per tone)",
        "\xE2\x88\x92"
        "25 dBm0 ("
        "\xE2\x88\x92"
        "28 dBFS) and above",
        [&](const Config& c) {
            // A lower limit of -28 dBFS becomes -28 + 3.14 = -24.86 and prints as -25 dBm0. The
            // upper limit is shown only if a louder level was tested and failed.
            const Span s = Contiguous(Select(rows, "level", c.key), kNominalLevel, Perfect);
            if (!s.found)
                return std::string("fails at nominal");
            return Fmt("%.0f dBFS", s.lo) + " (" + Fmt("%.0f dBm0", s.lo + kDbm0AboveDbfs) + ")" +
                   (s.lo_open ? " or lower" : "") + (s.hi_open ? std::string() : ", up to " + Fmt("%.0f dBFS", s.hi));
        });
    add("dynamic range (every symbol right)", "\xE2\x89\xA5 40 dB (\xE2\x88\x92" "3 \xE2\x80\xA6 \xE2\x88\x92" "43 dBFS)",
        [&](const Config& c) {
            // Same run of levels as in the figure above, shown as its width: -43 to -3 dBFS gives
            // 40 dB. Limits set by the tested range are not marked here.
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
            // The family name carries the frequency as a whole number, for example "freq_697", and
            // must match the name in the rows exactly.
            const std::string family = "freq_" + std::to_string(hz);
            // Beyond the midpoint to a neighbouring tone of the group the tone
            // belongs to the neighbour, and detecting that is right.
            const double* groupHz = group == 0 ? kLowGroupHz : kHighGroupHz;
            // Half the distance to the neighbour, in percent of this tone. For 770 Hz between 697
            // and 852 Hz the limits are 50 * -73 / 770 = -4.7 % and 50 * 82 / 770 = +5.3 %. The
            // outermost tones of a group have no neighbour on one side, so 100 % leaves that side
            // practically unlimited. The tone arrays must be in ascending order.
            const double below = k > 0 ? 50.0 * (groupHz[k - 1] - groupHz[k]) / groupHz[k] : -100.0;
            const double above = k < 3 ? 50.0 * (groupHz[k + 1] - groupHz[k]) / groupHz[k] : 100.0;
            add("bandwidth " + std::to_string(hz) + " Hz: accepted (nothing detected)",
                "accept \xC2\xB1"
                "1.5 %, reject beyond \xC2\xB1"
                "3.5 %",
                [&, family, below, above](const Config& c) {
                    // Filtering keeps the order from Select, which Contiguous and both rejection
                    // loops need. Points exactly on a midpoint are left out.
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
                    // Walks from the lowest offset towards 0 and overwrites reject_lo until
                    // something is detected. With nothing at -5 and -4 but a detection at -3, the
                    // result is -4. If even the outermost point is detected, "none" stays.
                    for (std::size_t i = 0; i < r.size() && r[i]->x < 0; ++i) {
                        if (r[i]->score.Detected() > 0)
                            break;
                        reject_lo = "\xE2\x89\xA4" + Fmt("%.1f", r[i]->x);
                    }
                    // The mirror image from the highest offset down. The test i-- > 0 lowers the
                    // unsigned index before its use, so it ends cleanly at 0 and for an empty r.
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
        // Positive x is the high group louder, negative x the low group louder, so the sign of lo
        // is turned for printing: a run from -8 to 4 reads "4.0 dB / 8.0 dB".
        const Span s = Contiguous(Select(rows, "twist", c.key), 0.0, Perfect);
        if (!s.found)
            return std::string("fails at nominal");
        return Fmt("%.1f dB", s.hi) + (s.hi_open ? "+" : "") + " / " + Fmt("%.1f dB", -s.lo) + (s.lo_open ? "+" : "");
    });
    add("lowest SNR (\xE2\x89\xA5 95 % right, \xE2\x89\xA4 5 % wrong)", "15 dB", [&](const Config& c) {
        // Searches downwards from a high SNR. Good replaces Perfect here, so a few errors in a row
        // do not end the run.
        const Span s = Contiguous(Select(rows, "snr", c.key), 50.0, Good);
        if (!s.found)
            return std::string("fails at 50 dB");
        return Fmt("%.0f dB", s.lo) + (s.lo_open ? " or lower" : "");
    });
    add("extra or substituted symbols at SNR \xE2\x89\xA5 10 dB", "none", [&](const Config& c) {
        // Sums over every point from 10 dB up, whether or not it lies in the accepted run above.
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
            // Two separate searches over the same rows: the accepted run around the
            // configuration's own tone length, and the run of shortest tones with no detection at
            // all. If 10 and 20 ms give nothing and 25 ms is detected, the bracket shows 20 ms; a
            // dash means that the shortest tone tested was already detected.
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
            // The reference is a break of 0 ms, an unbroken tone of twice tone_ms. If that fails,
            // bridging cannot be judged, and the cell gives that length: 100 ms for a tone_ms of
            // 50.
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
            return DetectionsPerMinutes(Select(rows, "noise_only", c.key));
        });
    add("extra symbols on speech-like sound (\xE2\x88\x92"
        "40 \xE2\x80\xA6 \xE2\x88\x92"
        "10 dBFS)",
        "as few as possible", [&](const Config& c) {
            return DetectionsPerMinutes(Select(rows, "speech", c.key));
        });
    add("extra symbols on espeak-ng speech (8 voices, \xE2\x88\x92" "12 \xE2\x80\xA6 \xE2\x88\x92" "24 dBFS)", "0 in 10 min",
        [&](const Config& c) {
            const std::vector<const Row*> r = Select(rows, "espeak", c.key);
            // Without this test, a configuration with no such rows would read "0 in 0.0 min",
            // which looks like a perfect result.
            if (r.empty())
                return std::string("not run");
            return DetectionsPerMinutes(r);
        });
    add("extra symbols on music (\xE2\x88\x92" "30 \xE2\x80\xA6 \xE2\x88\x92" "10 dBFS)", "0", [&](const Config& c) {
        return DetectionsPerMinutes(Select(rows, "music", c.key));
    });
    add("tone in both channels equally (\xE2\x88\x92"
        "40 \xE2\x80\xA6 \xE2\x88\x92"
        "4 dBFS)",
        "", [&](const Config& c) {
            return library_only(c, [&] {
                // Needed only as an output argument; its value is not used. The total assumes 16
                // symbols per row, so 3 rows give "of 48", and the count comes from Detected(),
                // not from correct as in the next figure.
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
    // The name is turned into a std::string before the comparison because == on two char pointers
    // would compare addresses, not text.
    for (const char* family : {"ch1_speech", "ch1_noise"}) {
        const std::string what = std::string(family) == "ch1_speech" ? "speech-like" : "noise";
        add("tone in ch 0 ("
            "\xE2\x88\x92"
            "20 dBFS), " +
                what + " in ch 1: highest level",
            "", [&](const Config& c) {
                return library_only(c, [&] {
                    // Starts at the quietest interference and climbs until Good first fails, so hi
                    // is the loudest level reached without a failure in between.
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
            // Climbs from a copy at -40 dB. Perfect applies here, so a single lost or extra symbol
            // ends the run, unlike in the interference figures above.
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

}  // namespace quality
}  // namespace dtmf
