/*
 * Checks the project file from a Project in memory to bytes on disk and back. Saving formats the
 * project as escaped INI text and replaces the file; opening parses the text into
 * ProjectFileContents, which ApplyProjectFile then carries into a Project under the rules for
 * reopening. Table tests give text straight to the parser, while the fixture tests use a folder of
 * their own, compare bytes after refused saves and count files to find leftovers. Saves that need
 * a file size limit or a user without privileges run in a child process, so the test process keeps
 * its own rights.
 */
#include "project/ProjectFile.h"
#include "support/Files.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

using namespace kestrune::test;
using kestrune::ApplyProjectFile;
using kestrune::FormatProjectFile;
using kestrune::Project;
using kestrune::ProjectFileContents;
using kestrune::ReadProjectFile;
using kestrune::ReadProjectText;
using kestrune::SiteLayout;
using kestrune::VideoEntry;
using kestrune::WriteProject;

namespace {

class ProjectFileTest : public ::testing::Test
{
protected:
    std::string Path(const char* name) const { return m_dir / name; }

    static void Put(const std::string& path, const std::string& bytes) { WriteFile(path, bytes); }
    static std::string Get(const std::string& path) { return ReadFile(path); }
    // A temporary file left by a save raises this count, so tests compare it with the number of
    // files they placed or saved themselves.
    std::size_t FilesInDir() const { return ListFolder(m_dir.path()).size(); }

    // The texts hold the characters the format has to escape: brackets, '=', '|', line breaks and
    // a tab. The title also has outer blanks, and the second video has an empty title.
    static Project SampleProject()
    {
        Project p;
        // 1024 is one of the widths a project accepts, so it comes back unchanged after a save.
        p.SetPageWidth(1024);
        p.TemplateName = "Blue";
        p.TitleText = "  My [holiday] = fun  ";
        p.DescriptionText = "Line one\r\n\tLine two | with bar\r\n[three]=3";
        p.PictureFilePath = "/pics/[best]=1.jpg";
        p.AddVideo("/clips/a.avi", "First");
        p.AddVideo("/clips/b.wmv", "");
        p.DestinationFolder = "/sites/[summer]";
        return p;
    }

    TempDir m_dir;
};

// Parses text without a file and starts from fresh contents, so a value the text lacks shows up as
// the default.
ProjectFileContents Read(const std::string& text)
{
    ProjectFileContents c;
    ReadProjectText(text, c);
    return c;
}

} // namespace

TEST_F(ProjectFileTest, WritesKeysInOrderWithCrLf)
{
    const std::string path = Path("p.ksp");
    ASSERT_TRUE(WriteProject(path, SampleProject()));
    // Brackets, '=' and control characters are written as decimal codes between bars, such as |91|
    // for '[' and |13| for a carriage return, and a bar is doubled. Outer blanks stay as they are.
    // Video numbers start at 1, and an empty title still gets its key. The last three settings
    // were not set by the sample, so they show the defaults of Project.
    EXPECT_EQ(Get(path), "[TemplateDesign]\r\nPageWidth=1024\r\nTemplateName=Blue\r\n"
                         "[TitlePage]\r\nTitleText=  My |91|holiday|93| |61| fun  \r\n"
                         "DescriptionText=Line one|13||10||9|Line two || with bar|13||10||91|three|93||61|3\r\n"
                         "PictureFilePath=/pics/|91|best|93||61|1.jpg\r\n"
                         "[VideoFiles]\r\nVideoFile1=/clips/a.avi\r\nVideoTitle1=First\r\n"
                         "VideoFile2=/clips/b.wmv\r\nVideoTitle2=\r\n"
                         "[SiteBuild]\r\nDestinationFolder=/sites/|91|summer|93|\r\n"
                         "ConvertVideos=1\r\nLayout=pages\r\nOfferOriginals=1\r\n");
    EXPECT_EQ(FilesInDir(), 1u) << "no temporary file left behind";
}

