#include "serve/RequestParsing.h"

#include <array>
#include <cctype>
#include <utility>

namespace kestrune::serve {
namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (LowerAscii(text[i]) != LowerAscii(prefix[i]))
            return false;
    return true;
}

size_t FindNoCase(std::string_view text, std::string_view needle, size_t from = 0)
{
    for (size_t i = from; i + needle.size() <= text.size(); ++i)
        if (StartsWithNoCase(text.substr(i), needle))
            return i;
    return std::string_view::npos;
}

std::string_view TrimSpaces(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Decimal digits only; false when empty, not digits, or above 2^64 - 1.
bool ParseCount(std::string_view s, std::uint64_t& value)
{
    if (s.empty())
        return false;
    value = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    return true;
}

bool IsCharsetChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == '.' || c == ':';
}

// The token after "charset" at pos inside one tag: optional spaces, '=', optional
// spaces and a quote, then the name.
std::string CharsetTokenAt(std::string_view tag, size_t pos)
{
    size_t i = pos + 7; // "charset"
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\n' || tag[i] == '\r'))
        ++i;
    if (i >= tag.size() || tag[i] != '=')
        return {};
    ++i;
    while (i < tag.size() &&
           (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\n' || tag[i] == '\r' || tag[i] == '"' || tag[i] == '\''))
        ++i;
    std::string token;
    while (i < tag.size() && IsCharsetChar(tag[i]) && token.size() <= 40)
        token += LowerAscii(tag[i++]);
    if (token.empty() || token.size() > 40)
        return {};
    return token;
}

std::string_view Extension(std::string_view fileName)
{
    const size_t slash = fileName.rfind('/');
    const std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const size_t dot = base.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : base.substr(dot + 1);
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

} // namespace

RequestPath DecodeRequestPath(std::string_view raw)
{
    RequestPath result;
    if (raw.empty() || raw.front() != '/')
        return result;

    std::string element;
    bool forbidden = false;
    auto finishElement = [&] {
        if (element == "..")
            forbidden = true;
        else if (!element.empty() && element != ".") {
            if (!result.relative.empty())
                result.relative += '/';
            result.relative += element;
        }
        element.clear();
    };
    for (size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '/') {
            finishElement();
            continue;
        }
        if (c == '%') {
            if (i + 2 >= raw.size())
                return RequestPath{};
            const int hi = HexValue(raw[i + 1]);
            const int lo = HexValue(raw[i + 2]);
            if (hi < 0 || lo < 0)
                return RequestPath{};
            c = static_cast<char>(hi * 16 + lo);
            i += 2;
        }
        // An escaped separator would join elements behind the ".." check's back.
        if (c == '\0' || c == '/')
            return RequestPath{};
        element += c;
    }
    const bool trailingSlash = raw.back() == '/';
    finishElement();
    if (forbidden) {
        result.relative.clear();
        result.verdict = RequestPath::Forbidden;
        return result;
    }
    result.verdict = RequestPath::Ok;
    result.asksForFolder = trailingSlash || result.relative.empty();
    return result;
}

ByteRange ParseRangeHeader(std::string_view header, std::uint64_t size)
{
    ByteRange whole;
    header = TrimSpaces(header);
    if (!StartsWithNoCase(header, "bytes="))
        return whole;
    const std::string_view rangeSet = TrimSpaces(header.substr(6));
    if (rangeSet.find(',') != std::string_view::npos)
        return whole;
    const size_t dash = rangeSet.find('-');
    if (dash == std::string_view::npos)
        return whole;
    const std::string_view firstText = TrimSpaces(rangeSet.substr(0, dash));
    const std::string_view lastText = TrimSpaces(rangeSet.substr(dash + 1));

    ByteRange range;
    range.kind = ByteRange::Partial;
    if (firstText.empty()) {
        // The last n bytes.
        std::uint64_t suffix = 0;
        if (!ParseCount(lastText, suffix))
            return whole;
        if (suffix == 0 || size == 0)
            return ByteRange{ByteRange::Unsatisfiable, 0, 0};
        range.length = suffix < size ? suffix : size;
        range.first = size - range.length;
        return range;
    }
    std::uint64_t first = 0;
    if (!ParseCount(firstText, first)) {
        // All digits but too large still names a byte past any file.
        bool digits = !firstText.empty();
        for (char c : firstText)
            digits = digits && c >= '0' && c <= '9';
        return digits ? ByteRange{ByteRange::Unsatisfiable, 0, 0} : whole;
    }
    std::uint64_t last = UINT64_MAX;
    if (!lastText.empty()) {
        if (!ParseCount(lastText, last)) {
            bool digits = true;
            for (char c : lastText)
                digits = digits && c >= '0' && c <= '9';
            if (!digits)
                return whole;
            last = UINT64_MAX; // beyond the end: up to the end
        }
        if (last < first)
            return whole;
    }
    if (first >= size)
        return ByteRange{ByteRange::Unsatisfiable, 0, 0};
    if (last >= size)
        last = size - 1;
    range.first = first;
    range.length = last - first + 1;
    return range;
}

std::string HtmlCharset(std::string_view head)
{
    if (head.size() >= 3 && static_cast<unsigned char>(head[0]) == 0xEF &&
        static_cast<unsigned char>(head[1]) == 0xBB && static_cast<unsigned char>(head[2]) == 0xBF)
        return "utf-8";
    for (size_t tag = FindNoCase(head, "<meta"); tag != std::string_view::npos;
         tag = FindNoCase(head, "<meta", tag + 5)) {
        const size_t end = head.find('>', tag);
        const std::string_view inside =
            head.substr(tag, end == std::string_view::npos ? std::string_view::npos : end - tag);
        for (size_t pos = FindNoCase(inside, "charset"); pos != std::string_view::npos;
             pos = FindNoCase(inside, "charset", pos + 7)) {
            std::string token = CharsetTokenAt(inside, pos);
            if (!token.empty())
                return token;
        }
    }
    return "utf-8";
}

bool IsHtmlName(std::string_view fileName)
{
    const std::string_view ext = Extension(fileName);
    return EqualsNoCase(ext, "htm") || EqualsNoCase(ext, "html");
}

std::string ContentTypeFor(std::string_view fileName, std::string_view htmlCharset)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 30> kTypes{{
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
    const std::string_view ext = Extension(fileName);
    if (IsHtmlName(fileName))
        return "text/html; charset=" + std::string(htmlCharset);
    for (const auto& [known, type] : kTypes)
        if (EqualsNoCase(ext, known))
            return std::string(type);
    return "application/octet-stream";
}

} // namespace kestrune::serve
