#pragma once
// Hexadecimal digits, one rule for hashes, cache keys and percent escapes.

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrune {

// Two lower-case digits a byte.
std::string HexOf(std::string_view bytes);

// Sixteen lower-case digits, the most significant first.
std::string HexOf(std::uint64_t value);

// The value of one hexadecimal digit (either case), -1 for any other character.
int HexDigitValue(char c);

} // namespace kestrune
