/*
 * Holds the INI reader, the INI writer and the byte decoding to the rules of the Windows profile
 * functions. Most reader rules sit in a table: each row is a small file that is parsed from
 * memory, followed by one lookup with a default and a buffer size. The other tests cover integer
 * reads, loading from disk with a size cap, a very long malformed text, the order in which the
 * writer places keys, and the choice between UTF-8 and Windows-1252.
 */
#include "project/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using kestrune::IniFile;
using kestrune::IniWriter;

namespace {

struct LookupCase
{
    const char* name;
    // A std::string rather than a pointer, since some rows contain zero bytes; those rows pass an
    // explicit length, which must be changed together with the text.
    std::string file;
    const char* section;
    const char* key;
    // Counts characters, with one place kept for the terminator: 5 leaves "abcd" of "abcdefgh",
    // and 3 leaves two accented letters although they take four bytes.
    std::size_t bufferSize;
    // In UTF-8, whatever the encoding of the file.
    std::string expected;
};

// Files as the Windows profile functions write them and as people edit them.
const LookupCase kLookupCases[] = {
    {"crlf", "[S]\r\nKey=value\r\n", "S", "Key", 100, "value"},
    {"lf_only", "[S]\nKey=value\n", "S", "Key", 100, "value"},
    {"cr_only", "[S]\rKey=value\r", "S", "Key", 100, "value"},
    {"no_final_newline", "[S]\r\nKey=value", "S", "Key", 100, "value"},
    {"utf8_bom", "\xEF\xBB\xBF[S]\r\nKey=value\r\n", "S", "Key", 100, "value"},
    {"section_case", "[sEcTiOn]\r\nKey=v\r\n", "Section", "Key", 100, "v"},
    {"key_case", "[S]\r\nKEY=v\r\n", "S", "key", 100, "v"},
    {"blanks_around_names_and_value", "  [ S ]  \r\n  Key \t=  some value  \r\n", "S", "Key", 100, "some value"},
    {"double_quotes_stripped", "[S]\r\nKey=\"  quoted  \"\r\n", "S", "Key", 100, "  quoted  "},
    {"single_quotes_stripped", "[S]\r\nKey='x'\r\n", "S", "Key", 100, "x"},
    {"only_one_pair_stripped", "[S]\r\nKey=\"\"x\"\"\r\n", "S", "Key", 100, "\"x\""},
    {"unmatched_quote_kept", "[S]\r\nKey=\"x'\r\n", "S", "Key", 100, "\"x'"},
    {"lone_quote_kept", "[S]\r\nKey=\"\r\n", "S", "Key", 100, "\""},
    {"blank_lines_and_comments", "\r\n; comment\r\n[S]\r\n\r\n;Key=no\r\n\r\nKey=yes\r\n\r\n", "S", "Key", 100, "yes"},
    {"line_without_equals_is_no_value", "[S]\r\nOther\r\nKey=v\r\n", "S", "Key", 100, "v"},
    {"key_without_equals_gives_default", "[S]\r\nKey\r\nKey=later\r\n", "S", "Key", 100, "DEF"},
    {"first_key_wins", "[S]\r\nKey=1\r\nKey=2\r\n", "S", "Key", 100, "1"},
    {"only_first_section_searched", "[S]\r\nA=1\r\n[T]\r\n[S]\r\nKey=2\r\n", "S", "Key", 100, "DEF"},
    {"keys_before_sections_ignored", "Key=x\r\n[S]\r\n", "S", "Key", 100, "DEF"},
    {"value_with_equals", "[S]\r\nKey=a=b\r\n", "S", "Key", 100, "a=b"},
    {"missing_section", "[S]\r\nKey=v\r\n", "T", "Key", 100, "DEF"},
    {"missing_key", "[S]\r\nKey=v\r\n", "S", "Other", 100, "DEF"},
    {"empty_value_is_not_default", "[S]\r\nKey=\r\n", "S", "Key", 100, ""},
    {"cut_to_buffer", "[S]\r\nKey=abcdefgh\r\n", "S", "Key", 5, "abcd"},
    {"cut_counts_characters", "[S]\r\nKey=\xC3\xA9\xC3\xA9\xC3\xA9\r\n", "S", "Key", 3, "\xC3\xA9\xC3\xA9"},
    {"default_is_cut_too", "[S]\r\n", "S", "Key", 3, "DE"},
    {"quotes_stripped_before_cut", "[S]\r\nKey=\"abcdef\"\r\n", "S", "Key", 4, "abc"},
    {"zero_byte_ends_value", std::string("[S]\r\nKey=ab\0cd\r\n", 16), "S", "Key", 100, "ab"},
    {"bracket_without_close_is_a_line", "[S]\r\n[Key=v\r\n", "S", "[Key", 100, "v"},
    {"windows_1252", "[S]\r\nKey=caf\xE9 \x80\r\n", "S", "Key", 100, "caf\xC3\xA9 \xE2\x82\xAC"},
    {"utf16le_bom", std::string("\xFF\xFE[\0S\0]\0\r\0\n\0K\0=\0\xE9\0", 18), "S", "K", 100, "\xC3\xA9"},
};

// A failing row is named, not dumped as bytes.
void PrintTo(const LookupCase& c, std::ostream* os)
{
    *os << c.name << " [" << c.section << "] " << c.key << " (buffer " << c.bufferSize << ")";
}

class IniLookup : public ::testing::TestWithParam<LookupCase>
{
};

} // namespace

