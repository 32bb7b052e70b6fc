#pragma once
// Converted copies kept between runs, so that building a site again does not convert
// an unchanged video again. One entry is a pair of files named by its key:
// KEY.play.mp4 and KEY.poster.jpg. The key is the source's identity (base/FileIdentity.h)
// and the conversion settings: a changed or replaced file, or other settings, give
// another key. Entries are written under temporary names and
// renamed, so two programs filling the same cache never see half an entry, and never
// written again in place: a site's copy may be a hard link to its entry.

#include "base/FileIdentity.h"

#include <cstdint>
#include <set>
#include <string>

namespace kestrune {

// A file name part made of the identity and the settings tag.
std::string CacheKey(const FileIdentity& source, const std::string& settingsTag);

class ConversionCache
{
public:
    // The default size limit: room for a few hours of converted video.
    static constexpr std::uint64_t kDefaultLimit = std::uint64_t{2} << 30;

    ConversionCache(std::string folder, std::uint64_t limitBytes);

    // Makes the folder (and its parents) when missing. False when there is no folder
    // or it cannot be made or written: the caller converts without a cache.
    bool Prepare();

    const std::string& Folder() const { return m_folder; }
    std::string VideoPath(const std::string& key) const;
    std::string PosterPath(const std::string& key) const;

    // Both files of the entry are there. A hit marks the entry as just used (in its
    // files' access time; their modification time stays), so that eviction takes
    // entries that were not used for the longest time.
    bool Lookup(const std::string& key) const;

    // Removes the entries used longest ago until the cache holds at most the limit,
    // never one whose key is in keep (the entries of the run in progress). Temporary
    // files left by a program that was killed are removed once they are a day old.
    void Evict(const std::set<std::string>& keep) const;

    // Bytes held by complete entries.
    std::uint64_t Size() const;

private:
    std::string m_folder;
    std::uint64_t m_limit;
};

} // namespace kestrune
