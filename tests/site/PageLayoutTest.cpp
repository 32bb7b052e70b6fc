// The page layout: a home page and a standalone page per video from the design's page
// template, the menu marking the page's own entry, the design files each layout
// uses, and the originals a site offers (or leaves out) beside converted copies.

#include "site/SiteWriter.h"

#include "FakeMaker.h"
#include "SiteTestSupport.h"
#include "project/Project.h"
#include "site/PageLayout.h"

#include <gtest/gtest.h>

namespace kestrune::test {
namespace {

// A page template holding every part the writer fills, in a form easy to compare.
const std::string kPage = "<title>_INSERT_PAGE_TITLE_</title>|_INSERT_TOP_TITLE_|"
                          "menu(_INSERT_MENU_LABEL_):"
                          "[home_INSERT_HOME_CURRENT_]"
                          "<!-- _BUTTON_BLOCK_BEGIN_ -->[_INSERT_VIDEO_PAGE_FILENAME_"
                          "_INSERT_VIDEO_CURRENT_ _INSERT_VIDEO_TITLE_]<!-- _BUTTON_BLOCK_END_ -->"
                          "<!-- _GET_FLASH_BUTTON_BLOCK_BEGIN_ -->[flash]<!-- _GET_FLASH_BUTTON_BLOCK_END_ -->|"
                          "<!-- _HOME_BLOCK_BEGIN_ -->home(_INSERT_TITLE_TEXT_ "
                          "<!-- _IMAGE_BLOCK_BEGIN_ -->img=_INSERT_IMAGE_FILE_NAME_ <!-- _IMAGE_BLOCK_END_ -->"
                          "_INSERT_DESCRIPTION_TEXT_)<!-- _HOME_BLOCK_END_ -->"
                          "<!-- _VIDEO_BLOCK_BEGIN_ -->video(_INSERT_PLAYER_TITLE_ _INSERT_PLAYER_)"
                          "<!-- _VIDEO_BLOCK_END_ -->";
// Text stands around the player here so that a page must drop it: just the part between the PLAYER
// comments may arrive. Inside, the two blocks are alternatives. With a converted copy the playable
// block gives {play=a_0.play.mp4 get=a_0.avi 640x360}, and its inner download block goes when
// originals are not offered. Without a copy the original block gives {src=a_0.avi 640x360}.
const std::string kEmbed = "<head>ignored</head><!--_PLAYER_BEGIN_-->"
                           "_PLAYABLE_BLOCK_BEGIN_{play=_INSERT_PLAYABLE_FILE_NAME_ "
                           "_DOWNLOAD_BLOCK_BEGIN_get=_INSERT_VIDEO_FILE_NAME_ _DOWNLOAD_BLOCK_END_"
                           "_INSERT_VIDEO_WIDTH_x_INSERT_VIDEO_HEIGHT_}_PLAYABLE_BLOCK_END_"
                           "_ORIGINAL_PLAYER_BLOCK_BEGIN_{src=_INSERT_VIDEO_FILE_NAME_ "
                           "_INSERT_VIDEO_WIDTH_x_INSERT_VIDEO_HEIGHT_}_ORIGINAL_PLAYER_BLOCK_END_"
                           "<!--_PLAYER_END_--><foot>";

// Sets up one design, blue_800, with the files of both layouts, so a test can tell which ones a
// layout picks. The destination is not created here: BuildSite makes it, and tests may delete it
// between runs.
class PageLayoutTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // The folders come first, because WriteFile opens a stream and makes no parent folder.
        fs::create_directory(templates);
        fs::create_directory(sources);
        for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
                 {"blue_800_page.htm", kPage},
                 {"blue_800_page.css", "pages"},
                 {"blue_800.css", "frames"},
                 {"blue_800_sky.jpg", "sky"},
                 {"blue_800_favicon.ico", "icon"},
                 {"blue_800.page_tn.gif", "thumb"},
                 {"blue_800.page_prw.gif", "preview"},
                 {"blue_800_frameset.htm", "<frameset>"},
                 {"blue_800_sideframe.htm", "S_GET_FLASH_BUTTON_BLOCK_BEGIN__GET_FLASH_BUTTON_BLOCK_END_"
                                            "_BUTTON_BLOCK_BEGIN__BUTTON_BLOCK_END_"},
                 {"blue_800_topframe.htm", "T"},
                 {"blue_800_videoframe.htm", "V_IMAGE_BLOCK_BEGIN__IMAGE_BLOCK_END_"},
                 {"mediaplayer_embed_videoframe.htm", kEmbed},
                 {"gif_embed_videoframe.htm", kEmbed},
                 {"flashplayer_embed_videoframe.htm", kEmbed}})
            WriteFile(templates + name, text);
        // No Layout is set, so these tests rely on a new Project starting with the page layout;
        // the test over both layouts sets it itself.
        project.SetPageWidth(800);
        project.TemplateName = "blue_800";
        project.TitleText = "Harbour <days>";
        project.DescriptionText = "one\r\ntwo";
        ctx.templatesFolder = templates;
        ctx.reporter = &reporter;
        // The sources hold no readable picture size, so the writer asks for one and gets 640 x
        // 360. The VIDEO_WIDTH and VIDEO_HEIGHT placeholders show that size as it is, without the
        // 46 that the frame tests see added to the player height.
        reporter.answer = {640, 360};
        reporter.useProposed = false;
    }

    // Returns the full path, ready for AddVideo or PictureFilePath. Using a name again overwrites
    // the file, as the loop over the conversion cases does.
    std::string Source(const std::string& name, const std::string& bytes = "RIFF")
    {
        WriteFile(sources + name, bytes);
        return sources + name;
    }

    // A file that is not there reads as an empty string, so comparing two outputs proves something
    // only after one of them was checked against real text.
    std::string Out(const std::string& name) const { return ReadFile(dest + name); }

    // Must stay ahead of the three paths, which are built from it: members are initialised in the
    // order of declaration. The paths end in a slash because file names are appended as plain
    // text.
    TempDir dir;
    const std::string templates = dir / "templates/";
    const std::string sources = dir / "sources/";
    const std::string dest = dir / "site/";
    Project project;
    RecordingReporter reporter;
    SiteContext ctx;
};

