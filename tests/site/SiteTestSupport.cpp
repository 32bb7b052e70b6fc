/*
 * Implements helpers for the site tests: a temporary folder that deletes itself, reading and
 * writing whole files, a read-only switch that also holds for root, and a small GIF writer. Root
 * ignores permission bits, so the switch sets the immutable attribute of the file system too, and
 * that attribute has to be lifted before a file can be deleted. The destructor of TempDir does
 * this for the files under it before it removes the folder.
 */
#include "SiteTestSupport.h"

#include <gif_lib.h>

#include <cstdlib>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrune::test {
namespace {

// Reads the flags first and changes one bit, so the file's other attributes stay. Answers false
// when the file cannot be opened or the file system refuses the flag.
bool SetImmutable(const std::string& path, bool on)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

void LiftReadOnlyMarks(const std::string& root)
{
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file(ec))
            MakeWritable(it->path().string());
    }
}

} // namespace

TempDir::TempDir()
{
    std::string pattern = (fs::temp_directory_path() / "kestrune-site-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    // mkdtemp replaces the X characters in pattern itself, so pattern now holds the real name.
    m_path = pattern + "/";
}

TempDir::~TempDir()
{
    LiftReadOnlyMarks(m_path);
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Exists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

// False means that root could not set the attribute. Callers then skip their test, since a write
// would succeed.
bool MakeReadOnly(const std::string& path)
{
    ::chmod(path.c_str(), 0444);
    if (::geteuid() != 0)
        return true;
    return SetImmutable(path, true);
}

// The attribute goes first, because chmod fails on a file that is still immutable.
void MakeWritable(const std::string& path)
{
    if (::geteuid() == 0)
        SetImmutable(path, false);
    ::chmod(path.c_str(), 0644);
}

void WriteGif(const std::string& path, int width, int height)
{
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    ASSERT_NE(gif, nullptr);
    GifColorType colours[2] = {{0, 0, 0}, {255, 255, 255}};
    ColorMapObject* map = GifMakeMapObject(2, colours);
    EGifSetGifVersion(gif, true);
    ASSERT_EQ(EGifPutScreenDesc(gif, width, height, 1, 0, map), GIF_OK);
    ASSERT_EQ(EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr), GIF_OK);
    std::vector<GifPixelType> line(static_cast<size_t>(width), 0);
    for (int y = 0; y < height; ++y)
        ASSERT_EQ(EGifPutLine(gif, line.data(), width), GIF_OK);
    GifFreeMapObject(map);
    ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
}

} // namespace kestrune::test
