/*
 * Reads and writes three kinds of JSON record: a manifest of files with size and SHA-256, a list
 * of pending paths, and a cache of digests tied to file identities. Bytes to be parsed first pass
 * a common check of length, syntax, format name and version, then the checks of their own kind.
 * Parsing is all or nothing: one bad entry refuses the record with nullopt, so callers never get a
 * partial result. The serializers don't check paths themselves, so a path the parsers would refuse
 * makes the written record unreadable as a whole.
 */
#include "publish/Manifest.h"

#include "base/Utf8Text.h"

#include "publish/Digest.h"

#include <nlohmann/json.hpp>

namespace kestrune::publish {
namespace {

constexpr char kManifestFormat[] = "kestrune-publish";
constexpr char kPendingFormat[] = "kestrune-publish-pending";
constexpr char kHashCacheFormat[] = "kestrune-publish-hashes";
// Shared by all three formats and compared for equality, so raising it makes every record already
// written unreadable.
constexpr int kVersion = 1;

// The common envelope: {"format": F, "version": 1, ...}. Parsing never throws.
std::optional<nlohmann::json> ParseEnvelope(std::string_view bytes, const char* format)
{
    // Checked before parsing, so an oversized input costs no parsing time or memory.
    if (bytes.size() > kMaxRecordBytes)
        return std::nullopt;
    // The final false turns exceptions off; a syntax error then yields a discarded value, tested
    // next.
    nlohmann::json document = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return std::nullopt;
    const auto f = document.find("format");
    const auto v = document.find("version");
    if (f == document.end() || !f->is_string() || f->get_ref<const std::string&>() != format)
        return std::nullopt;
    if (v == document.end() || !v->is_number_integer() || v->get<std::int64_t>() != kVersion)
        return std::nullopt;
    return document;
}

// The "files" object of a record, when every name in it is a safe relative path and
// every entry an object; null otherwise, and the whole record is refused.
const nlohmann::json* FileEntries(const nlohmann::json& document)
{
    const auto files = document.find("files");
    if (files == document.end() || !files->is_object())
        return nullptr;
    for (const auto& [path, entry] : files->items())
        if (!IsSafeRelativePath(path) || !entry.is_object())
            return nullptr;
    // Points into the caller's document, which must outlive every use of the result.
    return &*files;
}

} // namespace

// Walks the path segment by segment. "/a", "a//b" and "a/" all fail through an empty segment,
// which also rules out absolute paths. The two record names are refused only as the whole path, so
// the same name inside a folder passes. The limit of 1024 counts bytes, not characters.
bool IsSafeRelativePath(std::string_view path)
{
    if (!IsValidUtf8(path))
        return false;
    if (path.empty() || path.size() > 1024 || path == kManifestName || path == kPendingName)
        return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        // For "css/a.css" the first round finds the slash at 3 and takes "css"; the second starts
        // at 4, finds none and takes "a.css".
        const std::string_view segment =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (segment.empty() || segment == "." || segment == "..")
            return false;
        for (const char c : segment) {
            // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and count as a
            // control character without this cast.
            const auto b = static_cast<unsigned char>(c);
            if (b < 0x20 || b == 0x7F || c == '\\')
                return false;
        }
        if (slash == std::string_view::npos)
            return true;
        // After a trailing slash this equals the path's length; substr then gives an empty
        // segment, which is refused.
        start = slash + 1;
    }
}

std::optional<Manifest> ParseManifest(std::string_view bytes)
{
    const std::optional<nlohmann::json> document = ParseEnvelope(bytes, kManifestFormat);
    if (!document)
        return std::nullopt;
    const nlohmann::json* files = FileEntries(*document);
    if (!files)
        return std::nullopt;
    Manifest manifest;
    for (const auto& [path, entry] : files->items()) {
        const auto size = entry.find("size");
        const auto sha = entry.find("sha256");
        // The parser stores non-negative integers as unsigned, so -1 and 5.0 are refused here
        // instead of being converted.
        if (size == entry.end() || !size->is_number_unsigned())
            return std::nullopt;
        if (sha == entry.end() || !sha->is_string() || !IsSha256Hex(sha->get_ref<const std::string&>()))
            return std::nullopt;
        manifest[path] = ManifestEntry{size->get<std::uint64_t>(), sha->get<std::string>()};
    }
    return manifest;
}