// Compares whole pages, so one extra or lost character fails the test. No converter is set in the
// context, which is why the video page holds the original player. The numbers in a_0 and b_1 are
// places in the video list, counted from zero.
TEST_F(PageLayoutTest, HomeAndVideoPagesCarryTheMenuWithTheirOwnEntryMarked)
{
    project.PictureFilePath = Source("pic.png", "png");
    project.AddVideo(Source("a.avi"), "First _INSERT_PLAYER_ <b>");
    project.AddVideo(Source("b.avi"), "Second");
    ASSERT_TRUE(BuildSite(project, dest, ctx)) << ::testing::PrintToString(reporter.errors());

    const std::string menu = "menu(Videos):[home";
    // On the home page the mark is on the home entry, and the current placeholder of both videos
    // is filled with nothing. The picture is named without its folder, and the CR LF of the
    // description becomes one br tag.
    EXPECT_EQ(Out("index.htm"), "<title>Harbour &lt;days&gt;</title>|Harbour &lt;days&gt;|" + menu +
                                    " aria-current=\"page\"][a_0.htm First _INSERT_PLAYER_ &lt;b&gt;][b_1.htm Second]|"
                                    "home(Harbour &lt;days&gt; img=pic.png one<br>two)");
    EXPECT_EQ(Out("default.htm"), Out("index.htm"));
    // A title holding a placeholder's name shows it as typed: every value goes in at once.
    EXPECT_EQ(Out("a_0.htm"), "<title>First _INSERT_PLAYER_ &lt;b&gt; \xE2\x80\x93 Harbour &lt;days&gt;</title>|"
                              "Harbour &lt;days&gt;|" +
                                  menu +
                                  "][a_0.htm aria-current=\"page\" First _INSERT_PLAYER_ &lt;b&gt;][b_1.htm Second]|"
                                  "video(First _INSERT_PLAYER_ &lt;b&gt; {src=a_0.avi 640x360})");
    EXPECT_NE(Out("b_1.htm").find("[b_1.htm aria-current=\"page\" Second]"), std::string::npos);
    EXPECT_FALSE(Exists(dest + "blue_800_sideframe.htm"));
}

