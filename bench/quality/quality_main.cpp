// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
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
//
// configs.cpp holds the decoders, families.cpp the signals, runs.cpp the
// runs, summary.cpp the table and report_files.cpp the files.

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "configs.h"
#include "decoder_runs.h"
#include "espeak_speech.h"
#include "module_session.h"
#include "report_files.h"
#include "runs.h"
#include "summary.h"

namespace dtmf {
namespace quality {
namespace {

using dtmf::bench::ModuleSession;

constexpr double kSpeechSegmentS = 75.0;  // eight voices: ten minutes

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

    ModuleSession::Start();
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
    ModuleSession::Stop();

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
