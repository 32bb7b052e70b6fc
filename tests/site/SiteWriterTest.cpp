/*
 * Runs the site writer on a tiny template design in a temporary folder and compares the pages,
 * copied files and reported messages with exact texts. The fixture holds a project, a reporter
 * that records events and a context that points to the reporter and the templates. A test changes
 * these, then calls WriteVideoPages (videos and player pages), WriteSiteFrames (frame and start
 * pages, picture, support files) or BuildSite, which checks the folder and does both in that
 * order. Messages are compared as "id:argument". The last group runs BuildSite in a child process
 * under a file size limit.
 */
#include "site/SiteWriter.h"

#include "SiteTestSupport.h"
#include "base/PathHelpers.h"
#include "project/Project.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace kestrune::test {
namespace {

// The letters and brackets around the placeholders are plain text that survives, so a result shows
// what became of the parts: with no videos and no Flash button it reads S[Home][]. The braces
// stand inside the Flash block and go with it.
const std::string kSideFrame = "S[_INSERT_HOME_BUTTON_TEXT_]"
                               "_GET_FLASH_BUTTON_BLOCK_BEGIN_{_INSERT_GET_FLASH_PLAYER_TEXT_}"
                               "_GET_FLASH_BUTTON_BLOCK_END_"
                               "[_BUTTON_BLOCK_BEGIN_<a href=\"_INSERT_VIDEO_PAGE_FILENAME_\">_INSERT_VIDEO_TITLE_</a>"
                               "_BUTTON_BLOCK_END_]";
const std::string kVideoFrame = "V[_INSERT_TITLE_TEXT_]_IMAGE_BLOCK_BEGIN_<img src=\"_INSERT_IMAGE_FILE_NAME_\">"
                                "_IMAGE_BLOCK_END_[_INSERT_DESCRIPTION_TEXT_]";
const std::string kEmbed = " src=_INSERT_VIDEO_FILE_NAME_ w=_INSERT_PLAYER_WIDTH_ h=_INSERT_PLAYER_HEIGHT_";

// A templates folder with one small design (blue_800) that holds every placeholder
// and block, a folder for source files and an empty destination.
class SiteWriterTest : public ::testing::Test
{
public:
    // Also called by hand from DamagedOrIncompleteBlocksAreMessage120 to put the templates back;
    // create_directory accepts a folder that is there already. The members below are public
    // because the lambdas in the PartWayCase rows use them from outside the class.
    void SetUp() override
    {
        fs::create_directory(templates);
        fs::create_directory(sources);
        fs::create_directory(dest);
        WriteTemplate("blue_800_sideframe.htm", kSideFrame);
        WriteTemplate("blue_800_topframe.htm", "T[_INSERT_TOP_TITLE_]");
        WriteTemplate("blue_800_videoframe.htm", kVideoFrame);
        WriteTemplate("blue_800_frameset.htm", "<frameset>");
        WriteTemplate("blue_800.page_tn.gif", "thumb");
        WriteTemplate("blue_800.page_prw.gif", "preview");
        WriteTemplate("blue_800.page_tn@2x.jpg", "thumb at 2x");
        WriteTemplate("blue_800.page_prw@2x.jpg", "preview at 2x");
        WriteTemplate("blue_800_style.css", "css");
        // Belongs to another design. Support files are picked by the template's name, so this one
        // must stay out of the site.
        WriteTemplate("red_800_style.css", "not ours");
        WriteTemplate("mediaplayer_embed_videoframe.htm", "MP" + kEmbed);
        WriteTemplate("flashplayer_embed_videoframe.htm", "FL" + kEmbed);
        WriteTemplate("gif_embed_videoframe.htm", "GIF" + kEmbed);

        project.SetPageWidth(800);
        project.TemplateName = "blue_800";
        // These fixtures are frame designs; the page layout has tests of its own.
        project.Layout = SiteLayout::Frames;
        project.TitleText = "My title";
        // The Windows line end, two characters, becomes a single HTML line break on the page.
        project.DescriptionText = "line1\r\nline2";
        ctx.templatesFolder = templates;
        ctx.reporter = &reporter;
    }

    void WriteTemplate(const std::string& name, const std::string& text) { WriteFile(templates + name, text); }

    std::string Source(const std::string& name, const std::string& bytes)
    {
        fs::create_directories(fs::path(sources + name).parent_path());
        WriteFile(sources + name, bytes);
        return sources + name;
    }

    std::string Out(const std::string& name) const { return ReadFile(dest + name); }