TEST(ProjectFileRead, ConvertVideosIsOnUnlessTheFileSaysZero)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool convert;
    };
    // Only a 0 under [SiteBuild] switches conversion off; a missing key, an empty value or the
    // same key in another section leaves it on.
    const Case cases[] = {
        {"file of the first release", "[VideoFiles]\r\nVideoFile1=a.avi\r\n", true},
        {"on", "[SiteBuild]\r\nConvertVideos=1\r\n", true},
        {"off", "[SiteBuild]\r\nConvertVideos=0\r\n", false},
        {"empty value: the default", "[SiteBuild]\r\nConvertVideos=\r\n", true},
        {"key in another section", "[VideoFiles]\r\nConvertVideos=0\r\n", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.text).convertVideos, c.convert) << c.name;

    // Saved off, reopened off; the frame's rules carry it into the project.
    Project off;
    // The opposite of the default, so the check at the end cannot pass unless the value really
    // went through the text.
    off.ConvertVideos = false;
    std::string text;
    ASSERT_TRUE(FormatProjectFile(off, text));
    Project opened;
    std::string loaded;
    // The loaded path is still empty, so this counts as opening a different project.
    ApplyProjectFile(Read(text), "/p.ksp", opened, loaded);
    EXPECT_FALSE(opened.ConvertVideos);
}

TEST(ProjectFileRead, LayoutAndOriginalsDefaultToPagesAndOffered)
{
    struct Case
    {
        const char* name;
        std::string text;
        SiteLayout layout;
        bool originals;
    };
    // The layout name is matched in any letter case, and an unknown name falls back to pages
    // instead of failing the read.
    const Case cases[] = {
        {"file without the keys", "[VideoFiles]\r\nVideoFile1=a.avi\r\n", SiteLayout::Pages, true},
        {"frames", "[SiteBuild]\r\nLayout=frames\r\n", SiteLayout::Frames, true},
        {"frames in capitals", "[SiteBuild]\r\nLayout=FRAMES\r\n", SiteLayout::Frames, true},
        {"pages", "[SiteBuild]\r\nLayout=pages\r\n", SiteLayout::Pages, true},
        {"unknown layout: pages", "[SiteBuild]\r\nLayout=tables\r\n", SiteLayout::Pages, true},
        {"originals off", "[SiteBuild]\r\nOfferOriginals=0\r\n", SiteLayout::Pages, false},
        {"originals empty: the default", "[SiteBuild]\r\nOfferOriginals=\r\n", SiteLayout::Pages, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read(c.text).layout, c.layout) << c.name;
        EXPECT_EQ(Read(c.text).offerOriginals, c.originals) << c.name;
    }

    Project saved;
    // Both values differ from their defaults, so losing either one on the way would show.
    saved.Layout = SiteLayout::Frames;
    saved.OfferOriginals = false;
    std::string text;
    ASSERT_TRUE(FormatProjectFile(saved, text));
    Project opened;
    std::string loaded;
    ApplyProjectFile(Read(text), "/p.ksp", opened, loaded);
    EXPECT_EQ(opened.Layout, SiteLayout::Frames);
    EXPECT_FALSE(opened.OfferOriginals);
}

TEST_F(ProjectFileTest, SaveAndReopenKeepsSpecialTextExceptOuterBlanks)
{
    const std::string path = Path("p.ksp");
    const Project saved = SampleProject();
    ASSERT_TRUE(WriteProject(path, saved));
    ProjectFileContents c;
    ASSERT_TRUE(ReadProjectFile(path, c));
    EXPECT_EQ(c.pageWidth, 1024);
    EXPECT_EQ(c.templateName, "Blue");
    EXPECT_EQ(c.titleText, "My [holiday] = fun"); // blanks are not escaped, so they go
    // Line breaks, the tab and the bar return exactly, since they were stored as escapes and no
    // blank stands at either end.
    EXPECT_EQ(c.descriptionText, saved.DescriptionText);
    EXPECT_EQ(c.pictureFilePath, saved.PictureFilePath);
    // An assertion that stops the test, because the lines below index into the list.
    ASSERT_EQ(c.videos.size(), 2u);
    EXPECT_EQ(c.videos[0].VideoFile, "/clips/a.avi");
    EXPECT_EQ(c.videos[0].VideoTitle, "First");
    EXPECT_EQ(c.videos[1].VideoTitle, "");
    EXPECT_EQ(c.destinationFolder, "/sites/[summer]");
}

