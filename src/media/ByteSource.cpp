/*
 * Serves checked byte ranges from memory or from a file. Memory reads return a view of the
 * caller's bytes, which must outlive the source. File reads are answered from one cached block,
 * and a miss refills it from the requested offset and charges the budget.
 */
#include "media/ByteSource.h"

#include <algorithm>
#include <cerrno>

#include <unistd.h>

namespace kestrune::media {

MemorySource::MemorySource(Bytes data) : m_data(data)
{
    m_size = data.size();
}

bool MemorySource::Read(std::uint64_t offset, std::size_t len, Bytes& out)
{
    out = {};
    // Testing offset first keeps m_size - offset from wrapping.
    if (len > kMaxRead || offset > m_size || len > m_size - offset)
        return false;
    out = m_data.subspan(static_cast<std::size_t>(offset), len);
    return true;
}

FileSource::~FileSource() = default;

bool FileSource::Open(const std::string& path)
{
    // A pipe given by mistake can neither hang the probe nor be probed.
    m_fd = OpenRegularFileForReading(path, &m_size);
    return m_fd.IsOpen();
}

bool FileSource::Read(std::uint64_t offset, std::size_t len, Bytes& out)
{
    out = {};
    if (!m_fd.IsOpen() || len > kMaxRead || offset > m_size || len > m_size - offset)
        return false;
    // A hit costs no budget. With 16384 bytes cached from 0, 300 bytes at 16000 fit, but 400 cause
    // a refill.
    if (offset >= m_blockStart && offset - m_blockStart <= m_block.size() &&
        len <= m_block.size() - (offset - m_blockStart)) {
        out = Bytes(m_block).subspan(static_cast<std::size_t>(offset - m_blockStart), len);
        return true;
    }
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(std::max(len, kBlock), m_size - offset));
    // A refusal leaves the cached block intact, so ranges inside it can still be read.
    if (want > kBudget - m_spent) {
        m_budgetSpent = true;
        return false;
    }
    m_block.resize(want);
    std::size_t got = 0;
    while (got < want) {
        const ssize_t n = ::pread(m_fd.Get(), m_block.data() + got, want - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    m_spent += want;
    // Trimmed to the bytes really read, so later hits cannot return unfilled ones.
    m_block.resize(got);
    m_blockStart = offset;
    if (got < len)
        return false; // the file shrank or could not be read
    out = Bytes(m_block).first(len);
    return true;
}

} // namespace kestrune::media
