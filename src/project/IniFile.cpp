/*
 * Decodes profile text to UTF-8, indexes it for lookup, and builds new text from scratch. Load
 * reads a bounded number of bytes and hands them to Parse, which decodes them into one string,
 * splits that into lines through ReadIniLine and keeps names and values as offsets into it. Parse
 * sorts sections and keys by CompareNoCase, and Find searches them in the same order, so the two
 * must change together. GetString builds on Find, and GetInt on GetString. IniWriter uses none of
 * this index: it collects keys in its own lists until Text joins them.
 */
#include "project/IniFile.h"

#include "base/AsciiText.h"
#include "base/PosixFile.h"

#include <algorithm>
#include <limits>

namespace kestrune {

namespace {

// Blanks as the profile functions see them, including the old end-of-file mark ^Z.
bool IsBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == 0x1A;
}

// <0, 0, >0 like strcmp, ASCII letters compared without regard to case.
int CompareNoCase(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(ToLowerAscii(a[i]));
        const auto y = static_cast<unsigned char>(ToLowerAscii(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With equal beginnings the shorter text sorts first: "Key" against "keys" gives -1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string DecodeUtf16Le(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    auto unit = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
               (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8);
    };
    // Needs two bytes for each unit, so an odd last byte is dropped.
    while (i + 1 < bytes.size()) {
        std::uint32_t u = unit(i);
        i += 2;
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < bytes.size()) {
            const std::uint32_t low = unit(i);
            // A unit that is no low surrogate is not consumed here; the next pass decodes it on
            // its own.
            if (low >= 0xDC00 && low <= 0xDFFF) {
                i += 2;
                // Ten bits come from each half: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600.
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF)
            u = 0xFFFD; // an unpaired surrogate
        AppendUtf8(out, u);
    }
    return out;
}

} // namespace

void AppendWindows1252AsUtf8(std::string& out, unsigned char c)
{
    // 0x80 to 0x9F are the code page's own letters and signs; the rest of the upper
    // half is Latin-1.
    static constexpr std::uint16_t k80to9F[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    // Outside this range the byte value is already the code point: 0xE9 is U+00E9, while 0x80
    // takes table entry 0, U+20AC.
    if (c >= 0x80 && c <= 0x9F)
        AppendUtf8(out, k80to9F[c - 0x80]);
    else
        AppendUtf8(out, c);
}

std::string DecodeProfileBytes(std::string_view bytes)
{
    if (const std::size_t mark = Utf8MarkLength(bytes))
        bytes.remove_prefix(mark);
    else if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE")
        return DecodeUtf16Le(bytes.substr(2));
    // Checked even after a UTF-8 mark, so marked text with invalid bytes is still converted as
    // Windows-1252.
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char c : bytes)
        AppendWindows1252AsUtf8(out, static_cast<unsigned char>(c));
    return out;
}

std::size_t Utf8MarkLength(std::string_view bytes)
{
    return bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
}

IniLine ReadIniLine(std::string_view line)
{
    const auto trimmed = [](std::string_view s) {
        while (!s.empty() && IsBlank(static_cast<unsigned char>(s.front())))
            s.remove_prefix(1);
        while (!s.empty() && IsBlank(static_cast<unsigned char>(s.back())))
            s.remove_suffix(1);
        return s;
    };
    IniLine result;
    // Trimmed before the first character is tested, so an indented ';' or '[' counts like one at
    // the line start.
    line = trimmed(line);
    if (line.empty() || line.front() == ';')
        return result;
    if (line.front() == '[') {
        // A '[' without a closing bracket is an ordinary line.
        if (const std::size_t close = line.rfind(']'); close != std::string_view::npos && close > 0) {
            result.kind = IniLine::Header;
            // Because the last ']' closes the name, "[a]b]" names "a]b", and text after that
            // bracket is ignored.
            result.name = trimmed(line.substr(1, close - 1));
            return result;
        }
    }
    result.kind = IniLine::Key;
    const std::size_t eq = line.find('=');
    // Without '=' eq is npos, and substr then takes the whole line as the name.
    result.name = trimmed(line.substr(0, eq));
    if (eq != std::string_view::npos) {
        result.hasValue = true;
        result.value = trimmed(line.substr(eq + 1));
    } else {
        // An empty view at the line's end rather than a default one: Parse subtracts pointers to
        // get offsets, so even an empty value must point into the text.
        result.value = line.substr(line.size());
    }
    return result;
}

std::string_view FirstCharacters(std::string_view utf8, std::size_t count)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character; any other byte starts one. The cut
        // comes at the start of character count + 1, so C3 A9 61 with count 1 keeps both bytes of
        // the first character.
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
            if (chars == count)
                return utf8.substr(0, i);
            ++chars;
        }
    }
    return utf8;
}

