#pragma once
// Telling whether a file changed since it was last seen, without reading it, and where
// such knowledge is kept between runs.

#include <cstdint>
#include <optional>
#include <string>

namespace kestrune {

// What the file system says about a file's contents. Any change of content changes
// one of these: a rewrite moves the modification time, and a modification time set
// back by hand (a copy that keeps times) still moves the status change time.
struct FileIdentity
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t mtimeNs = 0;
    std::int64_t ctimeNs = 0;

    bool operator==(const FileIdentity&) const = default;
};

// The identity of a regular file (a link is followed); nothing for a missing file or
// anything else.
std::optional<FileIdentity> IdentifyFile(const std::string& path);

// The program's cache folder: $XDG_CACHE_HOME/kestrune when XDG_CACHE_HOME is an
// absolute path, else $HOME/.cache/kestrune when HOME is one; empty when neither is.
// Nothing is created.
std::string CacheFolder();

} // namespace kestrune
