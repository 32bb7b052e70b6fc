/*
 * Writes bytes and 64-bit numbers as lower-case hexadecimal from one digit table, and reads single
 * digits back in either case.
 */
#include "base/HexText.h"

namespace kestrune {
namespace {

constexpr char kDigits[] = "0123456789abcdef";

} // namespace

std::string HexOf(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // Where char is signed, a byte such as 0xE9 would be negative and index outside the table
        // without this cast.
        const auto b = static_cast<unsigned char>(c);
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

std::string HexOf(std::uint64_t value)
{
    std::string text(16, '0');
    // Filled from the right, lowest four bits first: 0x2f ends in "2f" after fourteen zeros.
    for (int i = 15; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = kDigits[value & 15];
        value >>= 4;
    }
    return text;
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace kestrune
