/*
 * Turns the raw text of a request into values a server can act on: a path relative to the served
 * folder, a byte range fitted to a file's size, and a Content-Type. The functions keep no state
 * between calls and report bad input through their results. A path is split at '/' before its
 * elements are unescaped, and each check then looks at the unescaped element. The name HtmlCharset
 * finds can be handed to ContentTypeFor, which uses it for HTML names only.
 */
#include "serve/RequestParsing.h"

#include "base/AsciiText.h"
#include "base/ContentTypes.h"
#include "base/WebText.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace kestrune::serve {
namespace {

// Decimal digits only; false when empty, not digits, or above 2^64 - 1.
bool ParseCount(std::string_view s, std::uint64_t& value)
{
    if (s.empty())
        return false;
    // On failure this may be left holding the digits read so far, so a caller must not use it
    // then.
    value = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, as the product would wrap. With 1844674407370955161 read, a
        // final 5 still fits (2^64 - 1), while a 6 lowers the limit to ...160 and fails.
        if (value > (UINT64_MAX - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    return true;
}

bool IsCharsetChar(char c)
{
    // The cast matters: isalnum is undefined for a negative char.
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
    // Stops at 41 characters, one past the limit, so that a longer name is dropped whole instead
    // of being cut to 40.
    while (i < tag.size() && IsCharsetChar(tag[i]) && token.size() <= 40)
        token += ToLowerAscii(tag[i++]);
    if (token.empty() || token.size() > 40)
        return {};
    return token;
}

} // namespace

RequestPath DecodeRequestPath(std::string_view raw)
{
    RequestPath result;
    if (raw.empty() || raw.front() != '/')
        return result;

    bool forbidden = false;
    std::size_t start = 1;
    // start may equal the size: a trailing '/' gives one last empty element, which is skipped.
    // "/a//b%20c/" becomes "a/b c".
    while (start <= raw.size()) {
        const std::size_t slash = std::min(raw.find('/', start), raw.size());
        const std::optional<std::string> element = PercentDecode(raw.substr(start, slash - start));
        // An escaped separator would join elements behind the ".." check's back.
        if (!element || element->find('\0') != std::string::npos || element->find('/') != std::string::npos)
            return RequestPath{};
        if (*element == "..") {
            // Only noted here, so a broken escape later in the path still makes it a BadRequest.
            forbidden = true;
        } else if (!element->empty() && *element != ".") {
            if (!result.relative.empty())
                result.relative += '/';
            result.relative += *element;
        }
        start = slash + 1;
    }
    if (forbidden) {
        result.relative.clear();
        result.verdict = RequestPath::Forbidden;
        return result;
    }
    result.verdict = RequestPath::Ok;
    result.asksForFolder = raw.back() == '/' || result.relative.empty();
    return result;
}

ByteRange ParseRangeHeader(std::string_view header, std::uint64_t size)
{
    // Its length stays 0, so the kind must be checked before the numbers are used.
    ByteRange whole;
    header = TrimSpacesAndTabs(header);
    if (!StartsWithIgnoringAsciiCase(header, "bytes="))
        return whole;
    const std::string_view rangeSet = TrimSpacesAndTabs(header.substr(6));
    if (rangeSet.find(',') != std::string_view::npos)
        return whole;
    // Splits at the first dash; in "5-9-12" the rest, "9-12", is no number and the header is
    // ignored.
    const size_t dash = rangeSet.find('-');
    if (dash == std::string_view::npos)
        return whole;
    const std::string_view firstText = TrimSpacesAndTabs(rangeSet.substr(0, dash));
    const std::string_view lastText = TrimSpacesAndTabs(rangeSet.substr(dash + 1));

    ByteRange range;
    range.kind = ByteRange::Partial;
    if (firstText.empty()) {
        // The last n bytes.
        std::uint64_t suffix = 0;
        if (!ParseCount(lastText, suffix))
            return whole;
        if (suffix == 0 || size == 0)
            return ByteRange{ByteRange::Unsatisfiable, 0, 0};
        // "-500" gives first 500 for 1000 bytes, but all of a 200-byte file.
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
    // Stands for an open end, "a-", until it is cut to the file's size below.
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
        // Comes before the size test, so a reversed range is ignored even when it starts past the
        // end.
        if (last < first)
            return whole;
    }
    // Also catches an empty file, which keeps size - 1 below from wrapping.
    if (first >= size)
        return ByteRange{ByteRange::Unsatisfiable, 0, 0};
    if (last >= size)
        last = size - 1;
    range.first = first;
    // Both ends are included: "900-" of 1000 bytes gives 999 - 900 + 1 = 100.
    range.length = last - first + 1;
    return range;
}

std::string HtmlCharset(std::string_view head)
{
    if (head.size() >= 3 && static_cast<unsigned char>(head[0]) == 0xEF &&
        static_cast<unsigned char>(head[1]) == 0xBB && static_cast<unsigned char>(head[2]) == 0xBF)
        return "utf-8";
    for (size_t tag = FindIgnoringAsciiCase(head, "<meta"); tag != std::string_view::npos;
         tag = FindIgnoringAsciiCase(head, "<meta", tag + 5)) {
        const size_t end = head.find('>', tag);
        const std::string_view inside =
            head.substr(tag, end == std::string_view::npos ? std::string_view::npos : end - tag);
        // Tries again after a "charset" without a value, as in name="charset" content="text/html;
        // charset=koi8-r".
        for (size_t pos = FindIgnoringAsciiCase(inside, "charset"); pos != std::string_view::npos;
             pos = FindIgnoringAsciiCase(inside, "charset", pos + 7)) {
            std::string token = CharsetTokenAt(inside, pos);
            if (!token.empty())
                return token;
        }
    }
    return "utf-8";
}

std::string ContentTypeFor(std::string_view fileName, std::string_view htmlCharset)
{
    // The charset goes into the header value unchanged, so it must already be a plain token.
    if (IsHtmlName(fileName))
        return "text/html; charset=" + std::string(htmlCharset);
    return std::string(ContentTypeOf(fileName));
}

} // namespace kestrune::serve
