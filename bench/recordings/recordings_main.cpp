// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// dtmf_recordings: scores a folder of third-party DTMF recordings, listed in
// its manifest.tsv (file, channel, expected symbols), with this library's
// telephone receiver and the peers that are installed. Each row's channel is
// read with libsndfile at the file's own rate and decoded as mono; every
// receiver's symbols are aligned with the expected ones (correct, missed,
// substituted, extra). Prints a table per row and totals per receiver, and
// writes recordings.csv and recordings.md to the output folder.
//
//   dtmf_recordings [FOLDER] [--ours-only] [--only TEXT] [--detail TEXT]
//                   [--set FIELD=VALUE]... [--out DIR]
//
// The folder is not part of the repository; without it the program says so
// and exits with 0.
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "dtmf.h"
#include "interface/module_state.h"
#include "receivers.h"
#include "scoring.h"

namespace dtmf {
namespace recordings {
namespace {

using quality::AlignedSymbol;
using quality::Edit;
using quality::Score;

struct Row {
    std::string file;
    std::string channel;  // mono, left or right
    // Empty for a recording without DTMF. Whatever a receiver finds there is an extra, and Main
    // also counts it separately.
    std::string expected;
};

// A receiver that is not enabled gets no column, no rows and no line in the totals.
struct Receiver {
    const char* name;
    bool enabled;
};

// These values index the receivers array in Main and the arrays of totals, and select the decoder
// in its switch, so a new receiver needs its entry at the same position in each. kReceivers comes
// last and so equals their number.
enum { kTelephone, kSpanDsp, kMultimon, kDtmf2num, kReceivers };

struct Options {
    std::string folder = DTMF_RECORDINGS_DEFAULT_DIR;
    std::string out = ".";
    // Matched anywhere in the file name, with case; empty selects every row.
    std::string only;
    bool detail = false;
    bool ours_only = false;
    std::vector<std::string> settings;
};

// Returns at least one field, even for an empty line, and keeps empty fields so that the columns
// stay in place: "a", tab, tab, "b" gives three. Carriage returns are dropped, so a manifest with
// Windows line ends reads the same.
std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == '\t')
            fields.emplace_back();
        else if (c != '\r')
            fields.back() += c;
    }
    return fields;
}

// The rows of manifest.tsv; the columns are found by the header's names.
bool ReadManifest(const std::string& path, std::vector<Row>* rows)
{
    std::ifstream in(path);
    std::string line;
    // Covers both a file that did not open and an empty one, since getline fails in either case.
    if (!std::getline(in, line))
        return false;
    const std::vector<std::string> header = SplitTabs(line);
    // -1 marks a column not yet seen. All three must be in the header, in whatever order; other
    // columns are ignored.
    int file = -1, channel = -1, expected = -1;
    for (int i = 0; i < static_cast<int>(header.size()); ++i) {
        if (header[i] == "file") file = i;
        if (header[i] == "channel") channel = i;
        if (header[i] == "expected") expected = i;
    }
    if (file < 0 || channel < 0 || expected < 0)
        return false;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = SplitTabs(line);
        // Skips blank lines and lines without a file name. The size test must come first, as a
        // short line may not reach the column at all.
        if (f.size() <= static_cast<std::size_t>(file) || f[file].empty())
            continue;
        Row row;
        row.file = f[file];
        // A line that ends before this column gets "mono". A column that is present but empty
        // stays empty, which ReadChannel also treats as channel 0.
        row.channel = static_cast<std::size_t>(channel) < f.size() ? f[channel] : "mono";
        row.expected = static_cast<std::size_t>(expected) < f.size() ? f[expected] : "";
        rows->push_back(row);
    }
    return true;
}

// One channel of the file at its own rate, as 16-bit words (libsndfile's
// float scale, rounded and clipped).
bool ReadChannel(const std::string& path, const std::string& channel, Mono* out, std::string* error)
{
    // libsndfile expects the structure cleared before it opens a file for reading, and fills it in
    // from the file's header.
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr) {
        *error = sf_strerror(nullptr);
        return false;
    }
    // Only "right" selects the second channel. "mono", "left" and any other text take the first
    // one; channels are not mixed.
    const int index = channel == "right" ? 1 : 0;
    // With channels counted from zero, "right" in a one-channel file gives 1 >= 1 and is refused
    // here, before the index is used on the samples.
    if (index >= info.channels) {
        sf_close(f);
        *error = "no channel " + channel;
        return false;
    }
    // Room for all channels interleaved, as libsndfile delivers whole frames; the wanted channel
    // is picked out below.
    std::vector<float> frames(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    const sf_count_t got = sf_readf_float(f, frames.data(), info.frames);
    sf_close(f);
    out->rate = info.samplerate;
    // Sized by the frames actually read, so a file shorter than its header says adds no false
    // silence.
    out->samples.resize(static_cast<std::size_t>(got));
    for (sf_count_t i = 0; i < got; ++i) {
        // Float samples run from -1.0 to 1.0, hence the factor. In a stereo file the right sample
        // of frame 3 is at 3 * 2 + 1 = 7.
        const double v = 32768.0 * frames[static_cast<std::size_t>(i * info.channels + index)];
        // Adding half a step away from zero makes the later truncation round to nearest: -2.6
        // becomes -3.1 and then -3.
        const double r = v < 0 ? v - 0.5 : v + 0.5;
        // The limits are tested on the double, before any conversion to an integer. Full scale 1.0
        // gives 32768.5 and is held at 32767, the largest 16-bit value; -1.0 gives -32768.
        out->samples[static_cast<std::size_t>(i)] =
            static_cast<int16_t>(r >= 32767.0 ? 32767 : r <= -32768.0 ? -32768 : static_cast<int>(r));
    }
    return true;
}

