// kestrune-cli build and templates, run as a user runs them.

#include "SiteTestSupport.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "support/Cli.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace kestrune::test {
namespace {

// Fixture for running the tool against a small world in a temporary folder: templates, source
// videos, a picture and a Project in memory. The tool sees that project only through its file, so
// a test changes project first, then calls SaveProject, then Cli.
class CliBuild : public ::testing::Test
{
protected:
    // Runs before each test, and once more per case in
    // WriteStoppedPartWayExitsWithOneAndNamesTheFile. Files are simply written again, but AddVideo
    // appends, so a second call needs ClearVideos first or the clip would be listed twice.
    void SetUp() override
    {
        fs::create_directories(templates);
        // The capital B is deliberate input: the design is still listed and chosen as blue_800,
        // while the listed path keeps the spelling on disk.
        WriteFile(templates + "Blue_800.page_tn.gif", "thumb");
        // The letters and brackets around the markers make each replaced part visible in the
        // result. With one video and no Flash button this becomes S[Home][(clip_0.htm Clip)]: the
        // Flash block is dropped and the button block is written once per video.
        WriteFile(templates + "blue_800_sideframe.htm",
                  "S[_INSERT_HOME_BUTTON_TEXT_]_GET_FLASH_BUTTON_BLOCK_BEGIN_{_INSERT_GET_FLASH_PLAYER_TEXT_}"
                  "_GET_FLASH_BUTTON_BLOCK_END_[_BUTTON_BLOCK_BEGIN_(_INSERT_VIDEO_PAGE_FILENAME_ "
                  "_INSERT_VIDEO_TITLE_)_BUTTON_BLOCK_END_]");
        WriteFile(templates + "blue_800_topframe.htm", "T[_INSERT_TOP_TITLE_]");
        WriteFile(templates + "blue_800_videoframe.htm",
                  "V[_INSERT_TITLE_TEXT_]_IMAGE_BLOCK_BEGIN_<img src=\"_INSERT_IMAGE_FILE_NAME_\">_IMAGE_BLOCK_END_");
        WriteFile(templates + "blue_800_frameset.htm", "<frameset>");
        // A thumbnail alone is enough for a design to be listed. This one belongs to width 1024,
        // so a project 800 wide must not accept it.
        WriteFile(templates + "green_1024.page_tn.gif", "thumb");
        // Shared by the three player templates, whose prefixes MP, FL and GIF tell which of them a
        // video page was made from.
        const std::string embed = " _INSERT_VIDEO_FILE_NAME_ _INSERT_PLAYER_WIDTH_x_INSERT_PLAYER_HEIGHT_";
        WriteFile(templates + "mediaplayer_embed_videoframe.htm", "MP" + embed);
        WriteFile(templates + "flashplayer_embed_videoframe.htm", "FL" + embed);
        WriteFile(templates + "gif_embed_videoframe.htm", "GIF" + embed);
        // Not a real video, so its size cannot be read and the build falls back to 800x600 unless
        // --size is given.
        WriteFile(dir / "clip.avi", "avi bytes");
        WriteFile(dir / "movie.swf", "swf bytes");
        WriteFile(dir / "photo.png", "png");

        project.SetPageWidth(800);
        project.TemplateName = "blue_800";
        // These fixtures are frame designs; the page layout has tests of its own.
        project.Layout = SiteLayout::Frames;
        project.TitleText = "Show";
        project.PictureFilePath = dir / "photo.png";
        project.AddVideo(dir / "clip.avi", "Clip");
    }

    // A failed ASSERT here marks the test as failed but returns from this helper alone; the test
    // body goes on.
    void SaveProject() { ASSERT_TRUE(WriteProject(projectFile, project)); }

    // The tool runs with the temporary folder as its working folder, so a relative destination
    // ends up inside it. The limits hold for the tool's process, not for the test.
    CliRun Cli(const std::string& args, const ChildLimits& limits = {})
    {
        CliOptions options;
        options.workDir = dir.path();
        options.limits = limits;
        return RunCli(args, options);
    }

    // Paths are quoted to stay one argument each; further options are appended by the caller,
    // starting with a space.
    std::string BuildArgs(const std::string& dest) const
    {
        return "build '" + projectFile + "' '" + dest + "' --templates '" + templates + "'";
    }

