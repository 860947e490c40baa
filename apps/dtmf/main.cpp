// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// dtmf - renders DTMF symbols to audio files and decodes them from audio
// files, with the DTMF library.
#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "detect_command.h"
#include "generate_command.h"
#include "report.h"

int main(int argc, char** argv)
{
    CLI::App app("dtmf - render DTMF symbols to audio files and decode them from audio files", "dtmf");
    app.set_version_flag("--version", std::string("dtmf ") + DTMF_TOOL_VERSION + ", library " +
                                          dtmf::tool::LibraryVersion());
    app.require_subcommand(1);
    dtmf::tool::cGenerateCommand generate;
    dtmf::tool::cDetectCommand detect;
    generate.Register(&app);
    detect.Register(&app);
    // Set after the commands, which would otherwise inherit it.
    app.footer("Run 'dtmf COMMAND --help' for the options of a command.");
    // CLI11 would only say that a command is missing.
    const std::string first = argc > 1 ? argv[1] : "-";
    if (first[0] != '-' && first != "generate" && first != "detect") {
        std::fprintf(stderr, "dtmf: unknown command '%s' (use generate or detect)\n", argv[1]);
        return 2;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
        // One line, whatever CLI11's own layout would be.
        std::fprintf(stderr, "dtmf: %s\n", e.what());
        return 2;
    }
    if (generate.Chosen()) return generate.Run();
    return detect.Run();
}
