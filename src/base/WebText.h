#pragma once
// Text that lands in a web page or an address, each rule in one place: HTML escaping
// for element text and attribute values, percent-encoding for addresses, and the
// spelling of a site file's name inside a page. Bytes in, bytes out: UTF-8 passes
// through the HTML rules untouched and is percent-encoded byte by byte.

#include <optional>
#include <string>
#include <string_view>

namespace kestrune {

// & < > " ' become character references (&amp; &lt; &gt; &quot; &#39;). The result is
// safe as element text, as a comment's text and as a quoted attribute value; user
// text is never read as markup.
std::string EscapeHtml(std::string_view text);

// EscapeHtml, and every line break as the program stores it (a CR LF pair) becomes
// "<br>", so that a description typed on several lines shows on several lines. A lone
// CR or LF stays as it is (a blank to a browser).
std::string EscapeHtmlLines(std::string_view text);

// The unreserved characters of an address (A-Z a-z 0-9 - . _ ~) stay, and so does
// every byte in keep; every other byte becomes %XX (upper-case hex). With an empty keep
// the result can stand anywhere in an address (a path segment, a query value) and in
// any attribute without escaping. keep = "/" encodes a path whose separators stay.
std::string PercentEncode(std::string_view bytes, std::string_view keep = {});

// Undoes PercentEncode: every %XX (either case of hex) becomes its byte, everything
// else stays as it is. Nothing when a '%' is not followed by two hex digits.
std::optional<std::string> PercentDecode(std::string_view text);

// A file of the site (a name without a folder, as written into the site folder) as a
// relative address inside a page: PercentEncode(name), so that quotes, '#', '?', '%',
// blanks and non-ASCII bytes stay part of the name, and with "./" in front when the
// name holds a ':', so that it can never be taken for a scheme ("javascript:x.htm" ->
// "./javascript%3Ax.htm"), whatever a browser makes of the encoded colon.
std::string FileNameUrl(std::string_view name);

} // namespace kestrune