TEST(ProjectFileRead, KeysLimitsAndDefaults)
{
    struct Case
    {
        const char* name;
        std::string text;
        // The number as the reader gives it, before a Project decides whether it is a usable
        // width.
        int pageWidth;
        std::size_t videos;
    };
    // Videos are read from number 1 upwards until a file entry is missing or empty. With 1, 2 and
    // 4 present the list has two entries, and number 4 is never reached.
    const Case cases[] = {
        {"640", "[TemplateDesign]\r\nPageWidth=640\r\n", 640, 0},
        {"abc", "[TemplateDesign]\r\nPageWidth=abc\r\n", 0, 0},
        {"empty value", "[TemplateDesign]\r\nPageWidth=\r\n", -1, 0},
        {"-5", "[TemplateDesign]\r\nPageWidth=-5\r\n", -5, 0},
        {"1024px", "[TemplateDesign]\r\nPageWidth=1024px\r\n", 1024, 0},
        {"missing", "[TemplateDesign]\r\nTemplateName=x\r\n", -1, 0},
        {"gap stops the list", "[VideoFiles]\r\nVideoFile1=a\r\nVideoFile2=b\r\nVideoFile4=d\r\n", -1, 2},
        {"empty file stops the list", "[VideoFiles]\r\nVideoFile1=a\r\nVideoFile2=\r\nVideoFile3=c\r\n", -1, 1},
        {"empty", "", -1, 0},
    };
    for (const Case& c : cases) {
        const ProjectFileContents r = Read(c.text);
        EXPECT_EQ(r.pageWidth, c.pageWidth) << c.name;
        EXPECT_EQ(r.videos.size(), c.videos) << c.name;
        Project p;
        // The reader passes on numbers such as 640 or -5 unchanged; it is SetPageWidth that turns
        // them into -1, so both stages are checked here.
        p.SetPageWidth(r.pageWidth);
        if (c.pageWidth != 800 && c.pageWidth != 1024) {
            EXPECT_EQ(p.GetPageWidth(), -1) << c.name << ": no size chosen";
        }
    }
    // A missing title gives an empty one and does not end the list, unlike a missing file. Quotes
    // around a title are stripped, as for other INI values.
    const ProjectFileContents r = Read("[VideoFiles]\r\nVideoFile1=a\r\nVideoFile2=b\r\nVideoTitle2=\"Two\"\r\n");
    ASSERT_EQ(r.videos.size(), 2u);
    EXPECT_EQ(r.videos[0].VideoTitle, "");
    EXPECT_EQ(r.videos[1].VideoTitle, "Two");
}

TEST(ProjectFileRead, ValuesAreCutAsStoredBeforeDecoding)
{
    // 1998 letters and then "|13|": the cut at 1999 leaves a stray bar.
    const std::string title = std::string(1998, 'a') + "|13|" + std::string(498, 'b');
    // 1998 letters, 4 characters of escape and 498 letters; the cut has to fall inside the escape
    // for this test to mean anything.
    ASSERT_EQ(title.size(), 2500u);
    std::string text = "[TemplateDesign]\r\nTemplateName=" + std::string(300, 'T') +
                       "\r\n[TitlePage]\r\nTitleText=" + title + "\r\nDescriptionText=" + std::string(12000, 'd') +
                       "\r\nPictureFilePath=" + std::string(300, 'p') +
                       "\r\n[VideoFiles]\r\nVideoFile1=" + std::string(300, 'f') +
                       "\r\nVideoTitle1=" + std::string(1200, 'v') + "\r\n";
    // Each value is longer than the reader keeps: 300 characters against 255 or 259, 12000 against
    // 9999, and 1200 against 999.
    const ProjectFileContents r = Read(text);
    EXPECT_EQ(r.templateName, std::string(255, 'T'));
    // The first 1999 stored characters are the 1998 letters and the opening bar. Decoding first
    // would have kept a carriage return in that place instead.
    EXPECT_EQ(r.titleText, std::string(1998, 'a') + "|");
    EXPECT_EQ(r.descriptionText.size(), 9999u);
    EXPECT_EQ(r.pictureFilePath.size(), 259u);
    ASSERT_EQ(r.videos.size(), 1u);
    EXPECT_EQ(r.videos[0].VideoFile.size(), 259u);
    EXPECT_EQ(r.videos[0].VideoTitle.size(), 999u);

    // The same limit without an escape near the cut, so the length is seen on its own: 2500
    // letters give 1999.
    const std::string plain = "[TitlePage]\r\nTitleText=" + std::string(2500, 'x') + "\r\n";
    EXPECT_EQ(Read(plain).titleText, std::string(1999, 'x'));
}