    TempDir dir;
    const std::string templates = dir / "templates/";
    const std::string sources = dir / "sources/";
    const std::string dest = dir / "site/";
    Project project;
    RecordingReporter reporter;
    SiteContext ctx;
};

TEST_F(SiteWriterTest, EmptyListKeepsHomeButtonAndRunsEveryOtherStep)
{
    EXPECT_TRUE(WriteVideoPages(project, dest, ctx));
    EXPECT_TRUE(WriteSiteFrames(project, dest, ctx));
    // The Flash block is gone because insertGetFlashButton is off, and the button block is empty
    // because there are no videos. The image block of the video frame goes as well, since the
    // project has no picture.
    EXPECT_EQ(Out("blue_800_sideframe.htm"), "S[Home][]");
    EXPECT_EQ(Out("blue_800_topframe.htm"), "T[My title]");
    EXPECT_EQ(Out("blue_800_videoframe.htm"), "V[My title][line1<br>line2]");
    EXPECT_EQ(Out("index.htm"), "<frameset>");
    EXPECT_EQ(Out("default.htm"), "<frameset>");
    EXPECT_EQ(Out("blue_800_style.css"), "css");
    // The wizard's pictures of the design: no page of the site shows them.
    EXPECT_FALSE(Exists(dest + "blue_800.page_tn.gif"));
    EXPECT_FALSE(Exists(dest + "blue_800.page_prw.gif"));
    EXPECT_FALSE(Exists(dest + "blue_800.page_tn@2x.jpg"));
    EXPECT_FALSE(Exists(dest + "blue_800.page_prw@2x.jpg"));
    EXPECT_FALSE(Exists(dest + "red_800_style.css"));
    EXPECT_FALSE(Exists(dest + "blue_800_frameset.htm"));
    EXPECT_TRUE(reporter.events.empty());
}

TEST_F(SiteWriterTest, FolderWithoutItsSeparatorIsWrittenInto)
{
    project.AddVideo(Source("a.avi", "a"), "A");
    ASSERT_TRUE(WriteVideoPages(project, dir / "site", ctx));
    ASSERT_TRUE(WriteSiteFrames(project, dir / "site", ctx));
    EXPECT_TRUE(Exists(dest + "a_0.htm"));
    EXPECT_TRUE(Exists(dest + "index.htm"));
    // Appending a file name to the path without its slash would give siteindex.htm beside the
    // folder.
    EXPECT_FALSE(Exists(dir / "siteindex.htm"));
}

TEST_F(SiteWriterTest, ThreeVideosInListOrderWithAskedSizes)
{
    // Both sources are called clip.avi. Their place in the list, added to the name, keeps
    // clip_0.avi and clip_1.avi apart in the one site folder.
    project.AddVideo(Source("one/clip.avi", "first"), "Say \"hi\" <b>");
    project.AddVideo(Source("two/clip.avi", "second"), "Two");
    project.AddVideo(Source("three", "third"), "Three");
    ASSERT_TRUE(BuildSite(project, dest, ctx));

    // The title is text: its quotes and brackets are escaped.
    EXPECT_EQ(Out("blue_800_sideframe.htm"), "S[Home][<a href=\"clip_0.htm\">Say &quot;hi&quot; &lt;b&gt;</a>"
                                             "<a href=\"clip_1.htm\">Two</a><a href=\"three_2.htm\">Three</a>]");
    EXPECT_EQ(Out("clip_0.avi"), "first");
    EXPECT_EQ(Out("clip_1.avi"), "second");
    EXPECT_EQ(Out("three_2"), "third");
    // Unreadable sizes: the proposal 800 x 600 confirmed, fitted to 600 x 450, +46.
    EXPECT_EQ(Out("clip_0.htm"), "MP src=clip_0.avi w=600 h=496");
    EXPECT_EQ(Out("clip_1.htm"), "MP src=clip_1.avi w=600 h=496");
    EXPECT_EQ(Out("three_2.htm"), "MP src=three_2 w=600 h=496");

    ASSERT_EQ(reporter.count(ReportedEvent::Dimensions), 3);
    EXPECT_EQ(reporter.events[0].arg, sources + "one/clip.avi");
    EXPECT_EQ(reporter.events[0].proposed.width, 800);
    EXPECT_EQ(reporter.events[0].proposed.height, 600);
    EXPECT_TRUE(reporter.errors().empty());
}

TEST_F(SiteWriterTest, AnsweredSizeIsFittedOnTheWidePage)
{
    project.SetPageWidth(1024);
    project.AddVideo(Source("clip.wmv", "x"), "Clip");
    project.AddVideo(Source("big.mpg", "x"), "Big");
    reporter.useProposed = false;
    // On the 1024 page the player is fitted to 800 wide: 720 * 800 / 1280 = 450, plus 46 gives the
    // expected 496. The proposal follows the page width too, 1024 x 768 in place of 800 x 600.
    reporter.answer = {1280, 720};
    ASSERT_TRUE(WriteVideoPages(project, dest, ctx));
    EXPECT_EQ(Out("clip_0.htm"), "MP src=clip_0.wmv w=800 h=496");
    EXPECT_EQ(reporter.events[0].proposed.width, 1024);
    EXPECT_EQ(reporter.events[0].proposed.height, 768);
}

TEST_F(SiteWriterTest, GifSizeComesFromTheProbeWithoutAQuestion)
{
    WriteGif(sources + "anim.gif", 720, 480);
    project.AddVideo(sources + "anim.gif", "Anim");
    // An answer unlike the picture's size: a page built from it would show 320 x 240.
    reporter.useProposed = false;
    reporter.answer = {320, 240};
    ASSERT_TRUE(WriteVideoPages(project, dest, ctx));
    // The picture is fitted to 600 wide on the 800 page. The height is pinned at 399, one below
    // 480 * 600 / 720 = 400, and no 46 is added as on the mediaplayer pages.
    EXPECT_EQ(Out("anim_0.htm"), "GIF src=anim_0.gif w=600 h=399");
    EXPECT_EQ(reporter.count(ReportedEvent::Dimensions), 0);
}

TEST_F(SiteWriterTest, FlashMoviesBringTheirControlBarAndTheGetFlashButton)
{
    project.AddVideo(Source("flash/movie.swf", "swf1"), "Movie");
    // The control bar is found beside the movie despite the capitals in its name, and is written
    // as ctrlbar.swf. other.SWF has none beside it, which is no error, and its own capitals do not
    // keep it from being treated as Flash.
    Source("flash/CtrlBar.swf", "bar");
    project.AddVideo(Source("bare/other.SWF", "swf2"), "Other");
    reporter.useProposed = false;
    reporter.answer = {320, 240};
    ctx.insertGetFlashButton = true;
    ASSERT_TRUE(BuildSite(project, dest, ctx));
    EXPECT_EQ(Out("ctrlbar.swf"), "bar");
    // A Flash page takes the answered height as it is: 240, not 240 + 46.
    EXPECT_EQ(Out("movie_0.htm"), "FL src=movie_0.swf w=320 h=240");
    EXPECT_EQ(Out("other_1.htm"), "FL src=other_1.SWF w=320 h=240");
    EXPECT_EQ(Out("blue_800_sideframe.htm").substr(0, 27), "S[Home]{Get Flash Player}[<");
    EXPECT_TRUE(reporter.errors().empty());
}

TEST_F(SiteWriterTest, FlashMovieWithoutControlBarIsNoError)
{
    project.AddVideo(Source("bare/other.swf", "swf2"), "Other");
    ASSERT_TRUE(WriteVideoPages(project, dest, ctx));
    EXPECT_TRUE(Exists(dest + "other_0.htm"));
    EXPECT_FALSE(Exists(dest + "ctrlbar.swf"));
    EXPECT_TRUE(reporter.errors().empty());
}

// The player page loads the Flash emulator from "ruffle/": every file of it, whatever
// the names, goes into a site that has a Flash movie, and into no other site.
TEST_F(SiteWriterTest, TheFlashEmulatorTravelsWithFlashMoviesOnly)
{
    fs::create_directories(templates + "ruffle/extra");
    WriteTemplate("ruffle/ruffle.js", "js");
    WriteTemplate("ruffle/0a1b.wasm", "wasm");
    WriteTemplate("ruffle/LICENSE_MIT", "mit");
    WriteTemplate("ruffle/extra/part.js", "part");

    project.AddVideo(Source("plain.avi", "avi"), "Plain");
    ASSERT_TRUE(BuildSite(project, dest, ctx));
    EXPECT_FALSE(Exists(dest + "ruffle"));

    project.AddVideo(Source("movie.swf", "swf"), "Movie");
    ASSERT_TRUE(BuildSite(project, dest, ctx));
    EXPECT_EQ(Out("ruffle/ruffle.js"), "js");
    EXPECT_EQ(Out("ruffle/0a1b.wasm"), "wasm");
    EXPECT_EQ(Out("ruffle/LICENSE_MIT"), "mit");
    EXPECT_EQ(Out("ruffle/extra/part.js"), "part");
    // This holds when the emulator files are counted in the planned total as well as copied;
    // leaving them out of one side would part the two numbers.
    EXPECT_EQ(ctx.bytesDone, ctx.bytesTotal);
    EXPECT_TRUE(reporter.errors().empty());
}

TEST_F(SiteWriterTest, ControlBarThatExistsButCannotBeCopiedIsMessage119)
{
    project.AddVideo(Source("flash/movie.swf", "swf1"), "Movie");
    Source("flash/ctrlbar.swf", "new bar");
    WriteFile(dest + "ctrlbar.swf", "old bar");
    // Root can write to read-only files, so the copy would succeed there and the failure under
    // test would not happen. MakeReadOnly then answers false and the test is skipped.
    if (!MakeReadOnly(dest + "ctrlbar.swf"))
        GTEST_SKIP() << "the file system cannot make a file read-only for root";
    EXPECT_FALSE(WriteVideoPages(project, dest, ctx));
    EXPECT_EQ(reporter.errors(), std::vector<std::string>{"119:" + dest + "ctrlbar.swf"});
    EXPECT_FALSE(Exists(dest + "movie_0.htm"));
}

TEST_F(SiteWriterTest, OnlyTheFirstButtonBlockIsExpanded)
{
    WriteTemplate("blue_800_sideframe.htm", "_GET_FLASH_BUTTON_BLOCK_BEGIN_x_GET_FLASH_BUTTON_BLOCK_END_"
                                            "_BUTTON_BLOCK_BEGIN_(_INSERT_VIDEO_TITLE_)_BUTTON_BLOCK_END_|"
                                            "_BUTTON_BLOCK_BEGIN_(_INSERT_VIDEO_TITLE_)_BUTTON_BLOCK_END_");
    project.AddVideo(Source("a.avi", "a"), "A");
    project.AddVideo(Source("b.avi", "b"), "B");
    ASSERT_TRUE(WriteSiteFrames(project, dest, ctx));
    EXPECT_EQ(Out("blue_800_sideframe.htm"), "(A)(B)|_BUTTON_BLOCK_BEGIN_(_INSERT_VIDEO_TITLE_)_BUTTON_BLOCK_END_");
}

TEST_F(SiteWriterTest, GetFlashBlocksWithTheOptionOnAndOff)
{
    WriteTemplate("blue_800_sideframe.htm",
                  "_GET_FLASH_BUTTON_BLOCK_BEGIN_1_INSERT_GET_FLASH_PLAYER_TEXT__GET_FLASH_BUTTON_BLOCK_END_"
                  "_GET_FLASH_BUTTON_BLOCK_BEGIN_2_GET_FLASH_BUTTON_BLOCK_END_"
                  "|_BUTTON_BLOCK_BEGIN_b_BUTTON_BLOCK_END_");
    ctx.insertGetFlashButton = true;
    ASSERT_TRUE(WriteSiteFrames(project, dest, ctx));
    EXPECT_EQ(Out("blue_800_sideframe.htm"), "1Get Flash Player2|");

    // Off: only the first block goes. The second block's markers stay and hold the
    // button markers in their names, so with no videos the "button block" found there
    // (from inside its begin marker to inside its end marker) is what goes.
    ctx.insertGetFlashButton = false;
    ASSERT_TRUE(WriteSiteFrames(project, dest, ctx));
    // The second begin marker is _GET_FLASH followed by the name of the button marker, so its
    // first part stays. The 2 and the _GET_FLASH of the end marker lie between the two button
    // names and are cut out with them. The real button block is left as it was, because the first
    // one found is the one handled.
    EXPECT_EQ(Out("blue_800_sideframe.htm"), "_GET_FLASH|_BUTTON_BLOCK_BEGIN_b_BUTTON_BLOCK_END_");
}

TEST_F(SiteWriterTest, MissingGetFlashMarkersMatterOnlyWithTheOptionOff)
{
    WriteTemplate("blue_800_sideframe.htm", "S[_BUTTON_BLOCK_BEGIN_b_BUTTON_BLOCK_END_]");
    // With the option off the first Flash block has to be cut out, so a menu template without one
    // is refused with message 120 and no page is written. With the option on there is nothing to
    // cut, and the missing markers do not matter.
    EXPECT_FALSE(WriteSiteFrames(project, dest, ctx));
    EXPECT_EQ(reporter.errors(), std::vector<std::string>{"120:" + templates + "blue_800_sideframe.htm"});
    EXPECT_FALSE(Exists(dest + "blue_800_sideframe.htm"));

    reporter.events.clear();
    ctx.insertGetFlashButton = true;
    EXPECT_TRUE(WriteSiteFrames(project, dest, ctx));
    EXPECT_EQ(Out("blue_800_sideframe.htm"), "S[]");
}

TEST_F(SiteWriterTest, DamagedOrIncompleteBlocksAreMessage120)
{
    const std::pair<std::string, std::string> cases[] = {
        {"blue_800_sideframe.htm", "_GET_FLASH_BUTTON_BLOCK_BEGIN__GET_FLASH_BUTTON_BLOCK_END_ no button block"},
        {"blue_800_sideframe.htm", "_GET_FLASH_BUTTON_BLOCK_BEGIN__GET_FLASH_BUTTON_BLOCK_END_"
                                   "_BUTTON_BLOCK_END_ end before begin _BUTTON_BLOCK_BEGIN_"},
        {"blue_800_videoframe.htm", "V _IMAGE_BLOCK_BEGIN_ without its end"},
    };
    for (const auto& [name, text] : cases) {
        // Puts the templates back before one is damaged, but leaves dest and the recorded events
        // alone. Hence the clear() below; and a start page written by one row would fail the rows
        // after it as well.
        SetUp();
        WriteTemplate(name, text);
        reporter.events.clear();
        EXPECT_FALSE(WriteSiteFrames(project, dest, ctx)) << text;
        EXPECT_EQ(reporter.errors(), std::vector<std::string>{"120:" + templates + name}) << text;
        EXPECT_FALSE(Exists(dest + "index.htm"));
        WriteTemplate("blue_800_sideframe.htm", kSideFrame);
        WriteTemplate("blue_800_videoframe.htm", kVideoFrame);
    }
}

TEST_F(SiteWriterTest, PictureWithTheOtherSeparatorIsFoundAndCopied)
{
    Source("pics/photo.png", "png bytes");
    // The path mixes backslashes into a path that may use slashes. The page names just the file,
    // photo.png, since the picture is copied into the same folder as the page.
    project.PictureFilePath = dir.path() + "sources\\pics\\photo.png";
    WriteTemplate("blue_800_videoframe.htm", "V_INSERT_IMAGE_FILE_NAME_"); // no image block needed now
    ASSERT_TRUE(WriteSiteFrames(project, dest, ctx));
    EXPECT_EQ(Out("blue_800_videoframe.htm"), "Vphoto.png");
    EXPECT_EQ(Out("photo.png"), "png bytes");

    WriteTemplate("blue_800_videoframe.htm", kVideoFrame);
    ASSERT_TRUE(WriteSiteFrames(project, dest, ctx));
    EXPECT_EQ(Out("blue_800_videoframe.htm"), "V[My title]<img src=\"photo.png\">[line1<br>line2]");
}

TEST_F(SiteWriterTest, PictureAlreadyInTheSiteIsLeftIntact)
{
    // Source and destination are one file here. Opening it for writing first would empty it before
    // it was read, so the writer has to leave it alone. The second run shows that repeating the
    // build changes nothing.
    WriteFile(dest + "photo.png", "already here");
    project.PictureFilePath = dest + "photo.png";
    ASSERT_TRUE(WriteSiteFrames(project, dest, ctx));
    ASSERT_TRUE(WriteSiteFrames(project, dest, ctx));
    EXPECT_EQ(Out("photo.png"), "already here");
    EXPECT_EQ(Out("blue_800_videoframe.htm"), "V[My title]<img src=\"photo.png\">[line1<br>line2]");
}

TEST_F(SiteWriterTest, TitleHoldingTheDescriptionPlaceholder)
{
    // The title goes in first and the description placeholder is replaced afterwards, so the one
    // inside the title is filled too. In the top frame the description is not inserted, and the
    // title keeps its text as typed. A lone \n stays as it is, while the \r\n in the fixture's
    // description becomes a line break.
    project.TitleText = "A _INSERT_DESCRIPTION_TEXT_ B";
    project.DescriptionText = "one\ntwo";
    ASSERT_TRUE(WriteSiteFrames(project, dest, ctx));
    EXPECT_EQ(Out("blue_800_videoframe.htm"), "V[A one\ntwo B][one\ntwo]");
    EXPECT_EQ(Out("blue_800_topframe.htm"), "T[A _INSERT_DESCRIPTION_TEXT_ B]");
}

TEST_F(SiteWriterTest, ReadOnlySupportFileInTheSiteIsMessage119NamingIt)
{
    WriteFile(dest + "blue_800_style.css", "old");
    if (!MakeReadOnly(dest + "blue_800_style.css"))
        GTEST_SKIP() << "the file system cannot make a file read-only for root";
    // The support files come last, so all five pages are there although the run fails.
    EXPECT_FALSE(WriteSiteFrames(project, dest, ctx));
    EXPECT_EQ(reporter.errors(), std::vector<std::string>{"119:" + dest + "blue_800_style.css"});
    for (const char* written :
         {"blue_800_sideframe.htm", "blue_800_topframe.htm", "blue_800_videoframe.htm", "index.htm", "default.htm"})
        EXPECT_TRUE(Exists(dest + written)) << written;
    EXPECT_EQ(Out("blue_800_style.css"), "old");
}

TEST_F(SiteWriterTest, FailedVideoCopyIsMessage119AndFails)
{
    project.AddVideo(Source("a.avi", "a"), "A");
    project.AddVideo(Source("b.avi", "b"), "B");
    // The copy of the second video meets an old file that it may not overwrite. a.avi and its page
    // were finished before b.avi began, so a_0.htm stays in the site.
    WriteFile(dest + "b_1.avi", "old");
    if (!MakeReadOnly(dest + "b_1.avi"))
        GTEST_SKIP() << "the file system cannot make a file read-only for root";
    EXPECT_FALSE(WriteVideoPages(project, dest, ctx));
    EXPECT_EQ(reporter.errors(), std::vector<std::string>{"119:" + dest + "b_1.avi"});
    EXPECT_TRUE(Exists(dest + "a_0.htm"));
    EXPECT_FALSE(Exists(dest + "b_1.htm"));
}

TEST_F(SiteWriterTest, FailedPictureCopyIsMessage119AndFails)
{
    project.PictureFilePath = Source("photo.png", "new");
    WriteFile(dest + "photo.png", "old");
    if (!MakeReadOnly(dest + "photo.png"))
        GTEST_SKIP() << "the file system cannot make a file read-only for root";
    EXPECT_FALSE(WriteSiteFrames(project, dest, ctx));
    EXPECT_EQ(reporter.errors(), std::vector<std::string>{"119:" + dest + "photo.png"});
    EXPECT_FALSE(Exists(dest + "index.htm"));
}

TEST_F(SiteWriterTest, MissingVideoIsMessage128AndNoFramePageIsWritten)
{
    project.AddVideo(Source("a.avi", "a"), "A");
    project.AddVideo(Source("b.avi", "b"), "B");
    project.AddVideo(sources + "gone.avi", "Gone");
    // Stands after the missing video. The run stops at gone.avi (place 2), so d_3.avi must not be
    // in the site, and the frame pages, which follow the videos, are not written either.
    project.AddVideo(Source("d.avi", "d"), "D");
    EXPECT_FALSE(BuildSite(project, dest, ctx));
    ASSERT_EQ(reporter.errors(), std::vector<std::string>{"128:" + sources + "gone.avi"});
    for (const ReportedEvent& e : reporter.events) {
        if (e.kind == ReportedEvent::Message) {
            EXPECT_EQ(e.icon, MessageIcon::Error);
        }
    }
    for (const char* written : {"a_0.avi", "a_0.htm", "b_1.avi", "b_1.htm"})
        EXPECT_TRUE(Exists(dest + written)) << written;
    for (const char* absent : {"d_3.avi", "blue_800_sideframe.htm", "index.htm"})
        EXPECT_FALSE(Exists(dest + absent)) << absent;
}

TEST_F(SiteWriterTest, AFolderInPlaceOfAVideoIsSaidToBeAFolder)
{
    fs::create_directory(sources + "folder.avi");
    project.AddVideo(sources + "folder.avi", "F");
    EXPECT_FALSE(WriteVideoPages(project, dest, ctx));
    // A folder has its own message, 161, and not the 128 of a missing file.
    EXPECT_EQ(reporter.errors(), std::vector<std::string>{"161:" + sources + "folder.avi"});
}

TEST_F(SiteWriterTest, MissingEmbedTemplateIsMessage120NamingIt)
{
    fs::remove(templates + "gif_embed_videoframe.htm");
    // The content is not a GIF, yet the GIF template is the one asked for: the name decides here.
    project.AddVideo(Source("a.gif", "not a gif"), "A");
    EXPECT_FALSE(WriteVideoPages(project, dest, ctx));
    EXPECT_EQ(reporter.errors(), std::vector<std::string>{"120:" + templates + "gif_embed_videoframe.htm"});
    // Read before the video is copied: whether the original goes into the site depends
    // on what the page plays.
    EXPECT_FALSE(Exists(dest + "a_0.gif"));
}

TEST_F(SiteWriterTest, TemplateFilesStoredWithCapitals)
{
    for (const char* name : {"blue_800_sideframe.htm", "blue_800_topframe.htm", "blue_800_videoframe.htm",
                             "blue_800_frameset.htm", "mediaplayer_embed_videoframe.htm"}) {
        std::string upper = name;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        fs::rename(templates + name, templates + upper);
    }
    project.AddVideo(Source("a.avi", "a"), "A");
    ASSERT_TRUE(BuildSite(project, dest, ctx));
    EXPECT_EQ(Out("blue_800_sideframe.htm"), "S[Home][<a href=\"a_0.htm\">A</a>]");
    EXPECT_EQ(Out("index.htm"), "<frameset>");
    EXPECT_EQ(Out("a_0.htm"), "MP src=a_0.avi w=600 h=496");
    // The frameset belongs in the site as index.htm and default.htm, also when it is stored with
    // capitals. Taken for a support file, it would be copied under its own name.
    EXPECT_FALSE(Exists(dest + "BLUE_800_FRAMESET.HTM"));
}

TEST_F(SiteWriterTest, MissingFramesetIsMessage119NamingIndex)
{
    fs::remove(templates + "blue_800_frameset.htm");
    EXPECT_FALSE(WriteSiteFrames(project, dest, ctx));
    // The frameset is copied as it is and not filled in, so its absence shows as a failed copy,
    // message 119 with the target's name, and not as message 120 for a template.
    EXPECT_EQ(reporter.errors(), std::vector<std::string>{"119:" + dest + "index.htm"});
}

TEST_F(SiteWriterTest, TemplateNameNeverReachesOutsideTheTemplatesFolder)
{
    // With the template name ../evil, this is the file that plain joining of the path would find
    // outside the templates folder. It exists and has all its blocks, so the refusal cannot come
    // from a missing or damaged file. The two folder listings show that nothing was written.
    WriteFile(dir / "evil_sideframe.htm", kSideFrame);
    project.TemplateName = "../evil";
    EXPECT_FALSE(WriteSiteFrames(project, dest, ctx));
    EXPECT_EQ(reporter.errors(), std::vector<std::string>{"120:" + templates + "../evil_sideframe.htm"});
    EXPECT_EQ(ListFolder(dest), std::vector<std::string>{});
    EXPECT_EQ(ListFolder(dir.path()), (std::vector<std::string>{"evil_sideframe.htm", "site", "sources", "templates"}));

    reporter.events.clear();
    project.TemplateName.clear();
    // An empty template name makes the call fail with no message at all.
    EXPECT_FALSE(WriteSiteFrames(project, dest, ctx));
    EXPECT_TRUE(reporter.events.empty());
}

TEST_F(SiteWriterTest, ProgressCoversTheWholeRun)
{
    project.AddVideo(Source("a.avi", std::string(3 << 20, 'a')), "A");
    project.AddVideo(Source("b.avi", "bb"), "B");
    project.PictureFilePath = Source("p.png", "pic");
    ASSERT_TRUE(BuildSite(project, dest, ctx));
    ASSERT_FALSE(reporter.steps.empty());
    // Counts the bytes that are copied: 3145728 + 2 for the videos, 3 for the picture, 20 for the
    // frameset and 3 for the style sheet, 3145756 in all. Pages made from templates are not in it,
    // and the total must be the same from the first step to the last.
    const std::uint64_t expected = (3 << 20) + 2 + 3 + 2 * 10 /* frameset twice */ + 3;
    std::uint64_t previous = 0;
    for (const CopyProgress& step : reporter.steps) {
        EXPECT_GE(step.bytesDone, previous);
        EXPECT_EQ(step.bytesTotal, expected);
        EXPECT_LE(step.fileBytesDone, step.fileBytesTotal);
        previous = step.bytesDone;
    }
    EXPECT_EQ(reporter.steps.back().bytesDone, expected);
    EXPECT_EQ(reporter.steps.front().file, "a_0.avi");
}

TEST_F(SiteWriterTest, DestinationFolderChecks)
{
    EXPECT_FALSE(BuildSite(project, "", ctx));
    EXPECT_FALSE(BuildSite(project, "relative/site/", ctx));
    EXPECT_EQ(reporter.errors(), (std::vector<std::string>{"117:", "116:relative/site/"}));
    EXPECT_EQ(reporter.events[0].icon, MessageIcon::Warning);

    // A folder that does not exist is made without a question.
    reporter.events.clear();
    EXPECT_TRUE(BuildSite(project, dir / "new/deeper/", ctx));
    EXPECT_TRUE(Exists(dir / "new/deeper/index.htm"));
    EXPECT_TRUE(reporter.events.empty());

    // A folder that holds files asks first; No writes nothing.
    WriteFile(dir / "new/deeper/index.htm", "mine");
    reporter.answerYes = false;
    // The answer No ends the run with false, and the old start page keeps its text. The same call
    // after a Yes replaces it.
    EXPECT_FALSE(BuildSite(project, dir / "new/deeper/", ctx));
    ASSERT_EQ(reporter.count(ReportedEvent::Question), 1);
    EXPECT_EQ(reporter.events[0].id, 115);
    EXPECT_EQ(ReadFile(dir / "new/deeper/index.htm"), "mine");
    reporter.answerYes = true;
    EXPECT_TRUE(BuildSite(project, dir / "new/deeper/", ctx));
    EXPECT_EQ(ReadFile(dir / "new/deeper/index.htm"), "<frameset>");
}

// A disk that fills during the run: every file may grow to 64 KiB only, and one file of
// each row needs more. The writer runs in a child process so that the limit stays there.
struct PartWayCase
{
    // Also becomes the end of the test's name through the lambda at the bottom, so it uses letters
    // and underscores but no spaces.
    const char* name;
    // Called in the parent process before the run, where the limit does not apply and the big
    // source file can be written.
    std::function<void(SiteWriterTest&)> prepare;
    const char* failedFile; // in the site folder, named by message 119
    bool startPageWritten;  // the support files come after "index.htm"
};

constexpr std::uint64_t kFileSizeLimit = 64 << 10;
// Four times the limit, 262144 bytes against 65536, so a file that holds it cannot be finished.
const std::string kTooBig(256 << 10, 'x');

// GoogleTest looks this function up in the namespace of the type and then prints the row's name in
// place of its raw bytes.
void PrintTo(const PartWayCase& c, std::ostream* os)
{
    *os << c.name;
}

class SiteWriterPartWay : public SiteWriterTest, public ::testing::WithParamInterface<PartWayCase>
{
protected:
    // Builds the site in a child under the limit; answers the result and the messages.
    std::vector<std::string> BuildUnderTheLimit()
    {
        ChildLimits limits;
        limits.fileSizeLimit = kFileSizeLimit;
        // What the child records stays in the child's memory, so the result travels back as text:
        // built or failed on the first line, then a line for each message. The parent's own
        // reporter sees none of it.
        const ChildRun run = RunInChild(
            [&] {
                std::string answer = BuildSite(project, dest, ctx) ? "built" : "failed";
                for (const std::string& e : reporter.errors())
                    answer += "\n" + e;
                return answer;
            },
            limits);
        // A child that ended early would otherwise show up as wrong lines with no reason given;
        // here its error output is printed.
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::vector<std::string> lines;
        std::istringstream in(run.out);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

TEST_P(SiteWriterPartWay, IsMessage119NamingTheFileAndAFailedRun)
{
    const PartWayCase& c = GetParam();
    project.AddVideo(Source("a.avi", "a"), "A");
    project.PictureFilePath = Source("photo.png", "png");
    // Runs after the ordinary video and picture are set, so a video added by a row gets place 1
    // (big_1.avi) and a row can replace the picture.
    c.prepare(*this);
    EXPECT_EQ(BuildUnderTheLimit(), (std::vector<std::string>{"failed", "119:" + dest + c.failedFile}));
    EXPECT_EQ(Exists(dest + "index.htm"), c.startPageWritten);
    EXPECT_EQ(Exists(dest + "default.htm"), c.startPageWritten);
}

// Each row makes one file of the run too large. When that is the support file, the start pages are
// in the site already, hence the true in the last row.
INSTANTIATE_TEST_SUITE_P(
    DiskFull, SiteWriterPartWay,
    ::testing::Values(
        PartWayCase{"video_copy", [](SiteWriterTest& t) { t.project.AddVideo(t.Source("big.avi", kTooBig), "Big"); },
                    "big_1.avi", false},
        PartWayCase{"flash_control_bar_copy",
                    [](SiteWriterTest& t) {
                        t.project.AddVideo(t.Source("flash/movie.swf", "swf"), "Movie");
                        t.Source("flash/ctrlbar.swf", kTooBig);
                    },
                    "ctrlbar.swf", false},
        PartWayCase{
            "player_page_write",
            [](SiteWriterTest& t) { t.WriteTemplate("mediaplayer_embed_videoframe.htm", "MP" + kEmbed + kTooBig); },
            "a_0.htm", false},
        PartWayCase{"menu_page_write",
                    [](SiteWriterTest& t) { t.WriteTemplate("blue_800_sideframe.htm", kSideFrame + kTooBig); },
                    "blue_800_sideframe.htm", false},
        PartWayCase{"picture_copy", [](SiteWriterTest& t) { t.project.PictureFilePath = t.Source("big.png", kTooBig); },
                    "big.png", false},
        PartWayCase{"support_file_copy", [](SiteWriterTest& t) { t.WriteTemplate("blue_800_style.css", kTooBig); },
                    "blue_800_style.css", true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kestrune::test
