#include "project/ProjectFile.h"

#include <gtest/gtest.h>

#include <string>

using kestrune::EscapeProjectText;
using kestrune::UnescapeProjectText;

TEST(ProjectText, EscapesTheDocumentedExample)
{
    EXPECT_EQ(EscapeProjectText("Line1\r\nA=B [x] |y|"), "Line1|13||10|A|61|B |91|x|93| ||y||");
    EXPECT_EQ(UnescapeProjectText("Line1|13||10|A|61|B |91|x|93| ||y||"), "Line1\r\nA=B [x] |y|");
}

TEST(ProjectText, EscapeSetIsExactlyCodes1To30AndTheThreeSigns)
{
    for (int c = 1; c < 256; ++c) {
        const std::string one(1, static_cast<char>(c));
        const bool escaped = (c <= 30) || c == '=' || c == '[' || c == ']';
        const std::string expected = c == '|' ? "||" : escaped ? "|" + std::to_string(c) + "|" : one;
        EXPECT_EQ(EscapeProjectText(one), expected) << c;
    }
}

TEST(ProjectText, RoundTripsEveryTextWithoutZero)
{
    std::string all;
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    for (const std::string& text :
         {std::string(), all, std::string("|"), std::string("||||"), std::string("|9|"),
          std::string("a\tb\r\nc=d[e]f|g|"), std::string("caf\xC3\xA9 \xE2\x82\xAC"), std::string("\x1E\x1F\x7F")}) {
        const std::string encoded = EscapeProjectText(text);
        EXPECT_EQ(encoded.find_first_of("\r\n=[]"), std::string::npos) << encoded;
        EXPECT_EQ(UnescapeProjectText(encoded), text);
    }
}

TEST(ProjectText, DecodesOddInputAsDocumented)
{
    struct Case
    {
        const char* encoded;
        std::string decoded;
    };
    const Case cases[] = {
        {"a|b", "a|b"}, // a stray bar stays
        {"|65|", "A"},
        {"|321|", "A"},        // low 8 bits
        {"|-191|", "A"},       // -191 & 0xFF == 65
        {"| +65x|", "A"},      // blanks, sign, digits up to the first other character
        {"|124|65|", "|65|"},  // a produced bar is not read again
        {"|||", "||"},         // "||" then a bar without a partner
        {"ab|x|cd", "ab"},     // no digits: code 0 ends the text
        {"ab|256|cd", "ab"},   // low 8 bits zero
        {"|233|", "\xC3\xA9"}, // upper half as the Windows-1252 letter
        {"|128|", "\xE2\x82\xAC"},
        {"|99999999999|", "\xC3\xBF"}, // clamped to INT_MAX like atoi, low bits 255
        {"tail|13", "tail|13"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnescapeProjectText(c.encoded), c.decoded) << c.encoded;
}
