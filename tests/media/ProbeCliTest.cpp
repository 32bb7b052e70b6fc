/*
 * Runs the probe command on files made at test time and compares its exit code, standard output
 * and standard error word for word. The fixture writes two readable files and one unreadable one
 * into a temporary directory, and each test passes their paths on a command line. Sizes go to
 * standard output in argument order, complaints go to standard error, and the exit code tells
 * success (0), an unknown size (1) and wrong usage (2) apart.
 */
#include "MediaFixtures.h"
#include "ModernFixtures.h"
#include "support/Cli.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrune::test {
namespace {

class ProbeCli : public ::testing::Test
{
protected:
    // Must stay the first member, because the initializers below write through it.
    TempDir dir;
    std::string avi = dir.Write("a.avi", Avi({VideoStream({0, 0, 320, 240}, 0, 0)}));
    // The space in the name checks that paths pass through whole, hence the quotes in every
    // command.
    std::string gif = dir.Write("b c.gif", Gif(64, 48, {{0, 0, 64, 48}}));
    std::string bad = dir.Write("bad.swf", Blob(5, std::byte{0}));
};

TEST_F(ProbeCli, PrintsOneLinePerFileAndExitsZero)
{
    CliRun run = RunCli("probe '" + avi + "' '" + gif + "'");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "320 240\n64 48\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(ProbeCli, UnknownSizesGoToStandardErrorAndExitOne)
{
    // The bad file sits between the others, and clip.mpg is never written by the fixture. One
    // failure must neither stop the rest nor hide the good size.
    CliRun run = RunCli("probe '" + avi + "' '" + bad + "' clip.mpg");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "320 240\n");
    EXPECT_EQ(run.err, bad + ": unknown size\nclip.mpg: unknown size\n");
}

// A renamed file is read by what it holds: an AVI named .mp4 has its size.
TEST_F(ProbeCli, RenamedFileIsReadByItsContent)
{
    const std::string renamed = dir.Write("renamed.mp4", Avi({VideoStream({0, 0, 320, 240}, 0, 0)}));
    CliRun run = RunCli("probe '" + renamed + "'");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "320 240\n");
}

TEST_F(ProbeCli, TsvNamesEachFile)
{
    CliRun run = RunCli("probe --tsv '" + gif + "' '" + avi + "'");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, gif + "\t64\t48\n" + avi + "\t320\t240\n");
}

TEST_F(ProbeCli, CodecColumnOnlyWhenAskedFor)
{
    const std::string mp4 =
        dir.Write("phone.mp4", Concat({Ftyp(), Moov({VideoTrak(1920, 1080, "hvc1", Turn::Quarter)})}));
    CliRun run = RunCli("probe --tsv --codec '" + mp4 + "' '" + avi + "'");
    EXPECT_EQ(run.exitCode, 0);
    // The AVI row keeps its last tab before an empty codec, so every row has the same number of
    // columns.
    EXPECT_EQ(run.out, mp4 + "\t1080\t1920\thvc1\n" + avi + "\t320\t240\t\n");
    run = RunCli("probe --tsv '" + mp4 + "'");
    EXPECT_EQ(run.out, mp4 + "\t1080\t1920\n");
    run = RunCli("probe '" + mp4 + "'");
    EXPECT_EQ(run.out, "1080 1920\n");
    EXPECT_EQ(RunCli("probe --codec '" + mp4 + "'").exitCode, 2); // the column belongs to --tsv
}

TEST_F(ProbeCli, UsageErrorsExitTwo)
{
    EXPECT_EQ(RunCli("probe").exitCode, 2);
    EXPECT_EQ(RunCli("probe --no-such-option '" + avi + "'").exitCode, 2);
}

} // namespace
} // namespace kestrune::test
