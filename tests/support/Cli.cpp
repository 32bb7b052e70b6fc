/*
 * Runs the kestrune-cli binary at the compiled-in path through RunShell, quoting that path only.
 */
#include "support/Cli.h"

namespace kestrune::test {

const char* CliPath()
{
    return KESTRUNE_CLI_PATH;
}

CliRun RunCli(const std::string& args, const CliOptions& options)
{
    return RunShell(ShellQuote(CliPath()) + " " + args, options.limits, options.workDir, options.stdinFile);
}

} // namespace kestrune::test
