/*
 * Turns raw bytes into text for HTML and for addresses, one byte at a time and without state. Both
 * HTML functions share AppendEscaped, so they differ only in how they treat line breaks.
 * FileNameUrl builds on PercentEncode, and PercentDecode reverses that encoding, refusing
 * malformed input as a whole.
 */
#include "base/WebText.h"

#include "base/HexText.h"

namespace kestrune {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The ranges are spelled out so that the answer does not depend on the locale, as isalnum would.
bool IsUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

void AppendEscaped(std::string& out, char c)
{
    switch (c) {
    case '&':
        out += "&amp;";
        break;
    case '<':
        out += "&lt;";
        break;
    case '>':
        out += "&gt;";
        break;
    case '"':
        out += "&quot;";
        break;
    case '\'':
        out += "&#39;";
        break;
    default:
        out += c;
    }
}

} // namespace

std::string EscapeHtml(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
        AppendEscaped(out, c);
    return out;
}

std::string EscapeHtmlLines(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The length test must come before the look at i + 1, since a CR may be the last byte. The
        // extra step below skips the LF of the pair.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += "<br>";
            ++i;
        } else {
            AppendEscaped(out, text[i]);
        }
    }
    return out;
}

std::string PercentEncode(std::string_view bytes, std::string_view keep)
{
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        // Made unsigned so that the shift below yields an index from 0 to 15 for bytes above 0x7F
        // as well.
        const auto b = static_cast<unsigned char>(c);
        if (IsUnreserved(b) || keep.find(c) != std::string_view::npos) {
            out += c;
        } else {
            out += '%';
            out += kHexDigits[b >> 4];
            out += kHexDigits[b & 15];
        }
    }
    return out;
}

std::optional<std::string> PercentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A '%' needs two more bytes: in "a%4" only two remain from the '%' on, so the text is
        // refused.
        if (text.size() - i < 3)
            return std::nullopt;
        const int hi = HexDigitValue(text[i + 1]);
        const int lo = HexDigitValue(text[i + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

std::string FileNameUrl(std::string_view name)
{
    std::string url = PercentEncode(name);
    // Looks at the raw name, because in url the colon has already become "%3A".
    if (name.find(':') != std::string_view::npos)
        url.insert(0, "./");
    return url;
}

} // namespace kestrune
