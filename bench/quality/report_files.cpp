// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "report_files.h"

#include <cstdio>

namespace dtmf {
namespace quality {
namespace {

// Turns the finished rows, configurations and figures into CSV and markdown text on disk. The
// writers share one pattern: open, print a header, print the data in the order given, and report
// whether opening and closing succeeded. The summary is written in two shapes in one pass, as one
// CSV line per cell and one markdown row per figure. CsvField quotes free text so that a comma
// inside it does not split the field.
std::string CsvField(const std::string& s)
{
    std::string out = "\"";
    // A quote inside the text is doubled, so a"b becomes "a""b" with its enclosing quotes.
    for (char c : s)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

}  // namespace

bool WriteResults(const std::string& path, const std::vector<Row>& rows)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr)
        return false;
    std::fprintf(f, "family,config,x,sent,correct,missed,substituted,extra,seconds\n");
    for (const Row& r : rows)
        std::fprintf(f, "%s,%s,%g,%d,%d,%d,%d,%d,%g\n", r.family.c_str(), r.config.c_str(), r.x, r.score.sent,
                     r.score.correct, r.score.missed, r.score.substituted, r.score.extra, r.seconds);
    // Closing flushes the buffered text, so a full disk may show only here.
    return std::fclose(f) == 0;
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
    // Both files must be open before anything is printed; whichever did open is closed again.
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
    // With the first column and the last one, the rule has two more columns than there are
    // configurations.
    for (std::size_t i = 0; i < configs.size(); ++i)
        std::fprintf(md, "---|");
    std::fprintf(md, "---|\n");
    for (const Figure& f : figures) {
        std::fprintf(md, "| %s | ", f.metric.c_str());
        // Cells are matched to configurations by position, so each figure needs at least one cell
        // per configuration.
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

}  // namespace quality
}  // namespace dtmf
