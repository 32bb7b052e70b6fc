#include "MediaFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace kestrune::testing {
namespace {

struct CliRun
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs kestrune-cli with the arguments (already quoted for the shell).
CliRun RunCli(const TempDir& dir, const std::string& args)
{
    const std::string errFile = (dir.path() / "stderr.txt").string();
    const std::string command = std::string("'") + KESTRUNE_CLI_PATH + "' " + args + " 2>'" + errFile + "'";
    CliRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (FILE* err = std::fopen(errFile.c_str(), "r")) {
        while ((n = std::fread(buffer.data(), 1, buffer.size(), err)) > 0)
            run.err.append(buffer.data(), n);
        std::fclose(err);
    }
    return run;
}

class ProbeCli : public ::testing::Test
{
protected:
    TempDir dir;
    std::string avi = dir.Write("a.avi", Avi({VideoStream({0, 0, 320, 240}, 0, 0)}));
    std::string gif = dir.Write("b c.gif", Gif(64, 48, {{0, 0, 64, 48}}));
    std::string bad = dir.Write("bad.swf", Blob(5, std::byte{0}));
};

TEST_F(ProbeCli, PrintsOneLinePerFileAndExitsZero)
{
    CliRun run = RunCli(dir, "probe '" + avi + "' '" + gif + "'");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "320 240\n64 48\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(ProbeCli, UnknownSizesGoToStandardErrorAndExitOne)
{
    CliRun run = RunCli(dir, "probe '" + avi + "' '" + bad + "' clip.mpg");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "320 240\n");
    EXPECT_EQ(run.err, bad + ": unknown size\nclip.mpg: unknown size\n");
}

TEST_F(ProbeCli, TsvNamesEachFile)
{
    CliRun run = RunCli(dir, "probe --tsv '" + gif + "' '" + avi + "'");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, gif + "\t64\t48\n" + avi + "\t320\t240\n");
}

TEST_F(ProbeCli, UsageErrorsExitTwo)
{
    EXPECT_EQ(RunCli(dir, "probe").exitCode, 2);
    EXPECT_EQ(RunCli(dir, "probe --no-such-option '" + avi + "'").exitCode, 2);
}

} // namespace
} // namespace kestrune::testing
