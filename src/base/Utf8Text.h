#pragma once
// UTF-8 as the program reads and writes it: the project file, the publish record and
// every name that travels to a server are checked with the same rule.

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrune {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no
// sequence cut short.
bool IsValidUtf8(std::string_view bytes);

// Appends the code point cp (at most U+10FFFF) as UTF-8.
void AppendUtf8(std::string& out, std::uint32_t cp);

} // namespace kestrune
