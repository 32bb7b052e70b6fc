// The wizard's page checks as the frame and kestrune-cli build both run them.

#include "site/PageChecks.h"

#include "project/Project.h"
#include "res/StringTable.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

using namespace kestrune;
using kestrune::test::TempDir;

namespace {

// The answer a check should give. A stringId of 0 means it passes, and then arg and icon are not
// compared.
struct Expect
{
    int stringId;
    std::string arg;
    MessageIcon icon;
};

void ExpectCheck(const PageCheck& check, const Expect& expected, const std::string& what)
{
    // Passed must agree with the id, as callers may look at either.
    EXPECT_EQ(check.Passed(), expected.stringId == 0) << what;
    EXPECT_EQ(check.stringId, expected.stringId) << what;
    if (expected.stringId != 0) {
        EXPECT_EQ(check.arg, expected.arg) << what;
        EXPECT_EQ(check.icon, expected.icon) << what;
    }
}

} // namespace

TEST(PageChecks, EachPageAnswersItsOwnMessage)
{
    TempDir dir;
    const std::string project = dir.Write("show.ksp", "[Project]\r\n");
    const std::string picture = dir.Write("logo.gif", "GIF89a");
    const std::string missing = dir / "gone.ksp";

    // For a new project the path plays no part, so an empty one passes.
    ExpectCheck(CheckProjectToOpen(false, ""), {0, {}, {}}, "new project");
    // A choice not made yet is a warning without an argument; a path that leads nowhere is an
    // error that names it.
    ExpectCheck(CheckProjectToOpen(true, ""), {res::IDS_NO_PROJECT_FILE, "", MessageIcon::Warning}, "no path");
    ExpectCheck(CheckProjectToOpen(true, missing), {res::IDS_PROJECT_NOT_FOUND, missing, MessageIcon::Error},
                "missing project");
    ExpectCheck(CheckProjectToOpen(true, project), {0, {}, {}}, "existing project");
    // A pipe would keep the reader waiting for a writer: refused before any read.
    const std::string pipe = dir / "pipe.ksp";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ExpectCheck(CheckProjectToOpen(true, pipe), {res::IDS_PROJECT_NOT_READ, pipe, MessageIcon::Error}, "pipe");
    ExpectCheck(CheckProjectToOpen(true, "/dev/null"), {res::IDS_PROJECT_NOT_READ, "/dev/null", MessageIcon::Error},
                "device");
    // A folder is reported as not found, whereas the pipe and the device above exist but count as
    // not readable.
    ExpectCheck(CheckProjectToOpen(true, dir.path()), {res::IDS_PROJECT_NOT_FOUND, dir.path(), MessageIcon::Error},
                "a folder is no project file");

    Project p;
    // -1 means no size is chosen; index 1 is the page 1024 wide.
    p.PageWidthIndex = -1;
    ExpectCheck(CheckPageSize(p), {res::IDS_SELECT_PAGE_SIZE, "", MessageIcon::Warning}, "no page size");
    p.PageWidthIndex = 1;
    ExpectCheck(CheckPageSize(p), {0, {}, {}}, "1024 wide");

    ExpectCheck(CheckTemplateChosen(""), {res::IDS_SELECT_TEMPLATE, "", MessageIcon::Warning}, "no template");
    ExpectCheck(CheckTemplateChosen("blue_800"), {0, {}, {}}, "template");

    // The picture is optional: an empty path passes, and a path that is set must lead to a file.
    p.PictureFilePath = "";
    ExpectCheck(CheckTitlePicture(p), {0, {}, {}}, "no picture");
    p.PictureFilePath = picture;
    ExpectCheck(CheckTitlePicture(p), {0, {}, {}}, "picture");
    p.PictureFilePath = dir / "none.gif";
    ExpectCheck(CheckTitlePicture(p), {res::IDS_IMAGE_NOT_FOUND, "", MessageIcon::Warning}, "missing picture");
}

// The answer depends on the file name's extension, in any mix of upper and lower case. None of
// these files needs to exist, and one Flash video among others is enough.
TEST(PageChecks, FlashButtonOfferedForAnyFlashVideo)
{
    Project p;
    EXPECT_FALSE(ProjectHasFlashVideo(p));
    p.Videos().push_back({"/v/a.avi", "A"});
    p.Videos().push_back({"/v/b.GIF", "B"});
    EXPECT_FALSE(ProjectHasFlashVideo(p));
    p.Videos().push_back({"/v/c.SwF", "C"});
    EXPECT_TRUE(ProjectHasFlashVideo(p));
}
