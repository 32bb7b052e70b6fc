#include "cli/Commands.h"

#include <CLI/CLI.hpp>

namespace kestrune::cli {

void RegisterProbeCommand(CLI::App& app, Action& action)
{
    (void)app;
    (void)action;
}

} // namespace kestrune::cli
