#pragma once
// Streams one file into another: a reflink where the file system offers one, else
// copy_file_range, else a read/write loop with a fixed buffer. Memory does not grow
// with the file size.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kestrune {

// Called with the bytes of this file copied so far (and once at the start with 0).
using CopyObserver = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Copies source to dest, replacing an existing dest. When both name the same file
// nothing is written and the answer is true, so a file never truncates itself. False
// when source is not a regular file or cannot be read, or dest cannot be created or
// written whole.
bool CopyFileReplacing(const std::string& source, const std::string& dest, const CopyObserver& observer = {});

// Size of a regular file, 0 for anything else.
std::uint64_t RegularFileSize(const std::string& path);

} // namespace kestrune