bool ReadBoundedFile(const std::string& path, std::string& bytes)
{
    bytes.clear();
    // Regular files only, opened without waiting: a named pipe or a device given as a
    // project path is refused at once instead of hanging the reader.
    FileDescriptor fd = OpenRegularFileForReading(path);
    bool more = false;
    if (!fd.IsOpen() || !ReadAll(fd.Get(), kIniMaxFileBytes, bytes, &more)) {
        // A read that fails midway may have left part of the file here.
        bytes.clear();
        return false;
    }
    if (more) {
        // Cut a file past the limit at its last line end, so no half line is taken.
        const std::size_t cut = bytes.find_last_of("\r\n");
        bytes.resize(cut == std::string::npos ? 0 : cut);
    }
    return true;
}

bool IniFile::Load(const std::string& path)
{
    std::string bytes;
    if (!ReadBoundedFile(path, bytes))
        return false;
    // Reached only after a successful read, so a failed Load leaves the earlier index in place.
    Parse(bytes);
    return true;
}

void IniFile::Parse(std::string_view bytes)
{
    // The size limit also keeps offsets within 32 bits: decoding at most triples the bytes, 4 MiB
    // to 12 MiB.
    m_text = DecodeProfileBytes(bytes.substr(0, std::min(bytes.size(), kIniMaxFileBytes)));
    m_sections.clear();
    m_entries.clear();

    // Every section header in file order; duplicates are resolved after the pass.
    constexpr std::uint32_t kNoSection = std::numeric_limits<std::uint32_t>::max();
    std::vector<Span> headers;
    std::uint32_t current = kNoSection;

    const std::size_t n = m_text.size();
    const std::string_view text(m_text);
    // Works only for views into m_text, which must not change once spans are taken.
    const auto spanOf = [&](std::string_view part) {
        return Span{static_cast<std::uint32_t>(part.data() - text.data()), static_cast<std::uint32_t>(part.size())};
    };
    std::size_t pos = 0;
    while (pos < n) {
        std::size_t end = m_text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = n;
        const IniLine line = ReadIniLine(text.substr(pos, end - pos));
        // Steps over one line-end character. CR LF therefore produces an extra empty line, which
        // ReadIniLine reports as Nothing.
        pos = end + 1;
        if (line.kind == IniLine::Header) {
            // For now a section number is a position in headers; it becomes an index into
            // m_sections below.
            current = static_cast<std::uint32_t>(headers.size());
            headers.push_back(spanOf(line.name));
            continue;
        }
        if (line.kind != IniLine::Key || current == kNoSection)
            continue; // keys before the first section are never asked for
        m_entries.push_back({current, spanOf(line.name), spanOf(line.value), line.hasValue});
    }

    // Only the first section of each name is ever searched: map every header to the
    // sorted index of its name when it is that first one, drop the others' keys.
    std::vector<std::uint32_t> order(headers.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Stability keeps equal names in file order, so the first header of a name leads its group.
    // Headers "B", "a", "b" give the order 1, 0, 2.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return CompareNoCase(View(headers[a]), View(headers[b])) < 0;
    });
    std::vector<std::uint32_t> canonical(headers.size(), kNoSection);
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Equal names are neighbours after the sort, so comparing with the previous one finds each
        // repeat. In that example "a" becomes section 0, "B" section 1, and "b" stays unmapped.
        if (i > 0 && CompareNoCase(View(headers[order[i - 1]]), View(headers[order[i]])) == 0)
            continue;
        canonical[order[i]] = static_cast<std::uint32_t>(m_sections.size());
        m_sections.push_back(headers[order[i]]);
    }
    // Must run before the renumbering, since canonical is looked up by the old header positions.
    std::erase_if(m_entries, [&](const Entry& entry) { return canonical[entry.section] == kNoSection; });
    for (Entry& entry : m_entries)
        entry.section = canonical[entry.section];
    // Keys of one name stay in file order (their offsets rise), so the first one wins.
    std::sort(m_entries.begin(), m_entries.end(), [&](const Entry& a, const Entry& b) {
        // Section numbers follow the sorted names, so comparing numbers is enough here.
        if (a.section != b.section)
            return a.section < b.section;
        const int c = CompareNoCase(View(a.key), View(b.key));
        return c != 0 ? c < 0 : a.key.off < b.key.off;
    });
}

