#pragma once
// Each subcommand registers itself on the application and, when chosen on the
// command line, stores the action main() runs. Exit codes: 0 done, 1 a reported
// failure, 2 a usage error.

#include <functional>

namespace CLI {
class App;
}

namespace kestrune::cli {

using Action = std::function<int()>;

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

void RegisterProjectCommands(CLI::App& app, Action& action); // show, save
void RegisterProbeCommand(CLI::App& app, Action& action);    // probe
void RegisterSiteCommands(CLI::App& app, Action& action);    // build, templates
void RegisterServeCommand(CLI::App& app, Action& action);    // serve
void RegisterPublishCommand(CLI::App& app, Action& action);  // publish

} // namespace kestrune::cli
