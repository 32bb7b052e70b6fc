/*
 * Writes a file through a hidden sibling: CreateTemporaryBeside opens it, the caller fills it, and
 * ReplaceByRename puts it in place of the target. WriteFileReplacing runs that whole path for
 * bytes already in memory. The one shared state is an atomic counter, which gives calls from
 * different threads different names.
 */
#include "base/TemporaryFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kestrune {

std::string HiddenNameBeside(const std::string& path, std::string_view suffix)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // For "a/b.ini" the slash is at 1, so the dot goes in at 2 and gives "a/.b.ini"; a bare name
    // gets it at 0.
    std::string hidden = path;
    hidden.insert(nameStart, ".");
    hidden += suffix;
    return hidden;
}

std::string TemporaryNameBeside(const std::string& path)
{
    static std::atomic<unsigned> counter{0};
    return HiddenNameBeside(path, std::string(kTemporaryMark) + std::to_string(::getpid()) + "-" +
                                      std::to_string(counter.fetch_add(1)));
}

FileDescriptor CreateTemporaryBeside(const std::string& path, std::string& temporaryPath)
{
    // A name left by another program with the same process id gets the next number.
    for (int attempt = 0; attempt < 64; ++attempt) {
        temporaryPath = TemporaryNameBeside(path);
        FileDescriptor fd(::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        // Only a taken name is worth another number; a missing folder or a full disk would fail
        // again.
        if (fd.IsOpen() || errno != EEXIST)
            return fd;
    }
    return {};
}

bool ReplaceByRename(FileDescriptor fd, const std::string& temporaryPath, const std::string& path)
{
    // The flush comes before the rename, so that after a crash the final name does not point at
    // contents that never reached the disk.
    bool ok = fd.IsOpen() && ::fsync(fd.Get()) == 0;
    if (!fd.Close())
        ok = false;
    if (ok)
        ok = ::rename(temporaryPath.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temporaryPath.c_str());
    return ok;
}

bool WriteFileReplacing(const std::string& path, std::string_view bytes, bool keepMode)
{
    struct stat old
    {
    };
    // Asked before the rename, since afterwards path names the new file.
    const bool exists = ::stat(path.c_str(), &old) == 0;
    std::string temporaryPath;
    FileDescriptor fd = CreateTemporaryBeside(path, temporaryPath);
    if (!fd.IsOpen())
        return false;
    bool ok = WriteAll(fd.Get(), bytes);
    // Set while the file still has its temporary name; the mask drops the file type bits.
    if (ok && exists && keepMode)
        ok = ::fchmod(fd.Get(), old.st_mode & 07777) == 0;
    if (!ok) {
        fd.Close();
        ::unlink(temporaryPath.c_str());
        return false;
    }
    return ReplaceByRename(std::move(fd), temporaryPath, path);
}

} // namespace kestrune
