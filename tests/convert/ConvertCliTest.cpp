// kestrune-cli build with the shipped templates and real clips: conversion by default,
// --no-convert, the project's switch, a machine without ffmpeg, a video ffmpeg cannot
// read, and --jobs.

#include "base/Process.h"
#include "project/Project.h"
#include "project/ProjectFile.h"

#include "support/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sys/wait.h>
#include <vector>

namespace kestrune::test {
namespace {

struct CliRun
{
    // Is -1 when the command did not exit normally, for example when a signal ended it, so that
    // cannot be mistaken for an exit status.
    int exitCode;
    std::string out;
    std::string err;
};

class ConvertCli : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string ffmpeg = FindProgram("ffmpeg");
        ASSERT_FALSE(ffmpeg.empty()) << "ffmpeg is not installed: run scripts/setup-debian";
        m_templates = KESTRUNE_TEMPLATES;
        for (const auto& [name, codec] : {std::pair{"clip.avi", "mpeg4"}, std::pair{"talk.wmv", "wmv2"}}) {
            const ProcessResult r =
                RunProcess({ffmpeg, "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                            "testsrc=size=160x120:rate=10", "-t", "1", "-c:v", codec, "file:" + (dir / name)},
                           {}, {});
            ASSERT_EQ(r.exitCode, 0);
        }
        // 3000 bytes that are no video. The file joins the project only in the test that adds it,
        // so the other builds never meet it.
        WriteFile(dir / "broken.avi", std::string(3000, 'x'));
        project.SetPageWidth(800);
        project.TemplateName = "aurora_800";
        project.TitleText = "Show";
        // The order of adding shows in the page names: the first video becomes clip_0, the second
        // talk_1, and one added by a test gets the number 2.
        project.AddVideo(dir / "clip.avi", "Clip");
        project.AddVideo(dir / "talk.wmv", "Talk");
    }

    // Saves the project first, so changes a test makes to it before the call take effect. The args
    // go to the shell unquoted and may hold several options; env holds assignments for
    // /usr/bin/env.
    CliRun Cli(const std::string& args, const std::string& env = "")
    {
        EXPECT_TRUE(WriteProject(projectFile, project));
        const std::string out = dir / "stdout.txt";
        const std::string err = dir / "stderr.txt";
        // The cache lies in the test's own temporary folder: two runs in one test share it, and
        // copies from other tests cannot turn up.
        const std::string command = "cd '" + dir.path() + "' && /usr/bin/env " + env + " XDG_CACHE_HOME='" +
                                    (dir / "cache") + "' '" KESTRUNE_CLI "' build '" + projectFile + "' '" + site +
                                    "' --templates '" + m_templates + "' --size 160x120 " + args + " >'" + out +
                                    "' 2>'" + err + "' </dev/null";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
    }

    bool Playable(const std::string& base) const
    {
        // A copy alone is not enough: the poster must exist too, and the page must name the copy.
        return Exists(site + "/" + base + ".play.mp4") && Exists(site + "/" + base + ".poster.jpg") &&
               ReadFile(site + "/" + base + ".htm").find(base + ".play.mp4") != std::string::npos;
    }

    // Must stay declared before projectFile and site, whose initializers use it: members are
    // initialized in order of declaration.
    TempDir dir;
    std::string m_templates;
    const std::string projectFile = dir / "show.ksp";
    const std::string site = dir / "site";
    Project project;
};

TEST_F(ConvertCli, ConvertsByDefaultAndTheCacheServesTheRebuild)
{
    CliRun run = Cli("");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Playable("clip_0"));
    EXPECT_TRUE(Playable("talk_1"));
    EXPECT_NE(run.out.find("2 converted, 0 from the cache"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");

    run = Cli("--overwrite --jobs 1");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("0 converted, 2 from the cache"), std::string::npos) << run.out;
}

TEST_F(ConvertCli, NoConvertAndTheProjectSwitchGiveThePlainSite)
{
    CliRun run = Cli("--no-convert");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(Exists(site + "/clip_0.play.mp4"));
    EXPECT_NE(ReadFile(site + "/clip_0.htm").find("<video src=\"clip_0.avi\""), std::string::npos);

    // Clears the first build's output, so the checks below can only see what the second build
    // writes.
    fs::remove_all(site);
    project.ConvertVideos = false;
    run = Cli("");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(Exists(site + "/talk_1.play.mp4"));
    EXPECT_EQ(run.err, "") << "turned off on purpose: nothing to warn about";
}

TEST_F(ConvertCli, WithoutFfmpegTheSiteIsBuiltWithOneWarningNamingIt)
{
    // The empty PATH applies to the program alone; SetUp has already made the clips with the real
    // ffmpeg.
    CliRun run = Cli("", "PATH=");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(Exists(site + "/clip_0.play.mp4"));
    EXPECT_TRUE(Exists(site + "/index.htm"));
    EXPECT_NE(run.err.find("'ffmpeg' was not found"), std::string::npos) << run.err;
    // The first and last match coincide only if the text occurs once. Without any match both would
    // be npos and equal too, so the check above has to come with this one.
    EXPECT_EQ(run.err.find("was not found"), run.err.rfind("was not found")) << "one warning: " << run.err;
}

TEST_F(ConvertCli, AnUndecodableVideoFallsBackAndIsListedAtTheEnd)
{
    project.AddVideo(dir / "broken.avi", "Broken");
    CliRun run = Cli("");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Playable("clip_0"));
    EXPECT_TRUE(Playable("talk_1"));
    EXPECT_FALSE(Exists(site + "/broken_2.play.mp4"));
    EXPECT_NE(ReadFile(site + "/broken_2.htm").find("<video src=\"broken_2.avi\""), std::string::npos);
    EXPECT_NE(run.err.find("could not be converted for web browsers"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(dir / "broken.avi"), std::string::npos) << run.err;
}

TEST_F(ConvertCli, ProgressLineOnRequestClimbsToTheEndWithoutATerminal)
{
    const CliRun run = Cli("--progress");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // "\r\033[K[ 42%] 0:12 left  converting clip_0.avi": rewritten in place.
    std::vector<int> percents;
    // The search text is five characters long (return, escape, '[', 'K', '['), so at + 5 is where
    // the number starts; atoi skips the padding blank and stops at '%'.
    for (size_t at = run.err.find("\r\033[K["); at != std::string::npos; at = run.err.find("\r\033[K[", at + 1))
        percents.push_back(std::atoi(run.err.c_str() + at + 5));
    // One line could not show a climb, and stopping here keeps back() off an empty vector.
    ASSERT_GE(percents.size(), 2u) << run.err;
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end())) << run.err;
    EXPECT_EQ(percents.back(), 100) << run.err;
}

TEST_F(ConvertCli, JobsMustBeAPositiveCount)
{
    // The bad count must be found before any work starts: not even the site folder may appear.
    EXPECT_EQ(Cli("--jobs 0").exitCode, 2);
    EXPECT_FALSE(Exists(site));
}

} // namespace
} // namespace kestrune::test
