/*
 * Gives tests a scratch folder and the file operations to fill, inspect and write-protect it.
 * Protection has two layers: permission bits for ordinary users and, as root, the immutable
 * attribute, because root is not bound by the bits. TempDir's destructor has to undo both across
 * the whole tree before it can delete anything.
 */
#include "support/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrune::test {
namespace {

// Returns true without a second ioctl when the flag already has the wanted state, so clearing it
// on an unmarked file needs no support for setting it. O_NONBLOCK keeps the open from hanging on a
// FIFO.
bool SetImmutable(const std::string& path, bool on)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok && ((flags & FS_IMMUTABLE_FL) != 0) != on) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// Goes from the top down: the iterator yields a folder before it descends, so MakeWritable has
// opened that folder by the time its entries are read. Errors end the walk quietly, as this runs
// from a destructor.
void LiftReadOnlyMarks(const std::string& root)
{
    if (::geteuid() == 0)
        SetImmutable(root, false);
    std::error_code ec;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file(ec) || it->is_directory(ec))
            MakeWritable(it->path().string());
    }
}

} // namespace

TempDir::TempDir()
{
    // mkdtemp replaces the X characters in place, so pattern holds the real name afterwards. It
    // makes the folder with mode 0700, which is what AllowOthersThrough later widens.
    std::string pattern = (fs::temp_directory_path() / "kestrune-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        ADD_FAILURE() << "no temporary folder could be made under " << fs::temp_directory_path();
    m_path = pattern + "/";
}

void TempDir::AllowOthersThrough() const
{
    ::chmod(m_path.c_str(), 0755);
}

TempDir::~TempDir()
{
    LiftReadOnlyMarks(m_path);
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

std::string TempDir::Write(const std::string& name, const Blob& bytes) const
{
    const std::string file = m_path + name;
    fs::create_directories(fs::path(file).parent_path());
    WriteFile(file, bytes);
    return file;
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const
{
    const std::string file = m_path + name;
    fs::create_directories(fs::path(file).parent_path());
    WriteFile(file, bytes);
    return file;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::error_code ec;
    // A bare file name has an empty parent path, for which there is no folder to make. An error
    // here is left to the stream, which then fails to open.
    if (const fs::path folder = fs::path(path).parent_path(); !folder.empty())
        fs::create_directories(folder, ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the check matters: buffered bytes may reach the disk only now, and a full
    // disk would otherwise go unnoticed.
    out.close();
    if (!out.good())
        ADD_FAILURE() << "could not write " << path;
}

void WriteFile(const std::string& path, const Blob& bytes)
{
    WriteFile(path, std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// A file that cannot be opened gives an empty string, just as an empty file does; use Exists to
// tell them apart.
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

std::vector<std::string> ListFolder(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool MakeReadOnly(const std::string& path)
{
    std::error_code ec;
    const bool folder = fs::is_directory(path, ec);
    ::chmod(path.c_str(), folder ? 0555 : 0444);
    if (::geteuid() != 0)
        return true;
    // Comes after the chmod, since an immutable file refuses a change of mode; MakeWritable goes
    // the opposite way for the same reason.
    return SetImmutable(path, true);
}

void MakeWritable(const std::string& path)
{
    if (::geteuid() == 0)
        SetImmutable(path, false);
    std::error_code ec;
    ::chmod(path.c_str(), fs::is_directory(path, ec) ? 0755 : 0644);
}

} // namespace kestrune::test
