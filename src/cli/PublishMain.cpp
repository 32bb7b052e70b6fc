// kestrune-cli-publish: "kestrune-cli publish", which kestrune-cli runs in its place.

#include "cli/Commands.h"

int main(int argc, char** argv)
{
    return kestrune::cli::RunCommandLine(argc, argv, {kestrune::cli::RegisterPublishCommand});
}
