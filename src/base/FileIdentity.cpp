/*
 * Reads a file's identity from a single stat call, so that its fields describe one moment, and
 * derives the cache folder from the environment. Neither function keeps state or writes to the
 * disk.
 */
#include "base/FileIdentity.h"

#include <cstdlib>
#include <sys/stat.h>

namespace kestrune {

std::optional<FileIdentity> IdentifyFile(const std::string& path)
{
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    FileIdentity id;
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.inode = static_cast<std::uint64_t>(st.st_ino);
    id.size = static_cast<std::uint64_t>(st.st_size);
    // Seconds and nanoseconds become one signed count, so 2 s and 5 ns give 2000000005 and two
    // changes within one second can still differ.
    id.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.ctimeNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return id;
}

std::string CacheFolder()
{
    // A relative value would put the cache wherever the program happens to be started.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/')
        return std::string(xdg) + (std::string_view(xdg).ends_with('/') ? "" : "/") + "kestrune";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::string(home) + (std::string_view(home).ends_with('/') ? "" : "/") + ".cache/kestrune";
    return {};
}

} // namespace kestrune
