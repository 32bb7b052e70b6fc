#pragma once
// The record of what a publish put on the server, kept there as
// ".kestrune-publish.json": each file's size and SHA-256, by its path relative to
// the remote folder. A second, short-lived record (".kestrune-publish.pending.json")
// names the files a run is about to touch; a run that ends early leaves it behind,
// and the next run uses it to clean up and to re-send those files.
//
// Both are read from a server, so their readers take any bytes: anything that is not
// exactly the expected shape answers an empty optional, never a partial record.

#include "base/FileIdentity.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::publish {

inline constexpr char kManifestName[] = ".kestrune-publish.json";
inline constexpr char kPendingName[] = ".kestrune-publish.pending.json";
// Records larger than this are refused unread (about 300,000 files).
inline constexpr std::size_t kMaxRecordBytes = 64u << 20;

struct ManifestEntry
{
    std::uint64_t size = 0;
    std::string sha256; // 64 lower-case hex digits

    bool operator==(const ManifestEntry&) const = default;
};

using Manifest = std::map<std::string, ManifestEntry>;

std::optional<Manifest> ParseManifest(std::string_view bytes);
std::string SerializeManifest(const Manifest& manifest);

std::optional<std::vector<std::string>> ParsePending(std::string_view bytes);
std::string SerializePending(const std::vector<std::string>& paths);

// What the publisher keeps on this computer about a site's files, so that a file
// whose identity on disk (base/FileIdentity.h) has not changed is not read and hashed
// again.
struct CachedDigest
{
    FileIdentity file;
    std::string sha256;

    bool operator==(const CachedDigest&) const = default;
};
using HashCache = std::map<std::string, CachedDigest>;

std::optional<HashCache> ParseHashCache(std::string_view bytes);
std::string SerializeHashCache(const HashCache& cache);

// A path the publisher may send to a server: well-formed UTF-8, relative,
// '/'-separated, no empty, "." or ".." segment, no control character or backslash, at most 1024 bytes, and not one
// of the two record names at the top.
bool IsSafeRelativePath(std::string_view path);

} // namespace kestrune::publish
