// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// dtmf - renders DTMF symbols to audio files and decodes them from audio
// files, with the DTMF library.
#include <cstdio>
#include <cstring>
#include <string>

#include <CLI/CLI.hpp>

#include "detect_command.h"
#include "generate_command.h"
#include "report.h"

namespace {

// The command the arguments name, empty when none.
std::string CommandOf(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "generate") == 0 || std::strcmp(argv[i], "detect") == 0) return argv[i];
    return std::string();
}

// CLI11's "The following argument(s) was/were not expected: A B" as the
// tool's complaint about the first of them.
std::string UnexpectedArgument(const std::string& what)
{
    const std::size_t colon = what.find(": ");
    std::string argument = colon == std::string::npos ? what : what.substr(colon + 2);
    const std::size_t space = argument.find(' ');
    if (space != std::string::npos) argument.resize(space);
    return (argument.size() > 1 && argument[0] == '-' ? "unknown option " : "unexpected argument ") + argument;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string version =
        std::string("dtmf ") + DTMF_TOOL_VERSION + ", library " + dtmf::tool::LibraryVersion();
    CLI::App app("dtmf - render DTMF symbols to audio files and decode them from audio files", "dtmf");
    app.set_version_flag("--version", version);
    dtmf::tool::cGenerateCommand generate;
    dtmf::tool::cDetectCommand detect;
    generate.Register(&app);
    detect.Register(&app);
    // The same answer after a command as before it.
    for (CLI::App* command : app.get_subcommands({})) command->set_version_flag("--version", version);
    // Set after the commands, which would otherwise inherit it.
    app.footer("Run 'dtmf COMMAND --help' for the options of a command.");
    const std::string command = CommandOf(argc, argv);
    const std::string help = command.empty() ? "dtmf --help" : "dtmf " + command + " --help";
    const std::string first = argc > 1 ? argv[1] : "-";
    if (first[0] != '-' && command != first) {
        std::fprintf(stderr, "dtmf: unknown command '%s' (use generate or detect; see dtmf --help)\n", argv[1]);
        return 2;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
        // One line, whatever CLI11's own layout would be.
        const std::string what = dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr ? UnexpectedArgument(e.what())
                                                                                       : std::string(e.what());
        std::fprintf(stderr, "dtmf: %s (see %s)\n", what.c_str(), help.c_str());
        return 2;
    }
    if (generate.Chosen()) return generate.Run();
    if (detect.Chosen()) return detect.Run();
    std::fprintf(stderr, "dtmf: a command is required: generate or detect (see dtmf --help)\n");
    return 2;
}
