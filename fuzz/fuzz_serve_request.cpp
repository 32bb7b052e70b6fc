// The preview server's own readers of request bytes: the path, the Range header and
// the charset a page declares. Besides crashes, each answer is checked against what
// the server relies on, so a path that could leave the folder is a finding too.

#include "serve/RequestParsing.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

using namespace kestrune::serve;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const RequestPath path = DecodeRequestPath(text);
    if (path.verdict == RequestPath::Ok) {
        const std::string& r = path.relative;
        if (!r.empty() && (r.front() == '/' || r.back() == '/'))
            std::abort();
        if (r.find('\0') != std::string::npos || r.find("//") != std::string::npos)
            std::abort();
        size_t start = 0;
        while (start <= r.size() && !r.empty()) {
            const size_t end = std::min(r.find('/', start), r.size());
            const std::string_view element(r.data() + start, end - start);
            if (element == ".." || element == "." || element.empty())
                std::abort();
            start = end + 1;
        }
    } else if (!path.relative.empty()) {
        std::abort();
    }

    // The file size comes from the first bytes, the header from the rest.
    std::uint64_t fileSize = 0;
    if (size >= 8)
        std::memcpy(&fileSize, data, 8);
    for (std::uint64_t s : {fileSize, fileSize % 1000, std::uint64_t{0}}) {
        const ByteRange range = ParseRangeHeader(size >= 8 ? text.substr(8) : text, s);
        if (range.kind == ByteRange::Partial &&
            (range.length == 0 || range.first >= s || range.length > s - range.first))
            std::abort();
    }

    const std::string charset = HtmlCharset(text);
    if (charset.empty() || charset.size() > 40)
        std::abort();
    for (char c : charset)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == ':'))
            std::abort();

    const std::string type = ContentTypeFor(text, charset);
    if (type.find_first_of("\r\n") != std::string::npos)
        std::abort();
    return 0;
}