TEST_P(IniLookup, ReadsAsTheProfileFunctionsDo)
{
    const LookupCase& c = GetParam();
    IniFile ini;
    ini.Parse(c.file);
    // No row stores "DEF", so seeing it means the default was used; an empty result means the key
    // was there with an empty value.
    EXPECT_EQ(ini.GetString(c.section, c.key, "DEF", c.bufferSize), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Files, IniLookup, ::testing::ValuesIn(kLookupCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IniFile, IntegerReadTakesLeadingDigitsOrDefault)
{
    // Only a missing or empty value gives the default; a value without digits is 0.
    struct Case
    {
        const char* value;
        int expected;
    };
    // Blanks and one pair of quotes go first, so "  " and a bare pair of quotes count as empty.
    // Digits are then taken up to the first other character, and the number wraps at 32 bits:
    // 4294967296 becomes 0 and 4294967295 becomes -1.
    for (const Case& c : {Case{"800", 800}, Case{" 1024 ", 1024}, Case{"1024px", 1024}, Case{"-5", -5}, Case{"+7", 7},
                          Case{"abc", 0}, Case{"", -1}, Case{"  ", -1}, Case{"\"\"", -1}, Case{"-", 0},
                          Case{"\"42\"", 42}, Case{"4294967296", 0}, Case{"4294967295", -1}}) {
        IniFile ini;
        ini.Parse(std::string("[S]\r\nN=") + c.value + "\r\n");
        EXPECT_EQ(ini.GetInt("S", "N", -1), c.expected) << c.value;
    }
    IniFile empty;
    empty.Parse("");
    EXPECT_EQ(empty.GetInt("S", "N", 33), 33);
}

TEST(IniFile, LoadRefusesWhatCannotBeReadAndCapsHugeFiles)
{
    const auto dir = std::filesystem::path(::testing::TempDir()) / "ini_load";
    // The folder has a fixed name, so leftovers of an aborted run are cleared first.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    IniFile ini;
    EXPECT_FALSE(ini.Load((dir / "missing.ini").string()));
    EXPECT_FALSE(ini.Load(dir.string())); // a folder

    // A key beyond the size limit is never seen; one inside it is.
    const auto huge = dir / "huge.ini";
    {
        // The stream has a block of its own so that it is flushed and closed before Load opens the
        // file.
        std::ofstream out(huge, std::ios::binary);
        out << "[S]\r\nEarly=yes\r\n";
        const std::string filler(1000, 'x');
        // Filler lines of 1002 bytes are added until the position reaches the cap, so the Late
        // line starts at or beyond it. Without '=' they add no values.
        while (out.tellp() < static_cast<std::streamoff>(kestrune::kIniMaxFileBytes))
            out << filler << "\r\n";
        out << "Late=yes\r\n";
    }
    // A file over the cap still loads; it is cut, not refused.
    ASSERT_TRUE(ini.Load(huge.string()));
    EXPECT_EQ(ini.GetString("S", "Early", "", 10), "yes");
    EXPECT_EQ(ini.GetString("S", "Late", "no", 10), "no");
    std::filesystem::remove_all(dir);
}

TEST(IniFile, PathologicalInputStaysFast)
{
    // Many lines without '=' or ']' once made every line scan the rest of the text.
    std::string text = "[S]\n";
    // Each pass adds one unclosed bracket and one line without '=', 400000 lines or about 4 MB in
    // all. The wanted key comes after them, so the lookup has to get past every one.
    for (int i = 0; i < 200000; ++i)
        text += "[abc\nno equals here\n";
    text += "Key=v\n";
    IniFile ini;
    ini.Parse(text);
    EXPECT_EQ(ini.GetString("S", "Key", "", 10), "v");
}

TEST(IniWriter, WritesCrLfAndPlacesNewSectionsAfterExistingOnes)
{
    IniWriter w;
    w.WriteString("A", "One", "1");
    w.WriteString("B", "Two", "2");
    // Section names match without regard to case, so this key joins [A] ahead of [B]. Its blanks
    // are written as given, without quotes.
    w.WriteString("a", "Three", " 3 ");
    // An existing key, matched in any case, gets the new value but keeps its place and its first
    // spelling.
    w.WriteString("A", "ONE", "uno");
    EXPECT_EQ(w.Text(), "[A]\r\nOne=uno\r\nThree= 3 \r\n[B]\r\nTwo=2\r\n");
}

// In the decoding check, 0x81 has no Windows-1252 character and becomes U+0081, while 0x9F becomes
// U+0178.
TEST(IniEncoding, Utf8CheckAndWindows1252)
{
    // One sequence of each length, from one byte to four.
    EXPECT_TRUE(kestrune::IsValidUtf8("plain \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xA5"));
    // In order: a lone lead byte, an overlong form of '/', a surrogate, a code point above
    // U+10FFFF, and a sequence cut short.
    for (const char* bad : {"\xE9", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82"})
        EXPECT_FALSE(kestrune::IsValidUtf8(bad)) << bad;
    // One stray byte makes the whole file Windows-1252, the valid sequences included.
    EXPECT_EQ(kestrune::DecodeProfileBytes("\xC3\xA9\xE9 \x81\x9F"), "\xC3\x83\xC2\xA9\xC3\xA9 \xC2\x81\xC5\xB8");
}