// The project has no videos, so the folder holds design files alone and its whole listing can be
// compared.
TEST_F(PageLayoutTest, EachLayoutGetsTheDesignFilesItUses)
{
    struct Case
    {
        SiteLayout layout;
        std::vector<std::string> files;
    };
    // In both layouts the icon loses its design prefix, and the thumb and preview pictures stay
    // behind. The frameset template appears as index.htm and default.htm, not under its own name.
    const Case cases[] = {
        {SiteLayout::Pages, {"blue_800_page.css", "blue_800_sky.jpg", "default.htm", "favicon.ico", "index.htm"}},
        {SiteLayout::Frames,
         {"blue_800.css", "blue_800_sideframe.htm", "blue_800_sky.jpg", "blue_800_topframe.htm",
          "blue_800_videoframe.htm", "default.htm", "favicon.ico", "index.htm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout == SiteLayout::Pages ? "pages" : "frames");
        // Files left by the first layout would show up in the listing of the second.
        fs::remove_all(dest);
        project.Layout = c.layout;
        ASSERT_TRUE(BuildSite(project, dest, ctx)) << ::testing::PrintToString(reporter.errors());
        EXPECT_EQ(ListFolder(dest), c.files);
        EXPECT_EQ(Out("favicon.ico"), "icon");
    }
}

TEST_F(PageLayoutTest, PageTemplateWithoutItsBlocksIsMessage120)
{
    // The second text is the page template cut just before the home block. Its menu blocks are
    // whole, so it shows that the blocks after them are required as well.
    for (const std::string& broken : {std::string("no blocks"), kPage.substr(0, kPage.find("<!-- _HOME"))}) {
        WriteFile(templates + "blue_800_page.htm", broken);
        // errors() reads the whole event list, so the message of the round before has to go first.
        reporter.events.clear();
        EXPECT_FALSE(WriteSiteFrames(project, dest, ctx));
        EXPECT_EQ(reporter.errors(), std::vector<std::string>{"120:" + templates + "blue_800_page.htm"});
    }
    // A template that is not there gives the same message from the other entry point. The video is
    // added so that WriteVideoPages has a page to write.
    fs::remove(templates + "blue_800_page.htm");
    reporter.events.clear();
    project.AddVideo(Source("a.avi"), "A");
    EXPECT_FALSE(WriteVideoPages(project, dest, ctx));
    EXPECT_EQ(reporter.errors(), std::vector<std::string>{"120:" + templates + "blue_800_page.htm"});
}

TEST_F(PageLayoutTest, OriginalsOfConvertedVideosAreOfferedOnlyWhenWanted)
{
    struct Case
    {
        const char* name;
        bool offer;
        FakeMaker::Answer answer;
        // Differs from the offer when the conversion failed: the page then has nothing else to
        // play, so the original goes into the site although it was not to be offered.
        bool originalInSite;
        std::string player;
    };
    const Case cases[] = {
        {"offered", true, FakeMaker::Answer::Done, true, "{play=a_0.play.mp4 get=a_0.avi 640x360}"},
        {"not offered", false, FakeMaker::Answer::Done, false, "{play=a_0.play.mp4 640x360}"},
        {"not offered, conversion failed: the original plays", false, FakeMaker::Answer::Fail, true,
         "{src=a_0.avi 640x360}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dest);
        FakeMaker maker;
        maker.answers = {c.answer};
        // A fresh context, because a run leaves results in it, such as the list of unplayable
        // videos.
        ctx = SiteContext{};
        ctx.templatesFolder = templates;
        ctx.reporter = &reporter;
        ctx.playable = &maker;
        // A copy of the project keeps the list at one video per case. Adding to the shared one
        // would make the second case's page a_1.htm.
        Project one = project;
        one.OfferOriginals = c.offer;
        one.AddVideo(Source("a.avi"), "A");
        ASSERT_TRUE(BuildSite(one, dest, ctx)) << ::testing::PrintToString(reporter.errors());
        EXPECT_EQ(Exists(dest + "a_0.avi"), c.originalInSite);
        const std::string page = Out("a_0.htm");
        EXPECT_NE(page.find("video(A " + c.player + ")"), std::string::npos) << page;
    }
}

// The cut starts after the comment that holds the begin marker and stops before the one that holds
// the end marker, keeping the line breaks between. Without markers, or with the end before the
// begin, the text comes back whole.
TEST(PlayerPart, BetweenTheMarkersOrTheWholePage)
{
    EXPECT_EQ(PlayerPart("<head></head><!--_PLAYER_BEGIN_-->\n<video>\n<!--_PLAYER_END_--></body>"), "\n<video>\n");
    EXPECT_EQ(PlayerPart("<video>"), "<video>");
    EXPECT_EQ(PlayerPart("_PLAYER_END_ before _PLAYER_BEGIN_"), "_PLAYER_END_ before _PLAYER_BEGIN_");
}

} // namespace
} // namespace kestrune::test
