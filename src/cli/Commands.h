#pragma once
// Each subcommand registers itself on the application and, when chosen on the
// command line, stores the action main() runs. Exit codes: 0 done, 1 a reported
// failure, 2 a usage error.
//
// kestrune-cli is three programs: kestrune-cli itself (show, save, probe, build,
// templates), and kestrune-cli-serve and kestrune-cli-publish beside it, which it
// runs in its own place for "serve" and "publish", so that the other commands never
// load libmicrohttpd, libcurl and their libraries.

#include <functional>
#include <initializer_list>

namespace CLI {
class App;
}

namespace kestrune::cli {

using Action = std::function<int()>;

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

using RegisterFunction = void (*)(CLI::App& app, Action& action);

void RegisterProjectCommands(CLI::App& app, Action& action); // show, save
void RegisterProbeCommand(CLI::App& app, Action& action);    // probe
void RegisterSiteCommands(CLI::App& app, Action& action);    // build, templates
void RegisterServeCommand(CLI::App& app, Action& action);    // serve (kestrune-cli-serve)
void RegisterPublishCommand(CLI::App& app, Action& action);  // publish (kestrune-cli-publish)

// What "kestrune-cli --help" says of serve and publish, and what they say of themselves.
inline constexpr const char* kServeSummary =
    "Show a built site in a browser through a web server on 127.0.0.1 (read-only), as visitors "
    "will see it. Prints the address as its first line; ends on Ctrl+C, SIGTERM or when idle";
inline constexpr const char* kPublishSummary =
    "Upload a site folder to an SFTP, FTPS, FTP or S3 destination; only what changed is sent";

// Parses the command line with these commands registered and runs the chosen one;
// answers the exit code (--help and --version included).
int RunCommandLine(int argc, char** argv, std::initializer_list<RegisterFunction> commands);

} // namespace kestrune::cli
