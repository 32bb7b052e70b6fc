// Player pages with browser-playable copies: which videos get one, what the page
// holds when the copy is there, when it failed, when the converter is missing, and
// what Cancel leaves behind. The converter is a fake here; the real one has its own
// tests with ffmpeg (tests/convert).

#include "convert/PlayableCopies.h"
#include "site/SiteWriter.h"

#include "../media/ModernFixtures.h"
#include "FakeMaker.h"
#include "SiteTestSupport.h"
#include "project/Project.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kestrune::test {
namespace {

// A written page keeps one of the two blocks: the playable one when the converted copy is there,
// the original player otherwise. The keys in the brackets (play=, src=) show which one it was. The
// size placeholders stand before both blocks, so they are filled in either way.
const std::string kEmbedWithPlayable = "W=_INSERT_PLAYER_WIDTH_ H=_INSERT_PLAYER_HEIGHT_ "
                                       "_PLAYABLE_BLOCK_BEGIN_[play=_INSERT_PLAYABLE_FILE_NAME_ "
                                       "poster=_INSERT_POSTER_FILE_NAME_ orig=_INSERT_VIDEO_FILE_NAME_]"
                                       "_PLAYABLE_BLOCK_END_"
                                       "_ORIGINAL_PLAYER_BLOCK_BEGIN_[src=_INSERT_VIDEO_FILE_NAME_]"
                                       "_ORIGINAL_PLAYER_BLOCK_END_";
const std::string kEmbedOfTheFirstRelease = "src=_INSERT_VIDEO_FILE_NAME_ w=_INSERT_PLAYER_WIDTH_";

class PlayablePagesTest : public ::testing::Test
{
protected:
    // The player templates for Flash and GIF carry the playable block too. A test that sees no
    // conversion for those kinds therefore knows that the kind decided it, not a template without
    // the placeholders.
    void SetUp() override
    {
        fs::create_directory(templates);
        fs::create_directory(sources);
        fs::create_directory(dest);
        WriteFile(templates + "blue_800_sideframe.htm",
                  "_GET_FLASH_BUTTON_BLOCK_BEGIN__GET_FLASH_BUTTON_BLOCK_END_"
                  "_BUTTON_BLOCK_BEGIN_<a>_INSERT_VIDEO_TITLE_</a>_BUTTON_BLOCK_END_");
        WriteFile(templates + "blue_800_topframe.htm", "T");
        WriteFile(templates + "blue_800_videoframe.htm", "V_IMAGE_BLOCK_BEGIN__IMAGE_BLOCK_END_");
        WriteFile(templates + "blue_800_frameset.htm", "<frameset>");
        WriteFile(templates + "mediaplayer_embed_videoframe.htm", kEmbedWithPlayable);
        WriteFile(templates + "flashplayer_embed_videoframe.htm", "FL " + kEmbedWithPlayable);
        WriteFile(templates + "gif_embed_videoframe.htm", "GIF " + kEmbedWithPlayable);
        project.SetPageWidth(800);
        project.TemplateName = "blue_800";
        // These fixtures are frame designs; the page layout has tests of its own.
        project.Layout = SiteLayout::Frames;
        ctx.templatesFolder = templates;
        ctx.reporter = &reporter;
        ctx.playable = &maker;
    }

    // The file holds plain text under a video's name, so no size can be read from it and the
    // reporter's answer sets the size on the page.
    std::string Source(const std::string& name)
    {
        WriteFile(sources + name, "not really a " + name);
        return sources + name;
    }

    // Gives the warnings as "id:argument" strings in the order they came. Comparing the whole list
    // checks their number along with their text; questions and error messages are left out.
    std::vector<std::string> Warnings() const
    {
        std::vector<std::string> out;
        for (const ReportedEvent& e : reporter.events)
            if (e.kind == ReportedEvent::Message && e.icon == MessageIcon::Warning)
                out.push_back(std::to_string(e.id) + ":" + e.arg);
        return out;
    }

