/*
 * Lets each given function add its subcommand, parses the arguments, and then runs the action that
 * the chosen one stored.
 */
#include "base/Version.h"
#include "cli/Commands.h"

#include <CLI/CLI.hpp>

#include <string>

namespace kestrune::cli {

int RunCommandLine(int argc, char** argv, std::initializer_list<RegisterFunction> commands)
{
    CLI::App app{"kestrune-cli: build Kestrune web sites and inspect projects and videos without a window",
                 "kestrune-cli"};
    app.require_subcommand(1);
    app.set_version_flag("--version",
                         std::string("kestrune-cli ") + kVersionText + " (build " + std::to_string(kBuildNumber) + ")");
    Action action;
    for (RegisterFunction add : commands)
        add(app, action);
    try {
        // Subcommand callbacks run in here and only store the action; it runs after the try block,
        // so its own exceptions are not taken for parse errors.
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return kExitUsage;
    }
    return action ? action() : kExitUsage;
}

} // namespace kestrune::cli
