#include "base/Version.h"
#include "cli/Commands.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    using namespace kestrune::cli;

    CLI::App app{"kestrune-cli: build Kestrune web sites and inspect projects and videos without a window"};
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("kestrune-cli ") + kestrune::kVersionText + " (build " +
                                          std::to_string(kestrune::kBuildNumber) + ")");

    Action action;
    RegisterProjectCommands(app, action);
    RegisterProbeCommand(app, action);
    RegisterSiteCommands(app, action);
    RegisterServeCommand(app, action);
    RegisterPublishCommand(app, action);

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return kExitUsage;
    }
    return action ? action() : kExitUsage;
}