    // Must stay the first member: the paths below are initialised from it, in order of
    // declaration.
    TempDir dir;
    const std::string templates = dir / "templates/";
    const std::string projectFile = dir / "show.ksp";
    // Two levels that do not exist yet, so tests can see whether the parent folder out is created
    // and taken away again as well.
    const std::string site = dir / "out/site";
    Project project;
};

TEST_F(CliBuild, BuildsTheSiteIntoANewFolder)
{
    SaveProject();
    CliRun run = Cli(BuildArgs(site));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFile(site + "/blue_800_sideframe.htm"), "S[Home][(clip_0.htm Clip)]");
    EXPECT_EQ(ReadFile(site + "/blue_800_videoframe.htm"), "V[Show]<img src=\"photo.png\">");
    EXPECT_EQ(ReadFile(site + "/index.htm"), "<frameset>");
    EXPECT_EQ(ReadFile(site + "/clip_0.avi"), "avi bytes");
    // From the fallback 800x600: 600 wide keeps the ratio at 450 high, and the player's height is
    // 46 more, 496.
    EXPECT_EQ(ReadFile(site + "/clip_0.htm"), "MP clip_0.avi 600x496");
    EXPECT_EQ(ReadFile(site + "/photo.png"), "png");
    // A size that cannot be read is a warning; the exit code above is still 0.
    EXPECT_NE(run.err.find("could not be read; using 800x600"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\r'), std::string::npos); // no progress line when not a terminal
}

TEST_F(CliBuild, RelativeDestinationSizeAndQuiet)
{
    SaveProject();
    CliRun run = Cli(BuildArgs("rel/site") + " --size 320x240 --quiet");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // 320x240 is used unscaled in width, and the height again gains 46: 286.
    EXPECT_EQ(ReadFile(dir / "rel/site/clip_0.htm"), "MP clip_0.avi 320x286");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "");
}

TEST_F(CliBuild, FlashButtonOnlyWithAFlashMovie)
{
    SaveProject();
    // The option has no effect yet, since the project's one video is an AVI file.
    ASSERT_EQ(Cli(BuildArgs(site) + " --flash-button -q").exitCode, 0);
    EXPECT_EQ(ReadFile(site + "/blue_800_sideframe.htm"), "S[Home][(clip_0.htm Clip)]");

    project.AddVideo(dir / "movie.swf", "Movie");
    SaveProject();
    // The first build filled the destination, so the second needs --overwrite. The number in a
    // page name is the video's position from 0, hence movie_1.htm.
    ASSERT_EQ(Cli(BuildArgs(site) + " --flash-button --overwrite -q").exitCode, 0);
    EXPECT_EQ(ReadFile(site + "/blue_800_sideframe.htm"),
              "S[Home]{Get Flash Player}[(clip_0.htm Clip)(movie_1.htm Movie)]");
}

TEST_F(CliBuild, NonEmptyDestinationNeedsOverwrite)
{
    SaveProject();
    fs::create_directories(site);
    WriteFile(site + "/index.htm", "mine");
    CliRun run = Cli(BuildArgs(site));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("--overwrite"), std::string::npos) << run.err;
    // The refusal comes before any writing: the user's page is unchanged and no video was copied.
    // As nothing was added, the message about removed files must not appear either.
    EXPECT_EQ(ReadFile(site + "/index.htm"), "mine");
    EXPECT_FALSE(Exists(site + "/clip_0.avi"));
    EXPECT_EQ(run.err.find("were removed"), std::string::npos) << run.err;

    run = Cli(BuildArgs(site) + " --overwrite");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFile(site + "/index.htm"), "<frameset>");
}

// Unlike a missing video, a missing picture is found before the destination is made, so even its
// parent folder must not appear.
TEST_F(CliBuild, MissingPictureTouchesNothing)
{
    project.PictureFilePath = dir / "gone.png";
    SaveProject();
    CliRun run = Cli(BuildArgs(site));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("The specified image file could not be found"), std::string::npos) << run.err;
    EXPECT_FALSE(Exists(dir / "out"));
}