TEST(ProjectFileRead, FileWrittenOnWindowsKeepsItsAccents)
{
    // Single bytes such as 0xE9 are not valid UTF-8, so the whole text is taken as Windows-1252,
    // where 0xE9 is an accented e and 0x80 the euro sign. The text also has blank lines and a
    // quoted title.
    const std::string windows =
        "\r\n[TemplateDesign]\r\nPageWidth=800\r\n\r\nTemplateName=Caf\xE9\r\n"
        "[TitlePage]\r\nTitleText=\"Vid\xE9os d'\xE9t\xE9 \x80\"\r\n"
        "[VideoFiles]\r\nVideoFile1=C:\\Vid\xE9os\\plage.avi\r\nVideoTitle1=Plage|61|\xE9t\xE9\r\n";
    const ProjectFileContents r = Read(windows);
    EXPECT_EQ(r.pageWidth, 800);
    EXPECT_EQ(r.templateName, "Caf\xC3\xA9");
    EXPECT_EQ(r.titleText, "Vid\xC3\xA9os d'\xC3\xA9t\xC3\xA9 \xE2\x82\xAC");
    ASSERT_EQ(r.videos.size(), 1u);
    // Backslashes stay as stored at this stage; separators are changed only when the contents are
    // applied to a project.
    EXPECT_EQ(r.videos[0].VideoFile, "C:\\Vid\xC3\xA9os\\plage.avi");
    // Both steps work on one value: |61| becomes '=' and the accented bytes become UTF-8.
    EXPECT_EQ(r.videos[0].VideoTitle, "Plage=\xC3\xA9t\xC3\xA9");
}

TEST_F(ProjectFileTest, ReadFailsOnlyWhenTheFileCannotBeRead)
{
    ProjectFileContents c;
    // An old value that a successful read must clear, even when the new file holds nothing useful.
    c.titleText = "stale";
    EXPECT_FALSE(ReadProjectFile(Path("missing.ksp"), c));
    EXPECT_FALSE(ReadProjectFile(m_dir.path(), c));
    // The length is given because the text starts with a zero byte, at which a plain literal would
    // end.
    Put(Path("binary.ksp"), std::string("\0\xFF\x01[\x80=\n\0]", 9));
    ASSERT_TRUE(ReadProjectFile(Path("binary.ksp"), c));
    EXPECT_EQ(c.titleText, "");
    EXPECT_EQ(c.pageWidth, -1);
    // A successful read says only that the bytes could be fetched; callers have to look at
    // isProject to know whether they are a project.
    EXPECT_FALSE(c.isProject);
}

TEST(ProjectFileRead, TellsAProjectFromAnotherFile)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        bool isProject;
    };
    // An empty or blank file counts as a new project. Anything else needs the header of a known
    // section, in any letter case and even without keys; the bare word TemplateDesign without
    // brackets is not enough. Binary rows give their length so that their zero bytes are kept.
    const Case cases[] = {
        {"empty", "", true},
        {"blank lines", "\r\n  \r\n", true},
        {"one section, other case", "[titlepage]\r\nTitleText=x\r\n", true},
        {"section without keys", "[VideoFiles]\r\n", true},
        {"only the new section", "[SiteBuild]\r\nDestinationFolder=/s\r\n", true},
        {"after a byte-order mark", "\xEF\xBB\xBF[TemplateDesign]\r\nPageWidth=800\r\n", true},
        {"random bytes", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), false},
        {"another program's INI", "[Sheet1]\r\nA1=5\r\n", false},
        {"a zipped document", std::string("PK\x03\x04\x14\0\0\0mimetypeapplication/x-kspread", 37), false},
        {"plain text", "TemplateDesign PageWidth=800\n", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.bytes).isProject, c.isProject) << c.name;
}

