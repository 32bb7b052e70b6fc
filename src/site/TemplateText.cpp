#include "site/TemplateText.h"

#include "base/PosixFile.h"
#include "res/StringTable.h"
#include "site/SiteReporter.h"

#include <cstdint>
#include <fcntl.h>

namespace kestrune {
namespace {

// Positions of the first block: begin marker at b, end marker at e. False when a
// marker is missing or the end comes first.
bool FindFirstBlock(const std::string& text, std::string_view beginMarker, std::string_view endMarker, size_t& b,
                    size_t& e)
{
    if (beginMarker.empty() || endMarker.empty())
        return false;
    b = text.find(beginMarker);
    e = text.find(endMarker);
    return b != std::string::npos && e != std::string::npos && e >= b + beginMarker.size();
}

} // namespace

int ReplaceAll(std::string& text, std::string_view placeholder, std::string_view value)
{
    if (placeholder.empty())
        return 0;
    int count = 0;
    size_t pos = text.find(placeholder);
    if (pos == std::string::npos)
        return 0;
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    while (pos != std::string::npos) {
        out.append(text, from, pos - from);
        out.append(value);
        from = pos + placeholder.size();
        ++count;
        pos = text.find(placeholder, from);
    }
    out.append(text, from, std::string::npos);
    text.swap(out);
    return count;
}

void RemoveBlockMarkers(std::string& text, std::string_view beginMarker, std::string_view endMarker)
{
    ReplaceAll(text, beginMarker, {});
    ReplaceAll(text, endMarker, {});
}

bool RemoveFirstBlock(std::string& text, std::string_view beginMarker, std::string_view endMarker)
{
    size_t b = 0;
    size_t e = 0;
    if (!FindFirstBlock(text, beginMarker, endMarker, b, e))
        return false;
    text.erase(b, e + endMarker.size() - b);
    return true;
}

bool ExpandFirstBlock(std::string& text, std::string_view beginMarker, std::string_view endMarker,
                      const std::vector<BlockItem>& items)
{
    size_t b = 0;
    size_t e = 0;
    if (!FindFirstBlock(text, beginMarker, endMarker, b, e))
        return false;
    const std::string body = text.substr(b + beginMarker.size(), e - b - beginMarker.size());
    std::string filled;
    for (const BlockItem& item : items) {
        std::string copy = body;
        for (const auto& [placeholder, value] : item)
            ReplaceAll(copy, placeholder, value);
        filled += copy;
    }
    text.replace(b, e + endMarker.size() - b, filled);
    return true;
}

bool ReadTemplateFile(const std::string& path, std::string& text, SiteReporter& reporter)
{
    text.clear();
    std::uint64_t size = 0;
    const FileDescriptor fd = OpenRegularFileForReading(path, &size);
    std::string bytes;
    // The whole file as its size said when opened; a file that shrank meanwhile is
    // as unreadable as one that cannot be opened.
    if (!fd.IsOpen() || size > SIZE_MAX || !ReadAll(fd.Get(), static_cast<size_t>(size), bytes) ||
        bytes.size() < size) {
        ShowFileError(reporter, res::IDS_FILE_READ_ERROR, path);
        return false;
    }
    // A template's text ends at its first zero byte.
    if (size_t zero = bytes.find('\0'); zero != std::string::npos)
        bytes.resize(zero);
    text.swap(bytes);
    return true;
}

bool WritePageFile(const std::string& path, std::string_view text, SiteReporter& reporter)
{
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    bool ok = fd.IsOpen() && WriteAll(fd.Get(), text);
    if (!fd.Close())
        ok = false;
    if (!ok)
        ShowFileError(reporter, res::IDS_FILE_WRITE_ERROR, path);
    return ok;
}

void ShowFileError(SiteReporter& reporter, int stringId, const std::string& path)
{
    reporter.ShowFileError(stringId, path);
}

} // namespace kestrune