    // Members are built in the order they are declared. The three folder paths are made from dir,
    // so it has to stand first. They end in a slash because file names are appended to them
    // directly.
    TempDir dir;
    const std::string templates = dir / "templates/";
    const std::string sources = dir / "sources/";
    const std::string dest = dir / "site/";
    Project project;
    RecordingReporter reporter;
    FakeMaker maker;
    SiteContext ctx;
};

// Each row writes a project with one video, so the number in the expected names is 0 throughout:
// talk.WMV gives the copy talk_0.play.mp4, the poster talk_0.poster.jpg and the original
// talk_0.WMV with its capitals kept.
TEST_F(PlayablePagesTest, WhichVideosGetACopyAndWhatTheirPagesHold)
{
    struct Case
    {
        const char* name;
        std::string video;
        FakeMaker::Answer answer;
        bool requested;
        std::string page; // after "W=320 H=286 " (the size the question answers)
    };
    const std::string original = "[src=%s]";
    const Case cases[] = {
        {"AVI converted", "holiday.avi", FakeMaker::Answer::Done, true,
         "[play=holiday_0.play.mp4 poster=holiday_0.poster.jpg orig=holiday_0.avi]"},
        {"WMV converted", "talk.WMV", FakeMaker::Answer::Done, true,
         "[play=talk_0.play.mp4 poster=talk_0.poster.jpg orig=talk_0.WMV]"},
        {"conversion failed: the plain player", "broken.avi", FakeMaker::Answer::Fail, true, "[src=broken_0.avi]"},
        // The header decides, not the name (real MP4 and WebM files that play as they are:
        // tests/media/ModernFfmpegTest).
        {"an .mp4 without MP4 headers is converted", "phone.mp4", FakeMaker::Answer::Done, true,
         "[play=phone_0.play.mp4 poster=phone_0.poster.jpg orig=phone_0.mp4]"},
        {"a .webm without WebM headers is converted", "clip.webm", FakeMaker::Answer::Done, true,
         "[play=clip_0.play.mp4 poster=clip_0.poster.jpg orig=clip_0.webm]"},
        // A player page names its files as addresses wherever they stand: percent-encoded,
        // which is also plain text (the shipped templates: HostileNamesTest).
        {"a name needing escapes", "my #1 \"clip\"?.avi", FakeMaker::Answer::Done, true,
         "[play=my%20%231%20%22clip%22%3F_0.play.mp4 poster=my%20%231%20%22clip%22%3F_0.poster.jpg "
         "orig=my%20%231%20%22clip%22%3F_0.avi]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMaker fresh;
        fresh.answers = {c.answer};
        // A new context drops what the row before left in it, such as the entry in unplayable
        // after a failed conversion. It clears the pointers as well, so the templates, reporter
        // and maker have to be set again.
        ctx = SiteContext{};
        ctx.templatesFolder = templates;
        ctx.reporter = &reporter;
        ctx.playable = &fresh;
        // 320 x 240 fits the page without scaling, and the player page adds 46 to the height: 240
        // + 46 = 286, the H in the expected text. With useProposed off the reporter gives this
        // answer instead of confirming the proposed size.
        reporter.answer = {320, 240};
        reporter.useProposed = false;
        Project one = project;
        one.AddVideo(Source(c.video), "V");
        ASSERT_TRUE(WriteVideoPages(one, dest, ctx));
        const std::string base = MakeVideoPageName(c.video, 0);
        EXPECT_EQ(ReadFile(dest + base), "W=320 H=286 " + c.page);
        ASSERT_EQ(fresh.requests.size(), c.requested ? 1u : 0u);
        if (c.requested) {
            EXPECT_EQ(fresh.requests[0].source, sources + c.video);
            EXPECT_EQ(fresh.requests[0].videoOut, dest + MakePlayableCopyName(c.video, 0));
            EXPECT_EQ(fresh.requests[0].posterOut, dest + MakePosterName(c.video, 0));
        }
        // A failed conversion does not fail the call, which returned true above. The video is
        // noted in ctx.unplayable and its page falls back to the plain player.
        if (c.answer == FakeMaker::Answer::Fail) {
            EXPECT_EQ(ctx.unplayable.size(), 1u);
        }
    }
}

TEST_F(PlayablePagesTest, FlashMoviesAndGifPicturesAreNeverConverted)
{
    project.AddVideo(Source("boat.swf"), "S");
    project.AddVideo(Source("fire.gif"), "G");
    ASSERT_TRUE(WriteVideoPages(project, dest, ctx));
    EXPECT_TRUE(maker.requests.empty());
}

TEST_F(PlayablePagesTest, ATemplateWithoutTheNewPlaceholdersWorksAsBefore)
{
    WriteFile(templates + "mediaplayer_embed_videoframe.htm", kEmbedOfTheFirstRelease);
    project.AddVideo(Source("a.avi"), "A");
    reporter.answer = {320, 240};
    reporter.useProposed = false;
    ASSERT_TRUE(BuildSite(project, dest, ctx));
    EXPECT_TRUE(maker.requests.empty()) << "nothing converted that no page would play";
    EXPECT_EQ(ReadFile(dest + "a_0.htm"), "src=a_0.avi w=320");
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(PlayablePagesTest, FailedConversionsEndTheRunWithOneWarningListingThem)
{
    // The answers go to the requests in order: a.avi fails, b.wmv succeeds, c.avi fails. The
    // success in the middle shows that one failure does not stop the later conversions and that
    // b.wmv stays out of the warning.
    maker.answers = {FakeMaker::Answer::Fail, FakeMaker::Answer::Done, FakeMaker::Answer::Fail};
    const std::string a = Source("a.avi");
    const std::string b = Source("b.wmv");
    const std::string c = Source("c.avi");
    project.AddVideo(a, "A");
    project.AddVideo(b, "B");
    project.AddVideo(c, "C");
    ASSERT_TRUE(BuildSite(project, dest, ctx));
    const std::string reason = " (Invalid data found when processing input)";
    EXPECT_EQ(Warnings(), std::vector<std::string>{"151:" + a + reason + "\n" + c + reason});
    EXPECT_TRUE(Exists(dest + "b_1.play.mp4"));
    EXPECT_FALSE(Exists(dest + "a_0.play.mp4"));
    EXPECT_TRUE(Exists(dest + "index.htm")) << "the rest of the site is written all the same";
}

TEST_F(PlayablePagesTest, MissingConverterGivesThePlainSiteAndOneWarningNamingIt)
{
    maker.missing = "ffmpeg";
    project.AddVideo(Source("a.avi"), "A");
    project.AddVideo(Source("b.wmv"), "B");
    ASSERT_TRUE(BuildSite(project, dest, ctx));
    EXPECT_TRUE(maker.requests.empty());
    EXPECT_EQ(Warnings(), std::vector<std::string>{"150:ffmpeg"});
    EXPECT_NE(ReadFile(dest + "a_0.htm").find("[src=a_0.avi]"), std::string::npos);

    // Without a maker at all (--no-convert) there is nothing to warn about.
    RecordingReporter quiet;
    SiteContext plain;
    plain.templatesFolder = templates;
    plain.reporter = &quiet;
    ASSERT_TRUE(BuildSite(project, dest, plain));
    // errors() lists messages with the warning icon too (117 in SiteWriterTest is one), so an
    // empty list also rules out warning 150.
    EXPECT_TRUE(quiet.errors().empty());
    EXPECT_NE(ReadFile(dest + "b_1.htm").find("[src=b_1.wmv]"), std::string::npos);
}

TEST_F(PlayablePagesTest, CancelStopsTheRunAndWritesNothingMore)
{
    // The second conversion does not finish by itself, so the run has to end through the cancel
    // flag.
    maker.answers = {FakeMaker::Answer::Done, FakeMaker::Answer::Never};
    project.AddVideo(Source("a.avi"), "A");
    project.AddVideo(Source("b.avi"), "B");
    std::atomic<bool> cancel{false};
    ctx.cancel = &cancel;
    std::thread canceller([&] {
        // If the flag were set before both conversions show up in Status(), the run could end with
        // nothing to stop, and the check on maker.cancels would depend on timing.
        while (maker.Status().size() < 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        cancel = true;
    });
    // EXPECT and not ASSERT: an ASSERT would leave the test before join(), and destroying a
    // std::thread that is still joinable terminates the whole test program.
    EXPECT_FALSE(BuildSite(project, dest, ctx));
    canceller.join();
    EXPECT_TRUE(ctx.cancelled);
    EXPECT_GE(maker.cancels.load(), 1) << "running conversions are stopped";
    EXPECT_TRUE(reporter.errors().empty()) << "a cancel is no error";
    EXPECT_FALSE(Exists(dest + "a_0.htm")) << "pages wait for their conversions";
    EXPECT_FALSE(Exists(dest + "b_1.htm"));
    EXPECT_FALSE(Exists(dest + "index.htm"));
}

TEST_F(PlayablePagesTest, ProgressCountsTheConversionsIntoTheWholeRun)
{
    // One video that is converted and one that is not, so the run has both bytes to copy and
    // conversion work. workDone may neither go back nor pass workTotal, and the two must meet at
    // the end.
    project.AddVideo(Source("a.avi"), "A");
    project.AddVideo(Source("b.gif"), "B");
    ASSERT_TRUE(BuildSite(project, dest, ctx));
    ASSERT_FALSE(reporter.steps.empty());
    std::uint64_t previous = 0;
    for (const CopyProgress& step : reporter.steps) {
        EXPECT_GE(step.workDone, previous);
        EXPECT_LE(step.workDone, step.workTotal);
        EXPECT_GE(step.workTotal, step.bytesTotal);
        previous = step.workDone;
    }
    EXPECT_EQ(reporter.steps.back().workDone, reporter.steps.back().workTotal);
    EXPECT_GT(reporter.steps.back().workTotal, reporter.steps.back().bytesTotal) << "the conversion has a weight";
}

// While conversions run, the step names what the time goes to: the videos being encoded
// (not a quick copy beside them, which would make the whole step read "Preparing"), and
// the quick copies only when nothing is encoded. Each video by its place in the list.
TEST_F(PlayablePagesTest, AConversionStepNamesTheEncodingsBeforeTheQuickCopies)
{
    struct Row
    {
        const char* name;
        std::vector<FakeMaker::Answer> answers; // the AVI's, then the MP4's
        std::vector<int> videos;
        bool quick;
    };
    // In the first row neither conversion ends: a.avi (place 0) and b.mp4 (place 1) run side by
    // side, and the steps may name 0 alone. In the second the encoding finishes, which leaves the
    // quick copy at place 1 as the one to name.
    const Row rows[] = {
        {"an encoding beside a quick copy", {FakeMaker::Answer::Never, FakeMaker::Answer::Never}, {0}, false},
        {"the quick copy alone", {FakeMaker::Answer::Done, FakeMaker::Answer::Never}, {1}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        FakeMaker rowMaker;
        rowMaker.answers = r.answers;
        RecordingReporter rowReporter;
        SiteContext rowCtx = ctx;
        rowCtx.playable = &rowMaker;
        rowCtx.reporter = &rowReporter;
        Project rowProject = project;
        rowProject.AddVideo(Source("a.avi"), "A");
        // An MP4 whose index follows its data: its streams are only copied, index first.
        const Blob mp4 = Concat({Ftyp(), Mdat(), Moov({VideoTrak(640, 360)})});
        // The length is passed because MP4 boxes contain zero bytes; a string made from the
        // pointer alone would end at the first one.
        WriteFile(sources + "b.mp4", std::string(reinterpret_cast<const char*>(mp4.data()), mp4.size()));
        rowProject.AddVideo(sources + "b.mp4", "B");
        std::atomic<bool> cancel{false};
        rowCtx.cancel = &cancel;
        std::thread canceller([&] {
            while (rowMaker.Status().size() < 2)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // A few rounds of the writer's waiting, each of which reports a step.
            std::this_thread::sleep_for(std::chrono::milliseconds(350));
            cancel = true;
        });
        EXPECT_FALSE(BuildSite(rowProject, dest + r.name + "/", rowCtx));
        canceller.join();
        ASSERT_EQ(rowMaker.requests.size(), 2u);
        // Checks what the rows rest on: if b.mp4 were encoded like a.avi, the expected places and
        // the quick flag would test something else.
        ASSERT_EQ(rowMaker.requests[1].method, CopyMethod::MoveIndexToFront) << "the MP4 is a quick copy";
        // Counts the steps that were compared. Steps of other kinds, or with no video named, are
        // skipped, so without this count the loop could pass having checked nothing.
        int named = 0;
        for (const CopyProgress& step : rowReporter.steps) {
            if (step.step != BuildStep::Convert || step.videos.empty())
                continue;
            ++named;
            EXPECT_EQ(step.videos, r.videos);
            EXPECT_EQ(step.quickCopy, r.quick);
        }
        EXPECT_GT(named, 0);
    }
}

} // namespace
} // namespace kestrune::test
