#pragma once
// The type a web server names for a file of the site, by its name: one table for the
// preview server and for objects sent to S3, so a site looks the same from both.

#include <string_view>

namespace kestrune {

// The Content-Type for a file name or path, by the extension of its last element (any
// case): "text/html; charset=utf-8" for .htm and .html, "application/octet-stream" for
// what the table does not know. Texts name UTF-8, the encoding the site is written in.
std::string_view ContentTypeOf(std::string_view name);

// True for the names ContentTypeOf answers as HTML.
bool IsHtmlName(std::string_view name);

} // namespace kestrune