TEST(ProjectFileApply, FrameRulesForOpeningAProject)
{
    Project p;
    // The contents applied first have no template name, and an empty name must not replace this
    // one.
    p.TemplateName = "Kept";
    p.AddVideo("/old.avi", "Old");
    // The path of the project whose video list is being edited; ApplyProjectFile compares it with
    // the path being opened and updates it.
    std::string loaded = "/x/Show.ksp";

    ProjectFileContents in;
    in.pageWidth = 640;
    in.titleText = "T";
    in.descriptionText = "D";
    in.pictureFilePath = "P";
    in.videos = {VideoEntry{"C:\\new.avi", "New"}};
    // Set beforehand to show that, unlike the template name, an empty folder in the file does
    // overwrite the one in the project.
    p.DestinationFolder = "/typed/before";

    // The same project under other letter case keeps the edited list and the template.
    p.SetPageWidth(800);
    ApplyProjectFile(in, "/X/SHOW.ksp", p, loaded);
    // 640 is no valid width, so it replaces the earlier 800 with "none chosen" instead of leaving
    // it.
    EXPECT_EQ(p.GetPageWidth(), -1);
    EXPECT_EQ(p.TemplateName, "Kept");
    EXPECT_EQ(p.TitleText, "T");
    EXPECT_EQ(p.DescriptionText, "D");
    EXPECT_EQ(p.PictureFilePath, "P");
    EXPECT_EQ(p.DestinationFolder, "") << "a file without the folder leaves page 7 empty";
    ASSERT_EQ(p.GetVideoCount(), 1);
    // The list from the file is ignored here, so edits made since the project was loaded are not
    // lost.
    EXPECT_EQ(p.GetVideoFile(0), "/old.avi");
    // The remembered path keeps its first spelling, while the path for saving takes the one just
    // given.
    EXPECT_EQ(loaded, "/x/Show.ksp");
    EXPECT_EQ(p.SaveProjectPath, "/X/SHOW.ksp");

    // Another project replaces the list (separators made native) and remembers the path.
    in.templateName = "Green";
    in.pageWidth = 1024;
    in.destinationFolder = "/sites/show";
    // This path differs by more than letter case, so the list is replaced and the new path is
    // remembered.
    ApplyProjectFile(in, "/y/other.ksp", p, loaded);
    EXPECT_EQ(p.GetPageWidth(), 1024);
    EXPECT_EQ(p.DestinationFolder, "/sites/show");
    EXPECT_EQ(p.TemplateName, "Green");
    ASSERT_EQ(p.GetVideoCount(), 1);
    EXPECT_EQ(p.GetVideoFile(0), "C:/new.avi");
    EXPECT_EQ(p.GetVideoTitle(0), "New");
    EXPECT_EQ(loaded, "/y/other.ksp");
    EXPECT_EQ(p.SaveProjectPath, "/y/other.ksp");
}