bool IniFile::HasSection(std::string_view section) const
{
    const auto s = std::lower_bound(m_sections.begin(), m_sections.end(), section,
                                    [&](Span a, std::string_view name) { return CompareNoCase(View(a), name) < 0; });
    return s != m_sections.end() && CompareNoCase(View(*s), section) == 0;
}

bool IniFile::HoldsNothing() const
{
    // Also true for an object that has parsed nothing. A zero byte is not a blank and makes this
    // false.
    return std::all_of(m_text.begin(), m_text.end(), [](char c) { return IsBlank(static_cast<unsigned char>(c)); });
}

// Returns a pointer into m_entries, valid until the next Parse, or null when the section or key is
// absent.
const IniFile::Entry* IniFile::Find(std::string_view section, std::string_view key) const
{
    const auto s = std::lower_bound(m_sections.begin(), m_sections.end(), section,
                                    [&](Span a, std::string_view name) { return CompareNoCase(View(a), name) < 0; });
    if (s == m_sections.end() || CompareNoCase(View(*s), section) != 0)
        return nullptr;
    const auto id = static_cast<std::uint32_t>(s - m_sections.begin());
    // Finds the first entry not below (id, key). Among repeated keys that is the one with the
    // lowest offset, hence the first in the file.
    const auto e = std::lower_bound(m_entries.begin(), m_entries.end(), key, [&](const Entry& a, std::string_view k) {
        if (a.section != id)
            return a.section < id;
        return CompareNoCase(View(a.key), k) < 0;
    });
    // The search can stop at a larger key, in a later section or at the end, so all three are
    // checked.
    if (e == m_entries.end() || e->section != id || CompareNoCase(View(e->key), key) != 0)
        return nullptr;
    return &*e;
}

std::string IniFile::GetString(std::string_view section, std::string_view key, std::string_view def,
                               std::size_t bufferSize) const
{
    std::string_view value = def;
    // A key with '=' but nothing after it gives an empty text, not def.
    if (const Entry* entry = Find(section, key); entry && entry->hasValue) {
        value = View(entry->value);
        // The length test keeps a lone quote as it is. Only one pair goes, so ""a"" becomes "a",
        // and quotes around def are kept.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
    }
    // The platform hands out a zero-terminated text: an embedded zero ends it.
    value = value.substr(0, value.find('\0'));
    // A size of 0 is handled apart because 0 - 1 would wrap to a huge count.
    return std::string(FirstCharacters(value, bufferSize == 0 ? 0 : bufferSize - 1));
}

int IniFile::GetInt(std::string_view section, std::string_view key, int def) const
{
    const std::string text = GetString(section, key, "", 32);
    if (text.empty())
        return def;
    std::size_t i = 0;
    // Outer blanks are already trimmed, but those inside quotes survive: " 7" in quotes still
    // reads as 7.
    while (i < text.size() && IsBlank(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::uint32_t value = 0;
    // Unsigned arithmetic makes overflow wrap in a defined way: 4294967295 ends up as -1. Digits
    // stop at the first other character, so "12abc" gives 12.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
    if (negative)
        value = 0u - value;
    return static_cast<int>(value);
}

// Nothing is escaped, so callers must keep line breaks out of names and values; one inside a value
// would read back as a separate line.
void IniWriter::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    auto s = std::find_if(m_sections.begin(), m_sections.end(),
                          [&](const Section& x) { return CompareNoCase(x.name, section) == 0; });
    if (s == m_sections.end()) {
        m_sections.push_back({std::string(section), {}, {}});
        // push_back may move the sections, so the iterator is taken afresh.
        s = m_sections.end() - 1;
    }
    const std::string lower = ToLowerAscii(std::string(key));
    if (const auto k = s->index.find(lower); k != s->index.end()) {
        // The key keeps its place and the spelling it was first written with.
        s->keys[k->second].value = value;
        return;
    }
    // Taken before the push_back, so the size is the position the new key will get. Positions,
    // unlike pointers, stay valid as the vector grows.
    s->index.emplace(lower, s->keys.size());
    s->keys.push_back({std::string(key), std::string(value)});
}

std::string IniWriter::Text() const
{
    std::string out;
    for (const Section& s : m_sections) {
        out += '[';
        out += s.name;
        out += "]\r\n";
        for (const Key& k : s.keys) {
            out += k.name;
            out += '=';
            out += k.value;
            out += "\r\n";
        }
    }
    return out;
}

} // namespace kestrune
