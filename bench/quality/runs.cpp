// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
#include "runs.h"

#include <cstdio>
#include <map>

#include "decoder_runs.h"
#include "families.h"

namespace dtmf {
namespace quality {
namespace {

// Drives the scenes through the decoders and collects one scored row per run. RunAll groups the
// configurations by timing, asks each selected family for its points at that timing, renders a
// point once per rate and hands the audio to Decode, which picks the decoder by receiver kind. The
// decoded string is then scored against what the scene sent. Rows come out ordered by family,
// timing, point and configuration.
std::string Decode(const Config& c, const StereoPcm& pcm)
{
    switch (c.receiver) {
    case Receiver::kLibrary: return DecodeWithLibrary(c.params, pcm);
    case Receiver::kTelephone: return DecodeWithTelephone(c.params, pcm, !c.stereo);
    case Receiver::kSpanDsp: return DecodeWithSpanDsp(pcm);
    }
    return "?";
}

}  // namespace

std::vector<Row> RunAll(const std::vector<Config>& configs, const std::vector<SpeechSegment>& speech,
                        const std::string& only_family, bool verbose)
{
    std::vector<Row> rows;
    // Configurations with the same timing share their scenes; a scene is
    // rendered once per rate.
    std::map<std::pair<double, double>, std::vector<const Config*>> by_timing;
    // The groups hold pointers into configs, which must stay unchanged while they are in use.
    for (const Config& c : configs)
        by_timing[{c.tone_ms, c.pause_ms}].push_back(&c);
    for (const Family& family : Families(speech)) {
        // rfind from position 0 can match only at the start, which makes this a prefix test.
        if (!only_family.empty() && family.name.rfind(only_family, 0) != 0)
            continue;
        for (const auto& group : by_timing) {
            const std::vector<Point> points = family.points(group.first.first, group.first.second);
            for (const Point& point : points) {
                // Renders live for one point only, which bounds the memory held to one stream per
                // rate.
                std::map<int, StereoPcm> renders;
                for (const Config* c : group.second) {
                    // Skipping before rendering saves a rate that only mono configurations would
                    // use.
                    if (family.stereo_only && !c->stereo)
                        continue;
                    const int rate = c->rate;
                    if (renders.find(rate) == renders.end())
                        renders[rate] = Render(point.scene, rate);
                    // A map keeps its elements in place, so later renders do not invalidate this
                    // reference.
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

}  // namespace quality
}  // namespace dtmf
