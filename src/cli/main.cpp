// kestrune-cli. serve and publish are programs of their own beside this one
// (kestrune-cli-serve, kestrune-cli-publish), run in its place with the same
// arguments, as version-control tools run their subcommands.

#include "base/Process.h"
#include "cli/Commands.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace kestrune::cli;

// serve and publish in "kestrune-cli --help"; their options are their programs' own.
void RegisterOtherPrograms(CLI::App& app, Action&)
{
    for (const auto& [name, summary] : {std::pair{"serve", kServeSummary}, std::pair{"publish", kPublishSummary}})
        app.add_subcommand(name, summary)->allow_extras()->prefix_command();
}

int RunOtherProgram(std::string_view command, int argc, char** argv)
{
    const std::string path = kestrune::ProgramFolder() + "kestrune-cli-" + std::string(command);
    std::vector<std::string> arguments(argv, argv + argc);
    arguments[0] = "kestrune-cli";
    kestrune::ExecProgram(path, arguments);
    std::fprintf(stderr, "kestrune-cli: %s could not be started: %s\n", path.c_str(), std::strerror(errno));
    return kExitFailure;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && (std::string_view(argv[1]) == "serve" || std::string_view(argv[1]) == "publish"))
        return RunOtherProgram(argv[1], argc, argv);
    return RunCommandLine(argc, argv,
                          {RegisterProjectCommands, RegisterProbeCommand, RegisterSiteCommands, RegisterOtherPrograms});
}
