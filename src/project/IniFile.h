#pragma once
// Kestrune's own reader and writer of private-profile (INI) text, following the text
// rules that project files written on Windows rely on:
//   - section and key names match without regard to ASCII letter case;
//   - blanks around names and values are ignored;
//   - a value enclosed in one pair of double or single quotes is read without them;
//   - a key that is missing (or a line without '=') yields the caller's default;
//   - a string read returns at most bufferSize - 1 characters, as a read into a buffer
//     of that many bytes (one for the terminating zero) would;
//   - only the first section of a given name is searched, and in it the first key;
//   - lines starting with ';' are comments; blank lines and lines without '=' are kept
//     out of the way; CR LF, LF-only and CR-only line ends are all read.
// The writer creates sections as it first needs them, places a new section after the
// existing ones and writes CR LF line ends.
//
// Bounds: Load() reads at most kIniMaxFileBytes (4 MiB) of a file; whatever follows
// is ignored (the text is cut at the last line end inside the limit). The index built
// over the text is a fixed number of bytes per line, so memory stays a small multiple
// of the limit whatever the file holds, and every lookup is logarithmic.
//
// Text encoding: a UTF-8 byte-order mark is dropped; a file starting with the UTF-16
// little-endian mark is decoded from UTF-16; a file whose bytes are not valid UTF-8 is
// taken as Windows-1252 (the code page project files written on Windows use) and
// converted. The text the reader hands out is always valid UTF-8.

#include "base/Utf8Text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kestrune {

inline constexpr std::size_t kIniMaxFileBytes = std::size_t{4} << 20;

// The UTF-8 form of one Windows-1252 byte, appended to out (the five bytes the code
// page leaves undefined map to the control characters of the same code).
void AppendWindows1252AsUtf8(std::string& out, unsigned char c);

// File bytes as UTF-8 text, by the encoding rules above.
std::string DecodeProfileBytes(std::string_view bytes);

// The length of the UTF-8 byte-order mark that starts bytes (3), or 0 without one.
std::size_t Utf8MarkLength(std::string_view bytes);

// One line of profile text (without its line end) as the reader takes it: blanks
// trimmed; empty or starting with ';' is nothing; '[' with a later ']' is a section
// header (its name the trimmed text between the '[' and the last ']'); anything else
// is a key, named by the trimmed text before its first '=' (the whole line when there
// is none), with the value after it (leading blanks skipped). Every editor of profile
// text reads lines through this, so that it finds what the reader finds.
struct IniLine
{
    enum Kind
    {
        Nothing,
        Header,
        Key,
    };
    Kind kind = Nothing;
    std::string_view name;  // section or key name, a view into the line
    std::string_view value; // the key's value (empty for the other kinds)
    bool hasValue = false;  // a key line with '='
};
IniLine ReadIniLine(std::string_view line);

// The first `count` characters (UTF-8 code points) of a valid UTF-8 text.
std::string_view FirstCharacters(std::string_view utf8, std::size_t count);

// Reads at most kIniMaxFileBytes of a file; a longer file is cut at the last line end
// inside the limit. False when the file cannot be opened or read.
bool ReadBoundedFile(const std::string& path, std::string& bytes);

class IniFile
{
public:
    // Reads and indexes a file. False when it cannot be opened or read (a folder, no
    // permission); an empty or odd file still gives true and simply has no keys.
    bool Load(const std::string& path);

    // Indexes bytes already in memory (decoded as a file would be).
    void Parse(std::string_view bytes);

    // The value of section/key, quotes stripped and cut to bufferSize - 1 characters;
    // `def` (cut the same way) when the key is missing or has no '='.
    std::string GetString(std::string_view section, std::string_view key, std::string_view def,
                          std::size_t bufferSize) const;

    // True when the text has a header line for the section (matched without regard
    // to case), even one without keys.
    bool HasSection(std::string_view section) const;

    // True when the text holds nothing but blanks and line ends.
    bool HoldsNothing() const;

    // The value read as an integer: optional blanks and sign, then the leading digits
    // (wrapping modulo 2^32 like the platform function). `def` only when the key is
    // missing or its value empty; a value with no leading digits ("abc") reads as 0,
    // as the platform function reads it.
    int GetInt(std::string_view section, std::string_view key, int def) const;

private:
    struct Span
    {
        std::uint32_t off = 0;
        std::uint32_t len = 0;
    };
    struct Entry
    {
        std::uint32_t section; // index into m_sections
        Span key;
        Span value;
        bool hasValue;
    };

    std::string_view View(Span s) const { return std::string_view(m_text).substr(s.off, s.len); }
    const Entry* Find(std::string_view section, std::string_view key) const;

    std::string m_text;
    std::vector<Span> m_sections; // names of the first section of each name, sorted
    std::vector<Entry> m_entries; // sorted by section, then key; first in file first
};

class IniWriter
{
public:
    // Sets section/key to value, written unchanged: an existing key (matched without
    // regard to case) gets the new value in place, a new key goes to the end of its
    // section, a new section after the existing ones.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

    // The whole text with CR LF line ends.
    std::string Text() const;

private:
    struct Key
    {
        std::string name;
        std::string value;
    };
    struct Section
    {
        std::string name;
        std::vector<Key> keys;
        std::unordered_map<std::string, std::size_t> index; // lower-case name -> keys
    };
    std::vector<Section> m_sections;
};

} // namespace kestrune
