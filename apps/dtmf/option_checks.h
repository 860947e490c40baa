// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// option_checks.h - the range check of the tool's numeric options. Unlike
// CLI11's own range check it refuses "nan", which compares as inside any
// range, and it prints the bounds as they were written.
#ifndef DTMF_TOOL_OPTION_CHECKS_H
#define DTMF_TOOL_OPTION_CHECKS_H

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <CLI/CLI.hpp>

namespace dtmf {
namespace tool {

inline std::string FormatNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

// Accepts a number from min to max, bounds included.
inline CLI::Validator Within(double min, double max)
{
    const std::string range = FormatNumber(min) + ".." + FormatNumber(max);
    return CLI::Validator(
        [min, max, range](std::string& text) {
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            const bool number = end != text.c_str() && *end == '\0' && !std::isnan(value);
            return number && value >= min && value <= max ? std::string()
                                                           : "value " + text + " is not in " + range;
        },
        "in " + range);
}

// Accepts 0, or a number from min to max.
inline CLI::Validator WithinOrZero(double min, double max)
{
    const CLI::Validator within = Within(min, max);
    const std::string range = "0 or " + FormatNumber(min) + ".." + FormatNumber(max);
    return CLI::Validator(
        [within, range](std::string& text) {
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            if (end != text.c_str() && *end == '\0' && value == 0.0) return std::string();
            std::string copy = text;
            return within(copy).empty() ? std::string() : "value " + text + " is not " + range;
        },
        "0 or " + FormatNumber(min) + ".." + FormatNumber(max));
}

}  // namespace tool
}  // namespace dtmf

#endif
