#pragma once
// Where a reader takes its bytes from: a file on disk or a memory buffer (tests and
// fuzzing). A file source reads in blocks through one small cache and stops at a fixed
// budget of bytes, so no reader can pull in more than a bounded window of a video,
// whatever its headers declare.

#include "base/PosixFile.h"
#include "media/ByteReader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrune::media {

class ByteSource
{
public:
    virtual ~ByteSource() = default;

    std::uint64_t Size() const { return m_size; }

    // The len bytes at offset, valid until the next call. False (and an empty span) when
    // they lie past the end, the read fails or the budget is spent; len is capped by
    // kMaxRead so that no caller can make a large buffer from a size field.
    virtual bool Read(std::uint64_t offset, std::size_t len, Bytes& out) = 0;

    // True once a read was refused because the budget was spent (not because the data
    // ended): the answer then depends on the window, not on the file being damaged.
    bool BudgetSpent() const { return m_budgetSpent; }

    static constexpr std::size_t kMaxRead = 256 * 1024;

protected:
    std::uint64_t m_size = 0;
    bool m_budgetSpent = false;
};

class MemorySource final : public ByteSource
{
public:
    explicit MemorySource(Bytes data);
    bool Read(std::uint64_t offset, std::size_t len, Bytes& out) override;

private:
    Bytes m_data;
};

class FileSource final : public ByteSource
{
public:
    // Total bytes a probe may read from one file.
    static constexpr std::size_t kBudget = 512 * 1024;
    static constexpr std::size_t kBlock = 16 * 1024;

    FileSource() = default;
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    // Opens a regular file for reading; false for anything else (missing, a folder, a
    // device or pipe that could block or never end).
    bool Open(const std::string& path);
    bool Read(std::uint64_t offset, std::size_t len, Bytes& out) override;

private:
    FileDescriptor m_fd;
    std::vector<std::byte> m_block;
    std::uint64_t m_blockStart = 0;
    std::size_t m_spent = 0;
};

} // namespace kestrune::media
