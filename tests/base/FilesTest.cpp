// The file rules of base: temporary names, replacing a file in one step, what counts as
// the same file, the cache folder and the content types.

#include "base/ContentTypes.h"
#include "base/FileIdentity.h"
#include "base/TemporaryFile.h"

#include "support/Files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <utility>

namespace kestrune::test {
namespace {

TEST(TemporaryFile, HiddenBesideTheFinalName)
{
    // The folder part stays as it is: the dot goes in front of the last path component only and
    // the suffix after the whole name, so a/b/c.mp4 becomes a/b/.c.mp4.x. A name with no slash and
    // a file directly under the root are the two edges.
    const std::pair<const char*, const char*> cases[] = {
        {"/site/index.htm", "/site/.index.htm.x"},
        {"index.htm", ".index.htm.x"},
        {"a/b/c.mp4", "a/b/.c.mp4.x"},
        {"/top", "/.top.x"},
    };
    for (const auto& [path, hidden] : cases)
        EXPECT_EQ(HiddenNameBeside(path, ".x"), hidden) << path;
}

TEST(TemporaryFile, EveryCallGetsItsOwnMarkedName)
{
    // A set drops duplicates, so a size of 100 after 100 calls means that no name came twice.
    std::set<std::string> names;
    for (int i = 0; i < 100; ++i) {
        const std::string name = TemporaryNameBeside("/site/clip.play.mp4");
        EXPECT_TRUE(name.starts_with("/site/.clip.play.mp4.part-")) << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 100u);
}

TEST(TemporaryFile, ReplacesWholeAndKeepsTheModeOfTheFileReplaced)
{
    TempDir dir;
    const std::string path = dir / "project.ksp";
    ASSERT_TRUE(WriteFileReplacing(path, "first"));
    EXPECT_EQ(ReadFile(path), "first");
    // An unusual mode is chosen on purpose: for a new file asked for with 0666, the common umasks
    // 022 and 077 give 0644 and 0600, so 0604 can only have come from the file replaced.
    ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
    ASSERT_TRUE(WriteFileReplacing(path, "second"));
    EXPECT_EQ(ReadFile(path), "second");
    struct stat st
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // st_mode also carries the file type, so the mask keeps just the permission bits for the
    // comparison.
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    ASSERT_TRUE(WriteFileReplacing(path, "third", false));
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_NE(st.st_mode & 07777, 0604u) << "a new file's mode, from the umask";
    EXPECT_EQ(ListFolder(dir.path()), std::vector<std::string>{"project.ksp"}) << "no temporary file left";
}

TEST(TemporaryFile, AFailedWriteLeavesTheOldFile)
{
    TempDir dir;
    const std::string path = dir.Write("sub/project.ksp", "old");
    // Without write permission on the folder no temporary file can be created beside the old one.
    // The old file itself is left alone here, so its content shows whether the failed call touched
    // it.
    if (!MakeReadOnly(dir / "sub"))
        GTEST_SKIP() << "the folder cannot be made read-only here";
    EXPECT_FALSE(WriteFileReplacing(path, "new"));
    MakeWritable(dir / "sub");
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(ListFolder(dir / "sub"), std::vector<std::string>{"project.ksp"});
}

TEST(FileIdentity, ARewriteWithItsOldTimeStillCounts)
{
    TempDir dir;
    const std::string path = dir.Write("clip.avi", "aaaa");
    const std::optional<FileIdentity> before = IdentifyFile(path);
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(before->size, 4u);
    // Two looks at an untouched file must agree; otherwise the inequality checked further down
    // would prove nothing.
    EXPECT_EQ(IdentifyFile(path), before);

    // Same size, and the modification time set back as a copy that keeps times does. The
    // pause lets the file system's clock, which may tick in milliseconds, move on.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    WriteFile(path, "bbbb");
    // UTIME_OMIT leaves the access time alone. The second entry splits the saved nanoseconds,
    // because utimensat wants whole seconds and a rest below one billion: 1500000000 becomes 1 and
    // 500000000.
    const timespec times[2] = {{0, UTIME_OMIT},
                               {before->mtimeNs / 1000000000, static_cast<long>(before->mtimeNs % 1000000000)}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    const std::optional<FileIdentity> after = IdentifyFile(path);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->mtimeNs, before->mtimeNs);
    EXPECT_NE(after, before) << "the status change time moved";

    EXPECT_FALSE(IdentifyFile(dir / "missing").has_value());
    EXPECT_FALSE(IdentifyFile(dir.path()).has_value()) << "a folder is not a file";
}

// The environment belongs to the whole process, so the fixture saves both variables before a test
// changes them and puts them back afterwards for the tests that follow.
class CacheFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The values are copied into strings because a later setenv may invalidate what getenv
        // returned. A variable that is not set is not recorded, so TearDown leaves it unset, while
        // an empty one comes back empty.
        for (const char* name : {"XDG_CACHE_HOME", "HOME"})
            if (const char* value = std::getenv(name))
                m_saved.emplace_back(name, value);
    }
    void TearDown() override
    {
        ::unsetenv("XDG_CACHE_HOME");
        ::unsetenv("HOME");
        for (const auto& [name, value] : m_saved)
            ::setenv(name.c_str(), value.c_str(), 1);
    }

private:
    std::vector<std::pair<std::string, std::string>> m_saved;
};

TEST_F(CacheFolderTest, OnlyAbsoluteFoldersFromTheEnvironment)
{
    // A null pointer stands for an unset variable, which is a different case from an empty one. An
    // absolute XDG_CACHE_HOME wins, then an absolute HOME with .cache added, and with neither the
    // result is empty.
    const struct
    {
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/x/cache", "/home/u", "/x/cache/kestrune"},
        {"/x/cache/", "/home/u", "/x/cache/kestrune"},
        {"relative", "/home/u", "/home/u/.cache/kestrune"},
        {nullptr, "/home/u", "/home/u/.cache/kestrune"},
        {nullptr, "relative", ""},
        {nullptr, "", ""},
        {nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        // Both variables are set or unset for each row, so nothing carries over from the row
        // before.
        c.xdg ? ::setenv("XDG_CACHE_HOME", c.xdg, 1) : ::unsetenv("XDG_CACHE_HOME");
        c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
        EXPECT_EQ(CacheFolder(), c.expected) << (c.xdg ? c.xdg : "-") << " " << (c.home ? c.home : "-");
    }
}

TEST(ContentTypes, OneTableByTheLastNamesExtension)
{
    // Case does not matter, and only the part after the last dot of the last component counts:
    // archive.tar.gz is looked up as gz, and the dot in a.dir belongs to a folder. Unlisted or
    // absent extensions get the general binary type.
    const std::pair<const char*, const char*> cases[] = {
        {"index.htm", "text/html; charset=utf-8"},
        {"PAGE.HTML", "text/html; charset=utf-8"},
        {"clip.m4v", "video/mp4"},
        {"clip.MP4", "video/mp4"},
        {"movie.mov", "video/quicktime"},
        {"ruffle/core.wasm", "application/wasm"},
        {"style.css", "text/css; charset=utf-8"},
        {"a.dir/noextension", "application/octet-stream"},
        {"archive.tar.gz", "application/octet-stream"},
        {"", "application/octet-stream"},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(ContentTypeOf(name), type) << name;
    EXPECT_TRUE(IsHtmlName("sub/Index.HTM"));
    // Without a dot, htm is the whole name and not an extension.
    EXPECT_FALSE(IsHtmlName("htm"));
    EXPECT_FALSE(IsHtmlName("a.htm/clip.mp4"));
}

} // namespace
} // namespace kestrune::test
