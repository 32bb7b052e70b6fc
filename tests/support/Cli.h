#pragma once
// kestrune-cli run as a user or a script runs it.

#include "support/Process.h"

#include <string>

namespace kestrune::test {

using CliRun = ChildRun;

struct CliOptions
{
    std::string workDir;                 // the current folder, when given
    std::string stdinFile = "/dev/null"; // standard input
    ChildLimits limits;
};

// Runs the built kestrune-cli with args (already quoted for the shell, ShellQuote).
CliRun RunCli(const std::string& args, const CliOptions& options = {});

// The path of the built kestrune-cli.
const char* CliPath();

} // namespace kestrune::test
