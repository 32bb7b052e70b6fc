/*
 * Names converted copies after their source and settings, finds them again in one folder, and
 * deletes those unused longest when the folder outgrows its limit. CacheKey makes the name that
 * the other methods take as key. No index is kept: Evict and Size scan the folder afresh through
 * ListEntries, and the files' own times record use. Lookup therefore changes what a later Evict
 * removes, even in another process.
 */
#include "convert/ConversionCache.h"

#include "base/HexText.h"
#include "base/TemporaryFile.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kestrune {
namespace {

namespace fs = std::filesystem;

// ListEntries knows an entry by these endings alone, so after a change here, files under the old
// endings are neither counted nor evicted.
constexpr const char* kVideoSuffix = ".play.mp4";
constexpr const char* kPosterSuffix = ".poster.jpg";
constexpr auto kStaleTemporaryAge = std::chrono::hours(24);

// FNV-1a: a short, stable name for the settings text (not a security measure: the
// text itself is ours).
std::uint64_t Fnv1a(const std::string& text)
{
    // The product wraps modulo 2^64, as the hash intends. Another start value or multiplier would
    // rename every key and miss all existing entries.
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

bool EndsWith(const std::string& text, const std::string& suffix)
{
    // The length test comes first because the subtraction is unsigned and would wrap for a text
    // shorter than the suffix.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

struct Entry
{
    std::uint64_t bytes = 0;
    std::int64_t lastUseNs = 0; // the later of its files' access and modification times
    std::vector<fs::path> files;
};

std::int64_t Nanoseconds(const struct timespec& t)
{
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

std::map<std::string, Entry> ListEntries(const std::string& folder, bool removeStaleTemporaries)
{
    std::map<std::string, Entry> entries;
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    // The error_code forms do not throw: a folder that cannot be opened gives an empty map, and an
    // error midway ends the scan with what was found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileError;
        if (!it->is_regular_file(fileError))
            continue;
        const std::string name = it->path().filename().string();
        const auto modified = it->last_write_time(fileError);
        if (fileError)
            continue;
        // Tested before the suffixes, so a half-written file is not counted as an entry even if
        // its name ends like one.
        if (name.find(kTemporaryMark) != std::string::npos) {
            if (removeStaleTemporaries && now - modified > kStaleTemporaryAge)
                fs::remove(it->path(), fileError);
            continue;
        }
        std::string key;
        if (EndsWith(name, kVideoSuffix))
            key = name.substr(0, name.size() - std::string(kVideoSuffix).size());
        else if (EndsWith(name, kPosterSuffix))
            key = name.substr(0, name.size() - std::string(kPosterSuffix).size());
        else
            continue; // not ours: never touched
        struct stat st
        {
        };
        if (::stat(it->path().c_str(), &st) != 0)
            continue;
        // The first file of a key creates the entry and the second adds to it. A video or poster
        // left alone still forms an entry, so it can be evicted too.
        Entry& entry = entries[key];
        entry.bytes += static_cast<std::uint64_t>(st.st_size);
        entry.lastUseNs = std::max({entry.lastUseNs, Nanoseconds(st.st_atim), Nanoseconds(st.st_mtim)});
        entry.files.push_back(it->path());
    }
    return entries;
}

} // namespace

std::string CacheKey(const FileIdentity& source, const std::string& settingsTag)
{
    // The letters keep neighbouring numbers apart: device 1 with inode 23 gives d1-i23, device 12
    // with inode 3 gives d12-i3.
    return "d" + std::to_string(source.device) + "-i" + std::to_string(source.inode) + "-s" +
           std::to_string(source.size) + "-m" + std::to_string(source.mtimeNs) + "-c" + std::to_string(source.ctimeNs) +
           "-" + HexOf(Fnv1a(settingsTag));
}

ConversionCache::ConversionCache(std::string folder, std::uint64_t limitBytes)
    : m_folder(std::move(folder)), m_limit(limitBytes)
{
}

bool ConversionCache::Prepare()
{
    if (m_folder.empty())
        return false;
    std::error_code ec;
    fs::create_directories(m_folder, ec);
    // This check decides, not the result of creating the folder. Adding or renaming files in a
    // folder takes both write and search permission.
    return fs::is_directory(m_folder, ec) && ::access(m_folder.c_str(), W_OK | X_OK) == 0;
}

std::string ConversionCache::VideoPath(const std::string& key) const
{
    return (fs::path(m_folder) / (key + kVideoSuffix)).string();
}

std::string ConversionCache::PosterPath(const std::string& key) const
{
    return (fs::path(m_folder) / (key + kPosterSuffix)).string();
}

bool ConversionCache::Lookup(const std::string& key) const
{
    std::error_code ec;
    const std::string video = VideoPath(key);
    const std::string poster = PosterPath(key);
    if (!fs::is_regular_file(video, ec) || !fs::is_regular_file(poster, ec) || fs::file_size(video, ec) == 0 ||
        fs::file_size(poster, ec) == 0)
        return false;
    // The use is marked in the access time: an entry's files may be linked into sites,
    // whose copies keep the modification time they were made with (a publisher or a
    // mirror that goes by it sends nothing again).
    static const struct timespec kUsedNow[2] = {{0, UTIME_NOW}, {0, UTIME_OMIT}};
    ::utimensat(AT_FDCWD, video.c_str(), kUsedNow, 0);
    ::utimensat(AT_FDCWD, poster.c_str(), kUsedNow, 0);
    return true;
}

void ConversionCache::Evict(const std::set<std::string>& keep) const
{
    std::map<std::string, Entry> entries = ListEntries(m_folder, true);
    std::uint64_t total = 0;
    std::vector<std::pair<std::int64_t, std::string>> byAge;
    for (const auto& [key, entry] : entries) {
        // Kept entries count towards the total but are not candidates, so the cache can stay above
        // its limit when they alone exceed it.
        total += entry.bytes;
        if (!keep.count(key))
            byAge.emplace_back(entry.lastUseNs, key);
    }
    // Oldest first; equal times fall back to key order.
    std::sort(byAge.begin(), byAge.end());
    for (const auto& [lastUse, key] : byAge) {
        // With a limit of 100 and entries of 60, 50 and 30, oldest first, the total of 140 drops
        // to 80 after one removal and the loop stops.
        if (total <= m_limit)
            break;
        const Entry& entry = entries[key];
        std::error_code ec;
        for (const fs::path& file : entry.files)
            fs::remove(file, ec);
        total -= entry.bytes;
    }
}

std::uint64_t ConversionCache::Size() const
{
    std::uint64_t total = 0;
    // Passing false keeps measuring free of deletions; stale temporaries go only in Evict.
    for (const auto& [key, entry] : ListEntries(m_folder, false))
        total += entry.bytes;
    return total;
}

} // namespace kestrune
