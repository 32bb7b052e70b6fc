/*
 * Checks how arbitrary file names and texts are spelled in HTML and in addresses, and how
 * addresses are read back. One table drives the HTML escaping, the variant with line breaks and
 * the file address from the same input, so their differences can be read side by side. A second
 * table covers percent-encoding with a caller's choice of bytes to keep. Both tables also decode
 * the result again, so encoder and decoder have to change together.
 */
#include "base/WebText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kestrune {
namespace {

struct SpellingCase
{
    const char* name;
    std::string input;
    std::string html;
    // Differs from the plain HTML spelling only where the input has a carriage return followed by
    // a line feed: that pair becomes one <br>, while either character alone stays as it is.
    std::string htmlLines;
    std::string url;
};

// GoogleTest finds this by argument lookup and prints the case name in place of the raw bytes of
// the struct.
void PrintTo(const SpellingCase& c, std::ostream* os)
{
    *os << c.name;
}

class SpellingTest : public ::testing::TestWithParam<SpellingCase>
{
};

TEST_P(SpellingTest, EachRuleSpellsTheNameSafely)
{
    const SpellingCase& c = GetParam();
    EXPECT_EQ(EscapeHtml(c.input), c.html);
    EXPECT_EQ(EscapeHtmlLines(c.input), c.htmlLines);
    EXPECT_EQ(FileNameUrl(c.input), c.url);
    // Whatever the name, the address decodes back to it once "./" is taken off.
    std::string url = FileNameUrl(c.input);
    // The prefix appears on names with a colon, which a browser could otherwise take for a scheme
    // such as file:. It cannot be confused with the name's own text, since a slash in a name is
    // written as %2F.
    if (url.starts_with("./"))
        url.erase(0, 2);
    EXPECT_EQ(PercentDecode(url), std::optional<std::string>(c.input));
}

INSTANTIATE_TEST_SUITE_P(
    Names, SpellingTest,
    ::testing::Values(
        SpellingCase{"Plain", "Intro_0.avi", "Intro_0.avi", "Intro_0.avi", "Intro_0.avi"},
        SpellingCase{"ScriptScheme", "javascript:alert(document.domain);x_0.htm",
                     "javascript:alert(document.domain);x_0.htm", "javascript:alert(document.domain);x_0.htm",
                     "./javascript%3Aalert%28document.domain%29%3Bx_0.htm"},
        SpellingCase{"FileScheme", "file:z_0.avi", "file:z_0.avi", "file:z_0.avi", "./file%3Az_0.avi"},
        SpellingCase{"AttributeBreakOut", "\"><img src=x onerror=alert(2)>.gif",
                     "&quot;&gt;&lt;img src=x onerror=alert(2)&gt;.gif",
                     "&quot;&gt;&lt;img src=x onerror=alert(2)&gt;.gif",
                     "%22%3E%3Cimg%20src%3Dx%20onerror%3Dalert%282%29%3E.gif"},
        SpellingCase{"Apostrophe", "it's.avi", "it&#39;s.avi", "it&#39;s.avi", "it%27s.avi"},
        SpellingCase{"Ampersand", "a&amp;b", "a&amp;amp;b", "a&amp;amp;b", "a%26amp%3Bb"},
        SpellingCase{"FragmentQueryPercent", "a#b?c%d", "a#b?c%d", "a#b?c%d", "a%23b%3Fc%25d"},
        SpellingCase{"Blank", "my clip.avi", "my clip.avi", "my clip.avi", "my%20clip.avi"},
        SpellingCase{"NonAscii", "\xc3\x89t\xc3\xa9.avi", "\xc3\x89t\xc3\xa9.avi", "\xc3\x89t\xc3\xa9.avi",
                     "%C3%89t%C3%A9.avi"},
        SpellingCase{"LeadingDash", "-rf.avi", "-rf.avi", "-rf.avi", "-rf.avi"},
        SpellingCase{"Pipe", "concat:x|y.avi", "concat:x|y.avi", "concat:x|y.avi", "./concat%3Ax%7Cy.avi"},
        SpellingCase{"LineBreaks", "a\r\nb\nc\rd", "a\r\nb\nc\rd", "a<br>b\nc\rd", "a%0D%0Ab%0Ac%0Dd"},
        SpellingCase{"MarkupAndBreak", "</p><script>x</script>\r\n<b>",
                     "&lt;/p&gt;&lt;script&gt;x&lt;/script&gt;\r\n&lt;b&gt;",
                     "&lt;/p&gt;&lt;script&gt;x&lt;/script&gt;<br>&lt;b&gt;",
                     "%3C%2Fp%3E%3Cscript%3Ex%3C%2Fscript%3E%0D%0A%3Cb%3E"}),
    [](const auto& info) { return std::string(info.param.name); });

struct PercentCase
{
    const char* name;
    std::string bytes;
    // Bytes left as they are in addition to the unreserved letters, digits and -._~ characters:
    // with "/" here, a/b c becomes a/b%20c, without it a%2Fb%20c.
    std::string keep;
    std::string encoded;
};

void PrintTo(const PercentCase& c, std::ostream* os)
{
    *os << c.name;
}

class PercentEncodeTest : public ::testing::TestWithParam<PercentCase>
{
};

TEST_P(PercentEncodeTest, KeepsUnreservedAndTheGivenBytes)
{
    const PercentCase& c = GetParam();
    EXPECT_EQ(PercentEncode(c.bytes, c.keep), c.encoded);
    EXPECT_EQ(PercentDecode(c.encoded), std::optional<std::string>(c.bytes));
}

// The zero byte case gives its length of 2 explicitly, because a string built from the bare
// literal would end at the first byte and be empty.
INSTANTIATE_TEST_SUITE_P(Cases, PercentEncodeTest,
                         ::testing::Values(PercentCase{"Unreserved", "AZaz09-._~", "", "AZaz09-._~"},
                                           PercentCase{"SlashEncoded", "a/b c", "", "a%2Fb%20c"},
                                           PercentCase{"SlashKept", "a/b c", "/", "a/b%20c"},
                                           PercentCase{"ZeroAndHighBytes", std::string("\0\xff", 2), "", "%00%FF"},
                                           PercentCase{"Empty", "", "/", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PercentDecode, LowerCaseHexAndBrokenEscapes)
{
    EXPECT_EQ(PercentDecode("%c3%a9%2f"), std::optional<std::string>("\xc3\xa9/"));
    // A plus sign is an ordinary character here and does not turn into a blank, as it would in
    // form data.
    EXPECT_EQ(PercentDecode("plain+text"), std::optional<std::string>("plain+text"));
    // Each percent sign needs two hex digits after it, or the whole text is refused. In %%41 the
    // first sign is followed by another one, so the valid %41 behind it does not help.
    for (const char* broken : {"%", "%4", "a%4", "%zz", "%4g", "%%41"})
        EXPECT_EQ(PercentDecode(broken), std::nullopt) << broken;
}

} // namespace
} // namespace kestrune
