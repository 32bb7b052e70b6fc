/*
 * Runs the template catalogue against real files in temporary folders and compares the names and
 * paths it answers, letter case included. A typical test fills a fresh TempDir, calls one function
 * and checks the spelling found on disk, so it relies on a file system that tells capitals from
 * small letters. The templates folder is process-wide state: tests that set it clear it again with
 * an empty value, or later tests in the same run would see it.
 */
#include "site/TemplateCatalogue.h"

#include "SiteTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>

namespace kestrune::test {
namespace {

// Files in dir, each holding "x"; a name ending in '/' is made a folder instead.
void MakeEntries(const TempDir& dir, const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        // back() needs a non-empty name. The slash is cut off before mkdir, so
        // "folder_800.page_tn.gif/" gives a folder whose name looks just like a thumbnail's.
        if (name.back() == '/')
            ::mkdir((dir / name.substr(0, name.size() - 1)).c_str(), 0755);
        else
            WriteFile(dir / name, "x");
    }
}

TEST(TemplateCatalogue, ThumbnailFilter)
{
    // The underscore and the dot enclose the width, so "_800.page_tn." does not occur in
    // "blue_1800.page_tn.gif".
    EXPECT_EQ(MakeThumbnailFilter(800), "_800.page_tn.");
    EXPECT_EQ(MakeThumbnailFilter(1024), "_1024.page_tn.");
}

TEST(TemplateCatalogue, ListsThumbnailsOfOneWidthInNameOrder)
{
    // Files made in an order unlike the expected one, so that a listing in creation or
    // hash order shows. Letters compare as upper case: '_' sorts after them.
    struct Case
    {
        const char* name;
        std::vector<std::string> files;
        // Bare names in the exact order expected; the folder is put in front when the case runs.
        std::vector<std::string> listed800;
    };
    // In the second case '2' (0x32) sorts before 'Z' (0x5A) and 'Z' before '_' (0x5F). Comparing
    // in lower case would put '_' before 'z' (0x7A) and swap the middle two. The third case leaves
    // out another width, a .txt, a preview, a folder and the @2x pictures.
    const Case cases[] = {
        {"case ignored",
         {"slate_800.page_tn.gif", "Meadow_800.page_tn.gif", "ember_800.page_tn.gif", "AURORA_800.page_tn.gif"},
         {"AURORA_800.page_tn.gif", "ember_800.page_tn.gif", "Meadow_800.page_tn.gif", "slate_800.page_tn.gif"}},
        {"underscore after letters, digits before",
         {"blue_800.page_tn.gif", "bluez_800.page_tn.gif", "blue2_800.page_tn.gif", "Blue_800.page_tn.png"},
         {"blue2_800.page_tn.gif", "bluez_800.page_tn.gif", "blue_800.page_tn.gif", "Blue_800.page_tn.png"}},
        {"only thumbnails of the width",
         {"Blue_800.PAGE_TN.GIF", "red_800.page_tn.jpg", "green_800.page_tn.jpeg", "grey_800.page_tn.bmp",
          "pink_800.page_tn.png", "blue_1024.page_tn.gif", "blue_800.page_tn.txt", "blue_800_sideframe.htm",
          "blue_800.page_prw.gif", "folder_800.page_tn.gif/", "Blue_800.page_tn@2x.jpg", "red_800.page_tn@2x.gif"},
         {"Blue_800.PAGE_TN.GIF", "green_800.page_tn.jpeg", "grey_800.page_tn.bmp", "pink_800.page_tn.png",
          "red_800.page_tn.jpg"}},
    };
    for (const Case& c : cases) {
        // A new folder for each case keeps the files of one case out of the next listing.
        TempDir dir;
        MakeEntries(dir, c.files);
        std::vector<std::string> expected;
        for (const std::string& name : c.listed800)
            expected.push_back(dir / name);
        // Comparing vectors checks the order as well as the contents.
        EXPECT_EQ(ListTemplateThumbnails(dir.path(), 800), expected) << c.name;
    }
    // Two widths side by side: asking for 1024 must leave the 800 file out. A missing folder gives
    // an empty list, not an error.
    TempDir dir;
    WriteFile(dir / "blue_1024.page_tn.gif", "x");
    WriteFile(dir / "blue_800.page_tn.gif", "x");
    EXPECT_EQ(ListTemplateThumbnails(dir.path(), 1024), std::vector<std::string>{dir / "blue_1024.page_tn.gif"});
    EXPECT_TRUE(ListTemplateThumbnails(dir / "missing", 800).empty());
}

TEST(TemplateCatalogue, TemplateNameFromThumbnail)
{
    // The name is cut at the first ".page_tn." and lowered, so a doubled marker still gives
    // "blue_800". An empty answer means that the path names no template.
    const std::pair<std::string, std::string> cases[] = {
        {"/t/Blue_800.PAGE_TN.GIF", "blue_800"},
        {"/t/blue_800.page_tn.page_tn.gif", "blue_800"},
        {"/T.page_tn.x/blue.gif", ""}, // only the name after the last separator counts
        {"blue_800.page_tn.gif", ""},  // no separator at all
        {"/t/blue_800.gif", ""},
        {"/t/.page_tn.gif", ""},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(TemplateNameFromThumbnail(path), name) << path;
}

TEST(TemplateCatalogue, ListedTemplateNeverReachesOutsideTheFolder)
{
    // The evil file really exists one level above t, so a refusal of "../evil_800" cannot come
    // from the file being absent.
    TempDir dir;
    ::mkdir((dir / "t").c_str(), 0755);
    WriteFile(dir / "t/Blue_800.PAGE_TN.GIF", "x");
    WriteFile(dir / "evil_800.page_tn.gif", "x");
    const std::string folder = dir / "t/";
    EXPECT_TRUE(IsListedTemplate(folder, 800, "blue_800"));
    EXPECT_TRUE(IsListedTemplate(folder, 800, "BLUE_800"));
    EXPECT_FALSE(IsListedTemplate(folder, 1024, "blue_800"));
    EXPECT_FALSE(IsListedTemplate(folder, 800, "../evil_800"));
    EXPECT_FALSE(IsListedTemplate(folder, 800, ""));
    // Names that would leave the folder give an empty string, unlike a plain name that is merely
    // missing, which gives a path.
    EXPECT_EQ(FindFileNoCase(folder, "../evil_800.page_tn.gif"), "");
    EXPECT_EQ(FindFileNoCase(folder, ".."), "");
}

TEST(TemplateCatalogue, LowerCaseNameFindsFileStoredWithCapitals)
{
    // Two of the files differ only in case. The exact spelling must win over the other match,
    // whatever order the folder is read in.
    TempDir dir;
    WriteFile(dir / "Blue_800_SideFrame.HTM", "x");
    WriteFile(dir / "blue_800_topframe.htm", "exact");
    WriteFile(dir / "BLUE_800_TOPFRAME.HTM", "other");
    EXPECT_EQ(FindFileNoCase(dir.path(), "blue_800_sideframe.htm"), dir / "Blue_800_SideFrame.HTM");
    EXPECT_EQ(FindFileNoCase(dir.path(), "blue_800_topframe.htm"), dir / "blue_800_topframe.htm");
    // No such file: the answer is the folder plus the name as asked, so a non-empty result does
    // not prove that the file exists.
    EXPECT_EQ(FindFileNoCase(dir.path(), "blue_800_videoframe.htm"), dir / "blue_800_videoframe.htm");
}

TEST(TemplateCatalogue, PreviewPathForThumbnail)
{
    TempDir dir;
    WriteFile(dir / "Blue_800.PAGE_PRW.GIF", "x");
    EXPECT_EQ(PreviewPathForThumbnail(dir / "Blue_800.PAGE_TN.GIF"), dir / "Blue_800.PAGE_PRW.GIF");
    // Without a preview the lower-case name is proposed; the caller falls back to the thumbnail.
    EXPECT_EQ(PreviewPathForThumbnail(dir / "Red_800.page_tn.png"), dir / "red_800.page_prw.png");
    // Both "_tn" parts are replaced, not just the last one.
    EXPECT_EQ(PreviewPathForThumbnail(dir / "a_tn._tn.gif"), dir / "a_prw._prw.gif");
}

TEST(TemplateCatalogue, DoubledPictureBesideTheOne)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> files;
        std::string picture;
        std::string doubled; // empty: none
    };
    // The doubled picture may have another extension than the picture, and the picture itself need
    // not exist, as the capitals case shows.
    const Case cases[] = {
        {"thumbnail",
         {"blue_800.page_tn.gif", "blue_800.page_tn@2x.jpg"},
         "blue_800.page_tn.gif",
         "blue_800.page_tn@2x.jpg"},
        {"preview, capitals", {"Blue_800.PAGE_PRW@2X.JPG"}, "blue_800.page_prw.gif", "Blue_800.PAGE_PRW@2X.JPG"},
        {"jpg before png before gif",
         {"a.page_tn@2x.gif", "a.page_tn@2x.png", "a.page_tn@2x.jpg"},
         "a.page_tn.gif",
         "a.page_tn@2x.jpg"},
        {"png when there is no jpg", {"a.page_tn@2x.gif", "a.page_tn@2x.png"}, "a.page_tn.gif", "a.page_tn@2x.png"},
        {"none", {"blue_800.page_tn.gif", "blue_800.page_tn2x.jpg"}, "blue_800.page_tn.gif", ""},
        {"a folder is no picture", {"blue_800.page_tn@2x.jpg/"}, "blue_800.page_tn.gif", ""},
        {"no extension", {"blue@2x.jpg"}, "blue", ""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        MakeEntries(dir, c.files);
        // An empty entry must be compared with "", because dir / "" would be the folder's own
        // path.
        EXPECT_EQ(DoubledPicturePath(dir / c.picture), c.doubled.empty() ? "" : dir / c.doubled) << c.name;
    }
}

TEST(TemplateCatalogue, ThumbnailPathForTemplateUsesGif)
{
    // Given without a trailing slash; the path built from it has one. No file is made first.
    SetTemplatesFolder("/opt/k/DravellinTemplates");
    EXPECT_EQ(ThumbnailPathForTemplate("blue_800"), "/opt/k/DravellinTemplates/blue_800.page_tn.gif");
    SetTemplatesFolder({});
}

TEST(TemplateCatalogue, TemplatesFolderOverrideEnvironmentAndExecutable)
{
    // Each source is taken away before the next is checked. "/override" gains a slash, while
    // "/from/env/" does not get a second one.
    SetTemplatesFolder("/override");
    EXPECT_EQ(GetTemplatesFolder(), "/override/");
    SetTemplatesFolder({});
    ::setenv("KESTRUNE_TEMPLATES_DIR", "/from/env/", 1);
    EXPECT_EQ(GetTemplatesFolder(), "/from/env/");
    ::unsetenv("KESTRUNE_TEMPLATES_DIR");
    // With neither source left, the folder beside the running executable is used; /proc/self/exe
    // is the Linux link to it.
    const std::string folder = GetTemplatesFolder();
    const std::string exe = fs::read_symlink("/proc/self/exe").parent_path().string();
    EXPECT_EQ(folder, exe + "/DravellinTemplates/");
}

TEST(TemplateCatalogue, EmbedTemplateForVideo)
{
    // Only an extension on the last path part counts: "/my.swf/clip" has its dot in a folder name
    // and gets the media player default, as does a file with no extension.
    const std::pair<std::string, std::string> cases[] = {
        {"/v/clip.SWF", "flashplayer_embed_videoframe.htm"}, {"/v/anim.gif", "gif_embed_videoframe.htm"},
        {"/v/clip.avi", "mediaplayer_embed_videoframe.htm"}, {"/v/clip.wmv", "mediaplayer_embed_videoframe.htm"},
        {"/v/clip", "mediaplayer_embed_videoframe.htm"},     {"/my.swf/clip", "mediaplayer_embed_videoframe.htm"},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(EmbedTemplateForVideo(path), name) << path;
}

TEST(TemplateCatalogue, SupportFilesArePrefixMatchesOtherThanFrameTemplates)
{
    // The prefix is compared without case and need not end at a word boundary, so
    // "blue_800x_other.css" belongs. The four frame templates, the folder and the red file do not.
    TempDir dir;
    for (const char* name : {"blue_800_frameset.htm", "Blue_800_SideFrame.htm", "blue_800_topframe.htm",
                             "blue_800_videoframe.htm", "blue_800.page_tn.gif", "blue_800.page_prw.gif",
                             "Blue_800_logo.png", "blue_800x_other.css", "red_800_style.css"})
        WriteFile(dir / name, "x");
    ::mkdir((dir / "blue_800_folder").c_str(), 0755);
    std::vector<std::string> files = ListSupportFiles(dir.path(), "blue_800");
    // Sorted here so that the test does not depend on the listing order. The sort is by byte,
    // which puts "Blue" before "blue".
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"Blue_800_logo.png", "blue_800.page_prw.gif", "blue_800.page_tn.gif",
                                               "blue_800x_other.css"}));
    EXPECT_TRUE(ListSupportFiles(dir.path(), "../blue_800").empty());
}

} // namespace
} // namespace kestrune::test