std::string SerializeManifest(const Manifest& manifest)
{
    // Starts as an object so that an empty manifest is written as {}; a default null would be
    // refused by FileEntries.
    nlohmann::json files = nlohmann::json::object();
    for (const auto& [path, entry] : manifest)
        files[path] = {{"size", entry.size}, {"sha256", entry.sha256}};
    const nlohmann::json document = {{"format", kManifestFormat}, {"version", kVersion}, {"files", files}};
    // Paths are checked UTF-8 before they get here; replace rather than throw anyway.
    return document.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// Keeps order and duplicates. An empty list is a valid result, distinct from nullopt.
std::optional<std::vector<std::string>> ParsePending(std::string_view bytes)
{
    const std::optional<nlohmann::json> document = ParseEnvelope(bytes, kPendingFormat);
    if (!document)
        return std::nullopt;
    const auto paths = document->find("paths");
    if (paths == document->end() || !paths->is_array())
        return std::nullopt;
    std::vector<std::string> result;
    for (const auto& path : *paths) {
        if (!path.is_string() || !IsSafeRelativePath(path.get_ref<const std::string&>()))
            return std::nullopt;
        result.push_back(path.get<std::string>());
    }
    return result;
}

std::string SerializePending(const std::vector<std::string>& paths)
{
    const nlohmann::json document = {{"format", kPendingFormat}, {"version", kVersion}, {"paths", paths}};
    return document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::optional<HashCache> ParseHashCache(std::string_view bytes)
{
    const std::optional<nlohmann::json> document = ParseEnvelope(bytes, kHashCacheFormat);
    if (!document)
        return std::nullopt;
    const nlohmann::json* files = FileEntries(*document);
    if (!files)
        return std::nullopt;
    HashCache cache;
    for (const auto& [path, entry] : files->items()) {
        const auto device = entry.find("device");
        const auto size = entry.find("size");
        const auto inode = entry.find("inode");
        const auto mtime = entry.find("mtime");
        const auto ctime = entry.find("ctime");
        const auto sha = entry.find("sha256");
        // The times may be negative, before the epoch, so they need only be integers; device, size
        // and inode must be unsigned.
        if (device == entry.end() || !device->is_number_unsigned() || size == entry.end() ||
            !size->is_number_unsigned() || inode == entry.end() || !inode->is_number_unsigned() ||
            mtime == entry.end() || !mtime->is_number_integer() || ctime == entry.end() ||
            !ctime->is_number_integer() || sha == entry.end() || !sha->is_string() ||
            !IsSha256Hex(sha->get_ref<const std::string&>()))
            return std::nullopt;
        // Filled by position: device, inode, size. The checks above use another order, and
        // swapping two values of the same type would still compile.
        const FileIdentity file{device->get<std::uint64_t>(), inode->get<std::uint64_t>(), size->get<std::uint64_t>(),
                                mtime->get<std::int64_t>(), ctime->get<std::int64_t>()};
        cache[path] = CachedDigest{file, sha->get<std::string>()};
    }
    return cache;
}

std::string SerializeHashCache(const HashCache& cache)
{
    nlohmann::json files = nlohmann::json::object();
    // These keys must match those ParseHashCache looks up; the times are stored as whole
    // nanoseconds, though the keys don't say so.
    for (const auto& [path, entry] : cache)
        files[path] = {{"device", entry.file.device}, {"size", entry.file.size},     {"inode", entry.file.inode},
                       {"mtime", entry.file.mtimeNs}, {"ctime", entry.file.ctimeNs}, {"sha256", entry.sha256}};
    const nlohmann::json document = {{"format", kHashCacheFormat}, {"version", kVersion}, {"files", files}};
    return document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace kestrune::publish
