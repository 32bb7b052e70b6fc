/*
 * Checks CopyFileReplacing, and the WriteAll loop below it, on real files: whole copies, copies
 * cut short, a file copied onto itself, and sources or targets that must be refused. The tests
 * compare the bytes on disk as well as the returned value, since a copy could report success and
 * still leave a wrong file.
 */
#include "base/FileCopy.h"

#include "base/PosixFile.h"

#include "SiteTestSupport.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrune::test {
namespace {

std::string Pattern(size_t size)
{
    // The multiplier alone would repeat every 256 bytes and hide a block copied to the wrong
    // place. The second term shifts the sequence every 4099 bytes: byte 4099 is 138 instead of
    // 137.
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 4099) & 0xff);
    return bytes;
}

TEST(FileCopy, LargeFileArrivesWholeOverALongerOldFile)
{
    TempDir dir;
    const std::string bytes = Pattern((40u << 20) + 17); // more than one kernel copy step
    WriteFile(dir / "src", bytes);
    // 10 MiB longer than the source, so a target that is not cut to size shows an old tail.
    WriteFile(dir / "dst", Pattern(50u << 20));
    std::uint64_t last = 0;
    // How many steps come depends on the file system (a reflink copies in one): only
    // their order and the last one are checked.
    EXPECT_TRUE(CopyFileReplacing(dir / "src", dir / "dst", [&](std::uint64_t done, std::uint64_t total) {
        EXPECT_GE(done, last);
        EXPECT_EQ(total, bytes.size());
        last = done;
    }));
    EXPECT_EQ(ReadFile(dir / "dst"), bytes);
    EXPECT_EQ(last, bytes.size());
}

// A disk that fills during the copy: the files of a child process may grow to 64 KiB.
TEST(FileCopy, WriteStoppedPartWayIsAFailure)
{
    TempDir dir;
    const std::string bytes = Pattern(256 << 10);
    WriteFile(dir / "src", bytes);
    ChildLimits limits;
    limits.fileSizeLimit = 64 << 10;
    const ChildRun copy =
        RunInChild([&] { return CopyFileReplacing(dir / "src", dir / "dst") ? "copied" : "failed"; }, limits);
    EXPECT_EQ(copy.out, "failed");
    EXPECT_EQ(ReadFile(dir / "dst"), bytes.substr(0, 64 << 10)) << "the copy did stop part-way";

    // The plain write loop, which the copy falls back on where the kernel cannot copy.
    const ChildRun write = RunInChild(
        [&] {
            const int fd = ::open((dir / "written").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            const bool ok = WriteAll(fd, bytes);
            ::close(fd);
            return ok ? "written" : "failed";
        },
        limits);
    EXPECT_EQ(write.out, "failed");
    EXPECT_EQ(ReadFile(dir / "written").size(), std::size_t{64} << 10);
}

TEST(FileCopy, CopyOntoItselfNeverTruncates)
{
    TempDir dir;
    WriteFile(dir / "photo.png", "picture bytes");
    // Same file under a second name: comparing paths would not notice, and opening the target with
    // truncation would empty the source.
    ASSERT_EQ(::link((dir / "photo.png").c_str(), (dir / "hardlink.png").c_str()), 0);
    EXPECT_TRUE(CopyFileReplacing(dir / "photo.png", dir / "photo.png"));
    EXPECT_TRUE(CopyFileReplacing(dir / "photo.png", dir / "hardlink.png"));
    EXPECT_TRUE(CopyFileReplacing(dir / "photo.png", dir.path() + "./photo.png"));
    EXPECT_EQ(ReadFile(dir / "photo.png"), "picture bytes");
}

TEST(FileCopy, FailuresAnswerFalse)
{
    TempDir dir;
    WriteFile(dir / "src", "x");
    fs::create_directory(dir / "folder");
    EXPECT_FALSE(CopyFileReplacing(dir / "missing", dir / "dst"));
    // A missing source must be noticed before the target is created.
    EXPECT_FALSE(Exists(dir / "dst"));
    EXPECT_FALSE(CopyFileReplacing(dir / "folder", dir / "dst"));
    EXPECT_FALSE(CopyFileReplacing(dir / "src", dir / "folder"));
    EXPECT_FALSE(CopyFileReplacing(dir / "src", dir / "no/such/folder/dst"));
}

TEST(FileCopy, PipesAndDevicesAreRefusedWithoutWaiting)
{
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    EXPECT_FALSE(CopyFileReplacing(dir / "pipe", dir / "dst"));
    // Endless data: a copy that read until the end would fill the disk.
    EXPECT_FALSE(CopyFileReplacing("/dev/zero", dir / "dst"));
}

TEST(FileCopy, EmptyFile)
{
    TempDir dir;
    WriteFile(dir / "src", "");
    // With no bytes to copy, the old content must still go.
    WriteFile(dir / "dst", "old");
    EXPECT_TRUE(CopyFileReplacing(dir / "src", dir / "dst"));
    EXPECT_EQ(ReadFile(dir / "dst"), "");
}

} // namespace
} // namespace kestrune::test