// Correct, missed, substituted, extra, in the order of the "(c/m/s/x)" heading that Main writes.
// Four ints of at most 11 characters and three slashes fit easily in the buffer.
std::string Counts(const Score& s)
{
    char text[64];
    std::snprintf(text, sizeof text, "%d/%d/%d/%d", s.correct, s.missed, s.substituted, s.extra);
    return text;
}

const char* EditName(Edit e)
{
    switch (e) {
    case Edit::kCorrect: return "correct";
    case Edit::kSubstituted: return "SUBSTITUTED";
    case Edit::kMissed: return "MISSED";
    case Edit::kExtra: return "EXTRA";
    }
    return "";
}

// Repeats the alignment for display; the counts themselves come from ScoreSymbols in Main.
void PrintDetail(const char* name, const Row& row, const Found& found)
{
    std::printf("    %s, symbol by symbol (time: input read when the symbol was delivered):\n", name);
    for (const AlignedSymbol& step : quality::AlignSymbols(row.expected, found.symbols)) {
        // A zero character means that side has no symbol at this step: nothing found for a missed
        // one, nothing expected for an extra. It prints as a dash.
        std::printf("      expected %c  found %c", step.sent ? step.sent : '-', step.received ? step.received : '-');
        // A missed symbol has no received index, and the receivers run as programs leave at_s
        // empty; in both cases blanks keep the last column aligned.
        if (step.received_index >= 0 && static_cast<std::size_t>(step.received_index) < found.at_s.size())
            std::printf("  at %7.3f s", found.at_s[static_cast<std::size_t>(step.received_index)]);
        else
            std::printf("             ");
        std::printf("  %s\n", EditName(step.edit));
    }
}

// Markdown code span, so that * and # stay literal.
std::string Code(const std::string& s)
{
    return s.empty() ? std::string("(none)") : "`" + s + "`";
}

bool ParseOptions(int argc, char** argv, Options* o)
{
    bool folder_given = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Tells whether an argument follows. An option that needs a value but stands last matches
        // no branch and ends in the final return false, which brings up the usage text.
        const bool value = i + 1 < argc;
        if (arg == "--ours-only") o->ours_only = true;
        else if (arg == "--only" && value) o->only = argv[++i];
        else if (arg == "--detail" && value) {
            // Shares its field with --only, so if both are given the later text selects the rows,
            // while the detail stays on.
            o->only = argv[++i];
            o->detail = true;
        }
        else if (arg == "--set" && value) o->settings.push_back(argv[++i]);
        else if (arg == "--out" && value) o->out = argv[++i];
        else if (!arg.empty() && arg[0] != '-' && !folder_given) {
            // The first argument without a leading dash is the folder; a second one is refused as
            // a mistake.
            o->folder = arg;
            folder_given = true;
        }
        else return false;
    }
    return true;
}