TEST_F(CliBuild, TemplateMustBeListedForTheProjectsWidth)
{
    // Lies beside the templates folder, so ../evil_800 would lead to a thumbnail that exists. The
    // name has to be matched against the listed designs; testing for the file would let it
    // through. The other two names are a design of the wrong width and one that exists nowhere.
    WriteFile(dir / "evil_800.page_tn.gif", "x");
    for (const char* name : {"../evil_800", "green_1024", "missing_800"}) {
        project.TemplateName = name;
        SaveProject();
        CliRun run = Cli(BuildArgs(site));
        EXPECT_EQ(run.exitCode, 1) << name;
        EXPECT_NE(run.err.find("is not among the templates"), std::string::npos) << run.err;
        EXPECT_FALSE(Exists(dir / "out")) << name;
    }
}

TEST_F(CliBuild, ReportedFailuresExitWithOne)
{
    project.AddVideo(dir / "gone.avi", "Gone");
    SaveProject();
    CliRun run = Cli(BuildArgs(site));
    EXPECT_EQ(run.exitCode, 1);
    // The / operator binds tighter than +, so dir / "gone.avi" is joined to a path before the
    // message is put together.
    EXPECT_NE(run.err.find("The video file '" + dir / "gone.avi" + "' could not be found."), std::string::npos)
        << run.err;
    // The destination and the folder above it were made by this run: both go again.
    EXPECT_NE(run.err.find("were removed"), std::string::npos) << run.err;
    EXPECT_FALSE(Exists(dir / "out"));

    // No folder can be created under /proc, whatever rights the test runs with.
    run = Cli(BuildArgs("/proc/no/such/site"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("could not be found or created"), std::string::npos) << run.err;
}

// A build that fails half-way takes back what it added and nothing else: files and
// folders that were in the destination before stay, even beside new ones of the run.
TEST_F(CliBuild, FailedBuildTakesBackOnlyWhatItAdded)
{
    project.AddVideo(dir / "gone.avi", "Gone");
    SaveProject();
    const struct
    {
        const char* name;
        std::function<void()> before; // what the destination holds before the run
        // Paths below site that must survive, with "" for site itself. An empty list means the run
        // made the destination, so the folder out must go too.
        std::vector<std::string> kept;
    } cases[] = {
        {"missing destination", [] {}, {}},
        {"empty destination", [&] { fs::create_directories(site); }, {""}},
        {"destination with the user's files",
         [&] {
             WriteFile(site + "/notes.txt", "mine");
             // Bears the name of a page the build writes, but in a subfolder: a clean-up that went
             // by bare file names would wrongly take it.
             WriteFile(site + "/old/clip_0.htm", "older page");
         },
         {"", "notes.txt", "old", "old/clip_0.htm"}},
    };
    for (const auto& c : cases) {
        fs::remove_all(dir / "out");
        c.before();
        // The third case needs --overwrite to get past the check for a non-empty destination; the
        // other two would run without it.
        const CliRun run = Cli(BuildArgs(site) + " --overwrite");
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_NE(run.err.find("could not be found"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("were removed"), std::string::npos) << c.name << run.err;
        for (const std::string& kept : c.kept)
            EXPECT_TRUE(Exists(site + "/" + kept)) << c.name << ": " << kept;
        EXPECT_FALSE(Exists(site + "/clip_0.htm")) << c.name;
        EXPECT_FALSE(Exists(site + "/clip_0.avi")) << c.name;
        EXPECT_EQ(Exists(dir / "out"), !c.kept.empty()) << c.name;
        // Iterating over a missing folder throws, and in the first case site is gone.
        if (!c.kept.empty()) {
            // The iterator does not count site itself, hence the minus one: four kept entries in
            // the third case mean three found. This catches leftovers that the named checks above
            // would miss.
            EXPECT_EQ(std::distance(fs::recursive_directory_iterator(site), fs::recursive_directory_iterator()),
                      static_cast<std::ptrdiff_t>(c.kept.size() - 1))
                << c.name;
        }
    }
}

// A project file that is missing or not a project is a usage error (2), as for show,
// and nothing is written.
TEST_F(CliBuild, MissingOrForeignProjectExitsWithTwo)
{
    const std::string foreign = dir / "notes.ksp";
    // Readable and in the same section-and-key form, but without a Project section.
    WriteFile(foreign, "[Other]\r\nKey=1\r\n");
    const struct
    {
        std::string path;
        std::string message;
    } cases[] = {
        {dir / "none.ksp", "The project file '" + dir / "none.ksp" + "' could not be found."},
        {foreign, "'" + foreign + "' is not a Kestrune project."},
    };
    for (const auto& c : cases) {
        const CliRun run = Cli("build '" + c.path + "' '" + site + "'");
        EXPECT_EQ(run.exitCode, 2) << c.path;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(Exists(site)) << c.path;
    }
}

// A named pipe or a device as the project: refused at once, never waited on (the
// outer timeout turns a hang into a failure instead of a stuck test run).
TEST_F(CliBuild, PipeOrDeviceAsProjectCannotBeRead)
{
    // Nobody ever writes to this pipe, so a plain open for reading would block. /dev/zero is the
    // opposite trap: it opens at once and its data never ends.
    const std::string pipe = dir / "pipe.ksp";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {pipe, std::string("/dev/zero")}) {
        // When the time is up, timeout exits with 124, which fails the check for 2 below.
        const CliRun run = RunShell("timeout 60 '" + std::string(CliPath()) + "' build '" + path + "' '" + site + "'");
        EXPECT_EQ(run.exitCode, 2) << path;
        EXPECT_NE(run.err.find("The project file '" + path + "' could not be read."), std::string::npos) << run.err;
        EXPECT_FALSE(Exists(site)) << path;
    }
}

// A disk that fills part-way: files may grow to 64 KiB only, in the tool's process alone.
TEST_F(CliBuild, WriteStoppedPartWayExitsWithOneAndNamesTheFile)
{
    // 256 KiB, four times the limit, so the write is sure to stop part-way.
    const std::string tooBig(256 << 10, 'x');
    // The first case stops the copy of a video, the second the writing of a page made from a
    // template.
    const std::pair<std::string, std::function<void()>> cases[] = {
        {"clip_0.avi", [&] { WriteFile(dir / "clip.avi", tooBig); }},
        {"clip_0.htm", [&] { WriteFile(templates + "mediaplayer_embed_videoframe.htm", "MP" + tooBig); }},
    };
    ChildLimits limits;
    limits.fileSizeLimit = 64 << 10;
    for (const auto& [file, prepare] : cases) {
        project.ClearVideos();
        // Also restores what the previous case enlarged. Otherwise the second case would already
        // stop at clip_0.avi and never reach the page, so prepare must come after this call.
        SetUp(); // the fixture's files and project anew
        prepare();
        SaveProject();
        fs::remove_all(dir / "out");
        CliRun run = Cli(BuildArgs(site), limits);
        EXPECT_EQ(run.exitCode, 1) << file;
        EXPECT_NE(run.err.find("The file '" + site + "/" + file + "' could not be created or modified"),
                  std::string::npos)
            << run.err;
        EXPECT_FALSE(Exists(site + "/index.htm")) << file;
    }
}

// Exit code 2 stands for a command line that cannot be used: missing arguments, a size that is not
// WxH, or a width without designs. Failures of a well-formed build give 1.
TEST_F(CliBuild, UsageErrorsExitWithTwo)
{
    SaveProject();
    EXPECT_EQ(Cli("build").exitCode, 2);
    EXPECT_EQ(Cli("build '" + projectFile + "'").exitCode, 2);
    EXPECT_EQ(Cli(BuildArgs(site) + " --size big").exitCode, 2);
    EXPECT_EQ(Cli("templates --width 640").exitCode, 2);
    EXPECT_FALSE(Exists(dir / "out"));
}

TEST_F(CliBuild, TemplatesListsByWidth)
{
    CliRun run = Cli("templates --templates '" + templates + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // One line per design: name, width and thumbnail path, separated by tabs.
    EXPECT_NE(run.out.find("blue_800\t800\t" + templates + "Blue_800.page_tn.gif\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("green_1024\t1024\t"), std::string::npos);

    run = Cli("templates --width 1024 --templates '" + templates + "'");
    // Compared as a whole, so a heading or a row of another width would fail here.
    EXPECT_EQ(run.out, "green_1024\t1024\t" + templates + "green_1024.page_tn.gif\n");

    run = Cli("templates --json --width 800 --templates '" + templates + "'");
    EXPECT_NE(run.out.find("\"name\": \"blue_800\""), std::string::npos) << run.out;

    // The closing quote belongs to the name joined by /, which runs before +. A missing templates
    // folder counts as a failure (1), not a usage error (2).
    EXPECT_EQ(Cli("templates --templates '" + dir / "none'").exitCode, 1);
}

} // namespace
} // namespace kestrune::test
