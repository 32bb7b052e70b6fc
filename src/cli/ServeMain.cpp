// kestrune-cli-serve: "kestrune-cli serve", which kestrune-cli runs in its place.

#include "cli/Commands.h"

int main(int argc, char** argv)
{
    return kestrune::cli::RunCommandLine(argc, argv, {kestrune::cli::RegisterServeCommand});
}
