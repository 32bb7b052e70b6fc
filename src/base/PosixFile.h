#pragma once
// The one POSIX file layer of the core: a descriptor owner, an open that takes regular
// files only and never waits, and read/write loops that go on after interruptions and
// short transfers. The project file, the site's copies and template reads and the
// media probes all read and write through it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrune {

// Owns one file descriptor and closes it when it goes.
class FileDescriptor
{
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.Release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    int Release();
    // Closes now and answers whether the close (the last chance to learn of a write
    // error) went well; true when nothing was open.
    bool Close();

private:
    int m_fd = -1;
};

// Opens path for reading when it names a regular file. The open never blocks (a named
// pipe or a device given by mistake would wait for a writer or never end), and
// anything that is not a regular file is closed again at once. size receives the
// file's size when asked for. Not open on any failure.
FileDescriptor OpenRegularFileForReading(const std::string& path, std::uint64_t* size = nullptr);

// Reads from the current offset until end of file or until limit bytes are in bytes
// (replaced). more tells whether the file went on past the limit. False on a read
// error.
bool ReadAll(int fd, std::size_t limit, std::string& bytes, bool* more = nullptr);

// Writes all of bytes, going on after short writes and interruptions. False on any
// write error and on a write that makes no progress (a full disk answers 0).
bool WriteAll(int fd, std::string_view bytes);

} // namespace kestrune