TEST_F(ProjectFileTest, SavingOverReplacesTheWholeFileAndKeepsItsMode)
{
    const std::string path = Path("p.ksp");
    // Holds a video number and a section that the new project does not have, to show that a save
    // does not merge with the old text.
    Put(path, "[VideoFiles]\r\nVideoFile9=/stale.avi\r\n[Extra]\r\nKey=1\r\n");
    ::chmod(path.c_str(), 0640);
    Project p = SampleProject();
    p.ClearVideos();
    p.AddVideo("/only.avi", "Only");
    ASSERT_TRUE(WriteProject(path, p));
    const std::string text = Get(path);
    // A full save drops whatever it does not write itself; StoreDestinationFolder is the call that
    // keeps the other lines.
    EXPECT_EQ(text.find("VideoFile9"), std::string::npos);
    EXPECT_EQ(text.find("Extra"), std::string::npos);
    EXPECT_NE(text.find("VideoFile1=/only.avi\r\n"), std::string::npos);
    struct stat st
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask removes the file type and leaves the permission bits. A file newly created in place
    // of the old one would not have 0640 by itself, so the mode has to be carried over.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(ProjectFileTest, RefusedSavesLeaveTheOldFileUntouched)
{
    const std::string old = "[TitlePage]\r\nTitleText=old\r\n";
    const std::string readOnly = Path("ro.ksp");
    Put(readOnly, old);
    ::chmod(readOnly.c_str(), 0444);
    // Renaming a new file over this one would need rights on the folder only, so the refusal shows
    // that the mode of the file itself counts too.
    EXPECT_FALSE(WriteProject(readOnly, SampleProject()));
    EXPECT_EQ(Get(readOnly), old);

    // The missing folders are not created on the way; the save is refused.
    EXPECT_FALSE(WriteProject(Path("no/such/folder/p.ksp"), SampleProject()));
    EXPECT_FALSE(WriteProject(m_dir.path(), SampleProject())); // a folder

    // A line break in a value stored unescaped would split it over two lines.
    const std::string target = Path("t.ksp");
    Put(target, old);
    Project broken = SampleProject();
    // Written as it stands, this path would add a second VideoFile1 line to the file.
    broken.AddVideo("/clips/evil\nVideoFile1=/x.avi", "x");
    EXPECT_FALSE(WriteProject(target, broken));
    // The refusal has to come before the target is touched, so the old bytes are still there.
    EXPECT_EQ(Get(target), old);
    // The two files are ro.ksp and t.ksp, both placed by this test.
    EXPECT_EQ(FilesInDir(), 2u);
}

TEST_F(ProjectFileTest, WriteFailingHalfWayLeavesTheOldFile)
{
    const std::string path = Path("p.ksp");
    const std::string old = "[TitlePage]\r\nTitleText=old\r\n";
    Put(path, old);
    Project big = SampleProject();
    // Makes the new text well over the limit of 1024 bytes, so the failure comes during the write
    // and not when the file is opened.
    big.DescriptionText = std::string(5000, 'x');

    // Files may grow to 1 KiB only: the write of the new text stops part way.
    ChildLimits limits;
    limits.fileSizeLimit = 1024;
    // The limit binds only the child, which shares the folder but not the memory of the test. The
    // result therefore comes back as text, and the file is then checked from here.
    const ChildRun run = RunInChild([&] { return WriteProject(path, big) ? "written" : "refused"; }, limits);
    EXPECT_EQ(run.out, "refused") << run.err;
    EXPECT_EQ(Get(path), old);
    EXPECT_EQ(FilesInDir(), 1u) << "the partial temporary file is removed";
}

// Run as "nobody" when the tests run as root, for whom folder permissions do not bind.
TEST_F(ProjectFileTest, FolderThatCannotTakeANewFileRefusesTheSave)
{
    const std::string path = Path("p.ksp");
    const std::string old = "[TitlePage]\r\nTitleText=old\r\n";
    Put(path, old);
    // The folder must belong to the user of the child; otherwise the first save would fail as well
    // and the comparison would say nothing.
    HandOverToNobody(m_dir.path());
    ChildLimits asNobody;
    asNobody.unprivileged = true;

    // The same user can save while the folder takes new files: the refusal below comes
    // from the folder, not from a user who cannot write at all.
    ::chmod(m_dir.path().c_str(), 0755);
    // A different file for the save that succeeds, so the old text of p.ksp is still there to
    // compare after the refused one.
    const std::string other = Path("other.ksp");
    EXPECT_EQ(RunInChild([&] { return WriteProject(other, SampleProject()) ? "written" : "refused"; }, asNobody).out,
              "written");

    ::chmod(m_dir.path().c_str(), 0555);
    // Without write permission on the folder no temporary file can be created in it. The save is
    // then refused rather than falling back to overwriting p.ksp in place.
    EXPECT_EQ(RunInChild([&] { return WriteProject(path, SampleProject()) ? "written" : "refused"; }, asNobody).out,
              "refused");
    ::chmod(m_dir.path().c_str(), 0755);
    // The child wrote other.ksp in the first run, so with p.ksp the folder holds two files.
    EXPECT_EQ(Get(path), old);
    EXPECT_EQ(FilesInDir(), 2u) << "no temporary file left behind";
}

TEST_F(ProjectFileTest, StoringTheDestinationFolderChangesOnlyThatKey)
{
    struct Case
    {
        const char* name;
        std::string before;
        // Also decides whether the file is read back, since a refused file has no new folder to
        // find.
        bool stored;
        std::string after; // empty: the file stays as it was
    };
    // The line as it must be stored, with the brackets of /web/[new] escaped.
    const std::string key = "DestinationFolder=/web/|91|new|93|";
    // Three outcomes are possible for a project: the line of the key is replaced and keeps its
    // line ending, the key is inserted right below an existing section header, or a new section is
    // added at the end, after a line break if the last line had none. Other lines keep their
    // bytes, including comments, mixed line endings and a byte-order mark. A file that is no
    // project or not UTF-8 is refused.
    const Case cases[] = {
        {"file without the section", "[TemplateDesign]\r\nPageWidth=800\r\n; note\n[Extra]\nA=1", true,
         "[TemplateDesign]\r\nPageWidth=800\r\n; note\n[Extra]\nA=1\r\n[SiteBuild]\r\n" + key + "\r\n"},
        {"key replaced in place", "[SiteBuild]\nConvertVideos=0\n destinationfolder = /old/ \n[VideoFiles]\r\n", true,
         "[SiteBuild]\nConvertVideos=0\n" + key + "\n[VideoFiles]\r\n"},
        {"section without the key", "[siteBuild]\r\nConvertVideos=1\r\n[TitlePage]\r\nTitleText=x\r\n", true,
         "[siteBuild]\r\n" + key + "\r\nConvertVideos=1\r\n[TitlePage]\r\nTitleText=x\r\n"},
        {"section header last, no line end", "[TitlePage]\r\n[SiteBuild]", true,
         "[TitlePage]\r\n[SiteBuild]\r\n" + key + "\r\n"},
        {"only the first section of the name", "[SiteBuild]\r\n[SiteBuild]\r\nDestinationFolder=/x/\r\n", true,
         "[SiteBuild]\r\n" + key + "\r\n[SiteBuild]\r\nDestinationFolder=/x/\r\n"},
        // Found by fuzzing: the header right after the mark was missed and a second
        // [SiteBuild] appended, which the reader never looks at.
        {"byte-order mark before the section", "\xEF\xBB\xBF[SiteBuild]\r\nD", true,
         "\xEF\xBB\xBF[SiteBuild]\r\n" + key + "\r\nD"},
        {"byte-order mark before the key's section, key replaced", "\xEF\xBB\xBF[siteBuild]\r\nDestinationFolder=/a/",
         true, "\xEF\xBB\xBF[siteBuild]\r\n" + key},
        {"the key's first line has no '=': the reader takes that one",
         "[SiteBuild]\r\nDestinationFolder\r\nDestinationFolder=/old/\r\n", true,
         "[SiteBuild]\r\n" + key + "\r\nDestinationFolder=/old/\r\n"},
        {"comment and unclosed bracket are not headers",
         "[SiteBuild]\r\n; [TitlePage]\r\n[Broken\r\nDestinationFolder=/old/\r\n", true,
         "[SiteBuild]\r\n; [TitlePage]\r\n[Broken\r\n" + key + "\r\n"},
        {"not a project", "[Sheet1]\r\nA1=5\r\n", false, ""},
        {"not UTF-8", "[TitlePage]\r\nTitleText=Caf\xE9\r\n", false, ""},
    };
    for (const Case& c : cases) {
        const std::string path = Path("p.ksp");
        Put(path, c.before);
        EXPECT_EQ(kestrune::StoreDestinationFolder(path, "/web/[new]"), c.stored) << c.name;
        // A refused row has no text of its own for afterwards, so it is compared with what was
        // there before.
        EXPECT_EQ(Get(path), c.after.empty() ? c.before : c.after) << c.name;
        if (c.stored) {
            // Reading back proves that the edit and the reader agree on which line counts. They
            // could differ when a section appears twice or the first line of the key has no '='.
            ProjectFileContents read;
            ASSERT_TRUE(ReadProjectFile(path, read));
            EXPECT_EQ(read.destinationFolder, "/web/[new]") << c.name;
        }
    }
    EXPECT_FALSE(kestrune::StoreDestinationFolder(Path("missing.ksp"), "/web/"));
    EXPECT_FALSE(kestrune::StoreDestinationFolder(Path("p.ksp"), "/" + std::string(300, 'd')))
        << "too long to read back";
}
