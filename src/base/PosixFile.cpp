/*
 * Wraps POSIX descriptors in an owner that holds -1 when it has nothing, and moves whole blocks of
 * bytes through loops that retry after EINTR. Ownership passes on through Release, so one object
 * at a time closes a descriptor. ReadAll and WriteAll take a plain number and leave closing to the
 * caller.
 */
#include "base/PosixFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kestrune {

FileDescriptor::~FileDescriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.Release();
    }
    return *this;
}

int FileDescriptor::Release()
{
    return std::exchange(m_fd, -1);
}

bool FileDescriptor::Close()
{
    // Ownership is given up before the close, so the destructor does not close the same number
    // again, even after a failed close, when it may already belong to another file.
    const int fd = Release();
    return fd < 0 || ::close(fd) == 0;
}

FileDescriptor OpenRegularFileForReading(const std::string& path, std::uint64_t* size)
{
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st
    {
    };
    // The check is made on the open descriptor, not on the path, so the file tested is the one
    // that will be read.
    if (!fd.IsOpen() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    if (size)
        *size = static_cast<std::uint64_t>(st.st_size);
    return fd;
}

bool ReadAll(int fd, std::size_t limit, std::string& bytes, bool* more)
{
    // The whole limit is allocated up front and cut to the bytes read afterwards, so limit also
    // sets the memory used.
    bytes.assign(limit, '\0');
    std::size_t got = 0;
    while (got < limit) {
        const ssize_t n = ::read(fd, bytes.data() + got, limit - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            bytes.clear();
            return false;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    if (more) {
        *more = false;
        // A full buffer does not tell whether the file ended right there, so one more byte is
        // tried. When there is one, the offset ends up one past limit.
        if (got == limit) {
            char probe;
            ssize_t n;
            do
                n = ::read(fd, &probe, 1);
            while (n < 0 && errno == EINTR);
            *more = n > 0;
        }
    }
    return true;
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // If 4 of 10 bytes were taken, the next round offers the remaining 6.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace kestrune
