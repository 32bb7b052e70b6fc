/*
 * Turns a file name into a MIME type by cutting out the extension of its last path element and
 * looking that up in a fixed table. Both public functions get the extension from the same helper,
 * so they read a name alike. IsHtmlName tests its own two extensions instead of the table, so a
 * further HTML extension has to be added in both places.
 */
#include "base/ContentTypes.h"

#include "base/AsciiText.h"

#include <array>
#include <utility>

namespace kestrune {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 32> kTypes{{
    {"htm", "text/html; charset=utf-8"},
    {"html", "text/html; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"js", "text/javascript; charset=utf-8"},
    {"mjs", "text/javascript; charset=utf-8"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"wasm", "application/wasm"},
    {"txt", "text/plain; charset=utf-8"},
    {"md", "text/plain; charset=utf-8"},
    {"xml", "application/xml"},
    {"svg", "image/svg+xml"},
    {"gif", "image/gif"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"png", "image/png"},
    {"bmp", "image/bmp"},
    {"ico", "image/vnd.microsoft.icon"},
    {"webp", "image/webp"},
    {"swf", "application/x-shockwave-flash"},
    {"mp4", "video/mp4"},
    {"m4v", "video/mp4"},
    {"webm", "video/webm"},
    {"mkv", "video/x-matroska"},
    {"mov", "video/quicktime"},
    {"avi", "video/x-msvideo"},
    {"wmv", "video/x-ms-wmv"},
    {"asf", "video/x-ms-asf"},
    {"mp3", "audio/mpeg"},
    {"wav", "audio/wav"},
    {"vtt", "text/vtt; charset=utf-8"},
    {"woff2", "font/woff2"},
}};

// Folders are cut off first so that a dot in one of them is not taken for the extension:
// "v1.2/readme" gives an empty text, "v1.2/a.tar.gz" gives "gz".
std::string_view LastExtension(std::string_view name)
{
    const std::size_t slash = name.rfind('/');
    if (slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

} // namespace

std::string_view ContentTypeOf(std::string_view name)
{
    const std::string_view ext = LastExtension(name);
    // An empty extension differs in length from every key, so a name without a dot falls through
    // to the general binary type.
    for (const auto& [known, type] : kTypes)
        if (EqualsIgnoringAsciiCase(ext, known))
            return type;
    return "application/octet-stream";
}

bool IsHtmlName(std::string_view name)
{
    const std::string_view ext = LastExtension(name);
    return EqualsIgnoringAsciiCase(ext, "htm") || EqualsIgnoringAsciiCase(ext, "html");
}

} // namespace kestrune
