#pragma once
// The parts of a request the preview server reads itself: the path (percent escapes,
// ".." and the like), the Range header, and the character set an HTML file declares.
// Everything else of HTTP is the library's. Pure functions over bytes from outside,
// so they are fuzzed on their own.

#include "base/ContentTypes.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrune::serve {

struct RequestPath
{
    enum Verdict
    {
        Ok,
        BadRequest, // not a path, a broken escape, a NUL byte
        Forbidden,  // a ".." element
    };
    Verdict verdict = BadRequest;
    // Relative to the served folder, elements joined by '/', no "." or empty elements;
    // empty for the folder itself.
    std::string relative;
    // The path ended in '/' (or named the folder itself): it asks for a folder's page.
    bool asksForFolder = false;
};

// The request target's path as sent (before the query, still escaped). "%2e%2e" is a
// ".." like any other; an escaped "/" or NUL is a bad request.
RequestPath DecodeRequestPath(std::string_view raw);

struct ByteRange
{
    enum Kind
    {
        Whole,         // no usable Range header: the whole file, 200
        Partial,       // first..first+length-1, 206
        Unsatisfiable, // 416
    };
    Kind kind = Whole;
    std::uint64_t first = 0;
    std::uint64_t length = 0;
};

// One "bytes=" range of a file of size bytes: "a-b", "a-", "-n". A header that is not
// understood, or asks for several ranges, is ignored (the whole file), as HTTP allows.
ByteRange ParseRangeHeader(std::string_view header, std::uint64_t size);

// The character set the start of an HTML file declares (a UTF-8 byte order mark, or
// <meta charset=...> / <meta http-equiv="Content-Type" content="...; charset=...">),
// as a plain token; "utf-8" when it declares none or something that is not a token.
std::string HtmlCharset(std::string_view head);

// The Content-Type of a file (base/ContentTypes.h), HTML with the charset given.
std::string ContentTypeFor(std::string_view fileName, std::string_view htmlCharset = "utf-8");

} // namespace kestrune::serve