int Main(int argc, char** argv)
{
    Options o;
    if (!ParseOptions(argc, argv, &o)) {
        std::fprintf(stderr,
                     "usage: dtmf_recordings [FOLDER] [--ours-only] [--only TEXT] [--detail TEXT]\n"
                     "                       [--set FIELD=VALUE]... [--out DIR]\n"
                     "  FOLDER     holds manifest.tsv and files/ (default %s)\n"
                     "  --ours-only  only the telephone receiver (no peers, no subprocesses)\n"
                     "  --only     only the rows whose file name contains TEXT\n"
                     "  --detail   as --only, and prints every symbol's alignment and time\n"
                     "  --set      changes a field of DTMF_TelephoneParameters(), e.g. m_fMaxTwist=-6\n"
                     "  --out      folder for recordings.csv and recordings.md (default .)\n",
                     DTMF_RECORDINGS_DEFAULT_DIR);
        return 2;
    }
    const std::string manifest = o.folder + "/manifest.tsv";
    struct stat st{};
    // Tested apart from reading, since a missing manifest is a normal case and exits with 0, while
    // one that exists but cannot be used exits with 1 below. Neither creates any output.
    if (stat(manifest.c_str(), &st) != 0) {
        std::printf("dtmf_recordings: no %s; nothing to score\n", manifest.c_str());
        return 0;
    }
    std::vector<Row> rows;
    if (!ReadManifest(manifest, &rows)) {
        std::fprintf(stderr, "dtmf_recordings: cannot read %s\n", manifest.c_str());
        return 1;
    }

    ::cDTMFparameters record;
    // The defaults go in first and the settings change single fields afterwards, in command-line
    // order, so the last of two settings for one field wins. A bad setting ends the program before
    // any recording is read.
    DTMF_TelephoneParameters(&record);
    for (const std::string& s : o.settings) {
        if (!ApplySetting(record, s)) {
            std::fprintf(stderr, "dtmf_recordings: cannot apply --set %s\n", s.c_str());
            return 2;
        }
    }

    // In the order of the enum. With --ours-only the && stops before HaveProgram, so no shell is
    // started for the lookup.
    Receiver receivers[kReceivers] = {
        {"telephone", true},
        {"spandsp", !o.ours_only && HaveSpanDsp()},
        {"multimon-ng", !o.ours_only && HaveProgram("multimon-ng")},
        {"dtmf2num", !o.ours_only && HaveProgram("dtmf2num")},
    };
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal. temp_dir points into it and is valid as long as it is.
    char temp_template[] = "/tmp/dtmf_recordings.XXXXXX";
    const char* temp_dir = mkdtemp(temp_template);
    if (temp_dir == nullptr) {
        std::fprintf(stderr, "dtmf_recordings: cannot make a temporary folder\n");
        return 1;
    }

    // The result is not tested because the folder usually exists already; if it could not be made,
    // opening the files below fails and reports it.
    mkdir(o.out.c_str(), 0777);
    const std::string csv_path = o.out + "/recordings.csv", md_path = o.out + "/recordings.md";
    std::FILE* csv = std::fopen(csv_path.c_str(), "w");
    std::FILE* md = std::fopen(md_path.c_str(), "w");
    if (csv == nullptr || md == nullptr) {
        std::fprintf(stderr, "dtmf_recordings: cannot write to %s\n", o.out.c_str());
        return 1;
    }
    std::fprintf(csv, "file,channel,rate,expected,receiver,found,correct,missed,substituted,extra,cpu_s\n");
    std::fprintf(md, "| file | channel | rate | expected |");
    // The columns depend on which receivers are enabled. This loop, the one for the separator line
    // and the one over the receivers in each row must skip the same entries, or the table's
    // columns shift.
    for (const Receiver& r : receivers)
        if (r.enabled)
            std::fprintf(md, " %s (c/m/s/x) |", r.name);
    std::fprintf(md, "\n|---|---|---|---|");
    for (const Receiver& r : receivers)
        if (r.enabled)
            std::fprintf(md, "---|");
    std::fprintf(md, "\n");

    Score totals[kReceivers];
    // Extras from rows that expect nothing, the plain measure of false detections on speech or
    // noise. They are included in the totals' extra count as well.
    int extras_without_dtmf[kReceivers] = {};
    int not_run[kReceivers] = {};
    double cpu[kReceivers] = {};
    double audio_s = 0.0;
    int scored = 0;
    std::printf("%-58s %-5s %6s  %-11s %3s %3s %3s %3s  %s\n", "file", "ch", "rate", "receiver", "c", "m", "s", "x",
                "symbols");
    for (const Row& row : rows) {
        if (!o.only.empty() && row.file.find(o.only) == std::string::npos)
            continue;
        Mono in;
        std::string error;
        // An unreadable recording is reported on the console only: it gets no line in either file
        // and does not enter the row count or the audio time.
        if (!ReadChannel(o.folder + "/files/" + row.file, row.channel, &in, &error)) {
            std::printf("%-58s %-5s cannot read: %s\n", row.file.c_str(), row.channel.c_str(), error.c_str());
            continue;
        }
        ++scored;
        audio_s += static_cast<double>(in.samples.size()) / in.rate;
        std::printf("%-58s %-5s %6d  %-11s %15s  %s\n", row.file.c_str(), row.channel.c_str(), in.rate, "expected", "",
                    row.expected.c_str());
        std::fprintf(md, "| %s | %s | %d | %s |", row.file.c_str(), row.channel.c_str(), in.rate,
                     Code(row.expected).c_str());
        for (int k = 0; k < kReceivers; ++k) {
            if (!receivers[k].enabled)
                continue;
            // A fresh result for each receiver, so that no symbols or note carry over from the one
            // before.
            Found found;
            switch (k) {
            case kTelephone: found = DecodeTelephone(record, in); break;
            case kSpanDsp: found = DecodeSpanDsp(in); break;
            case kMultimon: found = DecodeMultimon(in, temp_dir); break;
            case kDtmf2num: found = DecodeDtmf2num(in, temp_dir); break;
            }
            if (!found.ran) {
                // A row that did not run stays out of the totals, so a receiver's percentage
                // covers the rows it decoded. The count is printed beside it, since totals of
                // receivers with different counts rest on different material.
                ++not_run[k];
                std::printf("%-58s %-5s %6s  %-11s %15s  (%s)\n", "", "", "", receivers[k].name, "",
                            found.note.c_str());
                std::fprintf(md, " (%s) |", found.note.c_str());
                // Five filled columns and then six empty ones, from found to cpu_s, to keep the
                // eleven columns of the header.
                std::fprintf(csv, "%s,%s,%d,%s,%s,,,,,,\n", row.file.c_str(), row.channel.c_str(), in.rate,
                             row.expected.c_str(), receivers[k].name);
                continue;
            }
            // Here an empty found string is a real result: the receiver ran and heard nothing, so
            // every expected symbol counts as missed.
            const Score s = quality::ScoreSymbols(row.expected, found.symbols);
            totals[k] += s;
            cpu[k] += found.cpu_s;
            if (row.expected.empty())
                extras_without_dtmf[k] += s.extra;
            std::printf("%-58s %-5s %6s  %-11s %3d %3d %3d %3d  %s\n", "", "", "", receivers[k].name, s.correct,
                        s.missed, s.substituted, s.extra, found.symbols.c_str());
            std::fprintf(md, " %s %s |", Code(found.symbols).c_str(), Counts(s).c_str());
            std::fprintf(csv, "%s,%s,%d,%s,%s,%s,%d,%d,%d,%d,%.6f\n", row.file.c_str(), row.channel.c_str(), in.rate,
                         row.expected.c_str(), receivers[k].name, found.symbols.c_str(), s.correct, s.missed,
                         s.substituted, s.extra, found.cpu_s);
            if (o.detail)
                PrintDetail(receivers[k].name, row, found);
        }
        std::fprintf(md, "\n");
    }
    // The decoders delete their own files after a run, which leaves the folder empty as rmdir
    // requires.
    rmdir(temp_dir);

    std::printf("\n%d rows, %.1f s of audio\n", scored, audio_s);
    std::printf("%-11s %8s %7s %6s %6s %6s %14s %8s\n", "receiver", "correct", "%", "missed", "subst", "extra",
                "extra no-DTMF", "cpu s");
    std::fprintf(md, "\n%d rows, %.1f s of audio.\n\n", scored, audio_s);
    std::fprintf(md, "| receiver | correct | of | %% | missed | substituted | extra | extra in files without DTMF | rows not run |\n"
                     "|---|---|---|---|---|---|---|---|---|\n");
    for (int k = 0; k < kReceivers; ++k) {
        if (!receivers[k].enabled)
            continue;
        const Score& t = totals[k];
        // The share of symbols sent that were found correctly: 45 of 50 gives 90.0. With nothing
        // sent, as when the selected rows all lack DTMF, it shows 0 and avoids dividing by zero.
        // Extras do not lower it.
        const double pct = t.sent > 0 ? 100.0 * t.correct / t.sent : 0.0;
        std::printf("%-11s %4d/%-4d %6.1f%% %6d %6d %6d %14d %8.3f", receivers[k].name, t.correct, t.sent, pct,
                    t.missed, t.substituted, t.extra, extras_without_dtmf[k], cpu[k]);
        if (not_run[k] > 0)
            std::printf("   (%d rows not run)", not_run[k]);
        std::printf("\n");
        // The same figures as the console line, except that processor time is left out and the
        // rows not run are shown even when zero.
        std::fprintf(md, "| %s | %d | %d | %.1f | %d | %d | %d | %d | %d |\n", receivers[k].name, t.correct, t.sent,
                     pct, t.missed, t.substituted, t.extra, extras_without_dtmf[k], not_run[k]);
    }
    std::fclose(csv);
    std::fclose(md);
    std::printf("wrote %s and %s\n", csv_path.c_str(), md_path.c_str());
    return 0;
}

}  // namespace
}  // namespace recordings
}  // namespace dtmf

int main(int argc, char** argv)
{
    // The library's module state is set up before Main makes its first decoder call and taken down
    // in the reverse order. Main returns its status on every path instead of calling exit, so the
    // last two calls are reached after errors too.
    dtmf::ModuleStaticConstruct();
    dtmf::ModuleProcessAttach();
    const int result = dtmf::recordings::Main(argc, argv);
    dtmf::ModuleProcessDetach();
    dtmf::ModuleStaticDestruct();
    return result;
}
