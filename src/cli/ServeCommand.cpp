// kestrune-cli serve: a built site through a web server on 127.0.0.1, as visitors will
// see it. Flash movies need this: the emulator does not start on a page opened as a file.

#include "base/Process.h"
#include "cli/Commands.h"
#include "serve/PreviewServer.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <iostream>
#include <memory>
#include <sys/stat.h>

namespace kestrune::cli {
namespace {

struct ServeOptions
{
    std::string folder;
    int port = 0;
    bool open = false;
    long idleExit = 1800;
};

// The desktop's browser through xdg-open, with the address as its one argument.
bool OpenInBrowser(const std::string& url)
{
    const std::string opener = FindProgram("xdg-open");
    return !opener.empty() && StartProgram({opener, url});
}

int RunServe(const ServeOptions& options)
{
    struct stat st
    {
    };
    if (::stat(options.folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::cerr << "kestrune-cli: '" << options.folder << "' is not a folder\n";
        return kExitFailure;
    }

    // SIGINT and SIGTERM are taken in this thread only: blocked before the server's
    // thread starts, which inherits the mask, and then waited for below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    serve::PreviewServer server;
    serve::PreviewOptions serverOptions;
    serverOptions.root = options.folder;
    serverOptions.port = static_cast<std::uint16_t>(options.port);
    std::string error;
    if (!server.Start(serverOptions, error)) {
        std::cerr << "kestrune-cli: " << error << '\n';
        return kExitFailure;
    }
    // The first line is the address; whoever started us may be waiting for it.
    std::cout << server.Address() << std::endl;
    if (options.open && !OpenInBrowser(server.Address() + "index.htm"))
        std::cerr << "kestrune-cli: the browser could not be started (xdg-open); open " << server.Address()
                  << "index.htm\n";

    const auto idle = std::chrono::seconds(options.idleExit);
    for (;;) {
        const timespec tick{1, 0};
        const int signal = sigtimedwait(&stopSignals, nullptr, &tick);
        if (signal == SIGINT || signal == SIGTERM)
            break;
        if (options.idleExit > 0 && server.IsIdleFor(idle))
            break;
    }
    server.Stop();
    return kExitOk;
}

} // namespace

void RegisterServeCommand(CLI::App& app, Action& action)
{
    auto options = std::make_shared<ServeOptions>();
    CLI::App* cmd = app.add_subcommand("serve", kServeSummary);
    cmd->add_option("FOLDER", options->folder, "The site's folder")->required();
    cmd->add_option("--port", options->port, "Port on 127.0.0.1 (default 0: any free port)")
        ->check(CLI::Range(0, 65535));
    cmd->add_flag("--open", options->open, "Open the site's index.htm in the desktop's browser");
    cmd->add_option("--idle-exit", options->idleExit,
                    "End after this many seconds without a request (default 1800; 0: never)")
        ->check(CLI::Range(0L, 31L * 24 * 3600));
    cmd->callback([options, &action] { action = [options] { return RunServe(*options); }; });
}

} // namespace kestrune::cli
