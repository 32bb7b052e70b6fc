#include "base/FileCopy.h"

#include "base/PosixFile.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrune {
namespace {

// Large enough that the kernel copies at the disk's speed, small enough that the
// progress steps of a long copy stay frequent.
constexpr size_t kChunk = size_t{32} << 20;
// The read/write fallback's buffer: the whole of the copy's memory.
constexpr size_t kBuffer = size_t{1} << 20;

// Copies from the current offsets to the end of the source. done counts the bytes.
bool ReadWriteLoop(int in, int out, std::uint64_t& done, std::uint64_t total, const CopyObserver& observer)
{
    auto buffer = std::make_unique<char[]>(kBuffer);
    std::uint64_t sinceReport = 0;
    for (;;) {
        ssize_t n = ::read(in, buffer.get(), kBuffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!WriteAll(out, std::string_view(buffer.get(), static_cast<size_t>(n))))
            return false;
        done += static_cast<std::uint64_t>(n);
        sinceReport += static_cast<std::uint64_t>(n);
        if (observer && sinceReport >= kChunk) {
            sinceReport = 0;
            observer(done, total);
        }
    }
}

} // namespace

std::uint64_t RegularFileSize(const std::string& path)
{
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

bool CopyFileReplacing(const std::string& source, const std::string& dest, const CopyObserver& observer)
{
    // Only regular files: a pipe or a device named in a project would block the open
    // or never end.
    const FileDescriptor in = OpenRegularFileForReading(source);
    struct stat from
    {
    };
    if (!in.IsOpen() || ::fstat(in.Get(), &from) != 0)
        return false;
    const std::uint64_t total = static_cast<std::uint64_t>(from.st_size);
    if (observer)
        observer(0, total);

    // Opening the destination with O_TRUNC would empty the source too when both are
    // the same file (a picture already lying in the site folder): nothing to copy.
    struct stat to
    {
    };
    if (::stat(dest.c_str(), &to) == 0 && to.st_dev == from.st_dev && to.st_ino == from.st_ino) {
        if (observer)
            observer(total, total);
        return true;
    }

    FileDescriptor out(::open(dest.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (out.Get() < 0)
        return false;

    std::uint64_t done = 0;
    bool ok = false;
    if (::ioctl(out.Get(), FICLONE, in.Get()) == 0) {
        done = total;
        ok = true;
    } else {
        bool kernelCopy = true;
        ok = true;
        while (kernelCopy) {
            ssize_t n = ::copy_file_range(in.Get(), nullptr, out.Get(), nullptr, kChunk, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                // Not offered between these files: the plain loop carries on from
                // where the kernel stopped (the offsets moved with each step).
                if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EBADF ||
                    errno == EPERM)
                    break;
                ok = false;
                break;
            }
            if (n == 0) {
                // Some file systems answer 0 for files whose size they report
                // wrongly (procfs and friends): make sure with the plain loop.
                break;
            }
            done += static_cast<std::uint64_t>(n);
            if (observer)
                observer(done, total);
        }
        if (ok)
            ok = ReadWriteLoop(in.Get(), out.Get(), done, total, observer);
    }
    if (!out.Close())
        ok = false;
    if (ok && observer)
        observer(done, total);
    return ok;
}

} // namespace kestrune
