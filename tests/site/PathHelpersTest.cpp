/*
 * Checks the path helpers on a real temporary folder that holds one file and one empty folder,
 * made anew for every test. The queries for files and folders come first, then TestFolderPath,
 * which tries whether a path could be created and cleans up, and CreateFolderTree, which keeps
 * what it makes. Tests look at the disk after a call as well as at the answer, since what is left
 * there tells the two apart.
 */
#include "base/PathHelpers.h"

#include "SiteTestSupport.h"

#include <gtest/gtest.h>

namespace kestrune::test {
namespace {

class PathHelpers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteFile(dir / "file", "x");
        fs::create_directory(dir / "Existing");
    }
    TempDir dir;
    const std::string tooLongName = std::string(300, 'n'); // longer than any file system allows
};

TEST_F(PathHelpers, FileAndFolderExist)
{
    EXPECT_TRUE(FileExists(dir / "file"));
    EXPECT_FALSE(FileExists(dir / "Existing"));
    EXPECT_FALSE(FileExists(dir / "missing"));
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists(dir / "file/"));

    EXPECT_TRUE(FolderExists(dir / "Existing"));
    EXPECT_FALSE(FolderExists(dir / "Existing/")); // trailing separator, as the folder search answers
    EXPECT_FALSE(FolderExists(dir / "file"));
    EXPECT_FALSE(FolderExists(""));
    EXPECT_TRUE(FolderExists("/"));
}

TEST_F(PathHelpers, OverLongPathsAreRefusedNotCut)
{
    // 5000 characters is more than the 4096 of PATH_MAX on Linux. A path cut to fit would still
    // create its first folder, so the last check looks for that one.
    std::string longPath = dir.path();
    while (longPath.size() < 5000)
        longPath += "abcdefgh/";
    EXPECT_FALSE(FileExists(longPath + "f"));
    EXPECT_FALSE(FolderExists(longPath + "f"));
    EXPECT_FALSE(TestFolderPath(longPath));
    EXPECT_FALSE(CreateFolderTree(longPath));
    EXPECT_FALSE(Exists(dir / "abcdefgh"));
}

TEST_F(PathHelpers, TestFolderPathCreatesAndRemovesAgain)
{
    EXPECT_TRUE(TestFolderPath(dir / "Existing/New1/New2"));
    EXPECT_FALSE(Exists(dir / "Existing/New1"));
    EXPECT_TRUE(TestFolderPath(dir / "Existing/New1/New2/"));
    EXPECT_FALSE(Exists(dir / "Existing/New1"));
    // A folder that was there before the call must not be removed along with those the call made.
    EXPECT_TRUE(TestFolderPath(dir / "Existing"));
    EXPECT_TRUE(Exists(dir / "Existing"));
    EXPECT_TRUE(TestFolderPath("/"));
}

TEST_F(PathHelpers, TestFolderPathFailureRemovesWhatItMade)
{
    // New1 can be made and the 300-character name cannot, so the call has to take New1 away again
    // before it answers.
    EXPECT_FALSE(TestFolderPath(dir / "New1/" + tooLongName));
    EXPECT_FALSE(Exists(dir / "New1"));
    EXPECT_FALSE(TestFolderPath(dir / "New1/New2/" + tooLongName + "/x"));
    EXPECT_FALSE(Exists(dir / "New1"));
    EXPECT_FALSE(TestFolderPath(dir / "file/sub")); // a file stands in the way
    EXPECT_FALSE(TestFolderPath(dir / "file"));
    EXPECT_EQ(ReadFile(dir / "file"), "x");
}

TEST_F(PathHelpers, RelativeAndEmptyPathsAreNotCreatable)
{
    EXPECT_FALSE(TestFolderPath(""));
    EXPECT_FALSE(TestFolderPath("relative/site"));
    EXPECT_FALSE(CreateFolderTree(""));
    EXPECT_FALSE(CreateFolderTree("relative/site"));
    // Looks in the current directory, where a relative path would have ended up.
    EXPECT_FALSE(Exists("relative"));
}

TEST_F(PathHelpers, CreateFolderTree)
{
    EXPECT_TRUE(CreateFolderTree("/"));
    EXPECT_TRUE(CreateFolderTree(dir / "Existing"));
    EXPECT_TRUE(CreateFolderTree(dir / "A/B/C/"));
    EXPECT_TRUE(FolderExists(dir / "A/B/C"));
    EXPECT_TRUE(CreateFolderTree(dir / "Site"));
    EXPECT_TRUE(FolderExists(dir / "Site"));

    // A folder that cannot be made ends the run; the parents made before it stay.
    EXPECT_FALSE(CreateFolderTree(dir / "P/" + tooLongName + "/C"));
    EXPECT_TRUE(FolderExists(dir / "P"));
    EXPECT_FALSE(CreateFolderTree(dir / "file/sub"));
}

TEST_F(PathHelpers, FolderHasEntries)
{
    EXPECT_TRUE(FolderHasEntries(dir.path()));
    EXPECT_FALSE(FolderHasEntries(dir / "Existing"));
    EXPECT_FALSE(FolderHasEntries(dir / "missing"));
}

} // namespace
} // namespace kestrune::test
