/*
 * Checks how values are put into page templates, from plain replacement through marked blocks to
 * replacement that depends on the place in the HTML. The text functions change the string they are
 * given, so each table test works on a copy of its case. A PageValue carries its kind along with
 * its text, and kind and place together decide the spelling. The file tests cover reading a
 * template and writing a page, with failures collected by a RecordingReporter as message number
 * and path.
 */
#include "site/TemplateText.h"

#include "SiteTestSupport.h"

#include <gtest/gtest.h>

namespace kestrune::test {
namespace {

struct ReplaceCase
{
    // Becomes part of the test name, so it must be unique within the table and hold only letters,
    // digits and underscores.
    const char* name;
    std::string text;
    std::string placeholder;
    std::string value;
    std::string expected;
    // Number of replacements made, which ReplaceAll returns.
    int count;
};

// GoogleTest finds this overload through the type's namespace and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const ReplaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReplaceAllTest : public ::testing::TestWithParam<ReplaceCase>
{
};

// The search goes on behind the inserted value. A value that holds its own placeholder is
// therefore replaced once, where a search from the start again would never end.
TEST_P(ReplaceAllTest, ReplacesEveryOccurrenceOnce)
{
    const ReplaceCase& c = GetParam();
    std::string text = c.text;
    EXPECT_EQ(ReplaceAll(text, c.placeholder, c.value), c.count);
    EXPECT_EQ(text, c.expected);
}

// Matches do not overlap: in "aaaa" the placeholder "aa" is found at 0 and 2, which gives "bb" and
// a count of 2. An empty placeholder would match everywhere, so it counts as no match. Only the
// full pair "\r\n" becomes a break; either character alone stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceAllTest,
    ::testing::Values(ReplaceCase{"ThreeTimes", "_X_ a _X_ b _X_", "_X_", "v", "v a v b v", 3},
                      ReplaceCase{"ValueHoldsItsOwnPlaceholder", "<_INSERT_TITLE_TEXT_>", "_INSERT_TITLE_TEXT_",
                                  "a _INSERT_TITLE_TEXT_ b", "<a _INSERT_TITLE_TEXT_ b>", 1},
                      ReplaceCase{"EmptyValueDeletes", "a_X_b", "_X_", "", "ab", 1},
                      ReplaceCase{"EmptyPlaceholderChangesNothing", "abc", "", "zz", "abc", 0},
                      ReplaceCase{"NoOccurrence", "abc", "_X_", "zz", "abc", 0},
                      ReplaceCase{"CaseMatters", "_x_", "_X_", "v", "_x_", 0},
                      ReplaceCase{"NoOverlap", "aaaa", "aa", "b", "bb", 2},
                      ReplaceCase{"CrLfBecomesBreak", "one\r\ntwo", "\r\n", "<br>", "one<br>two", 1},
                      ReplaceCase{"LoneLineFeedStays", "one\ntwo", "\r\n", "<br>", "one\ntwo", 0},
                      ReplaceCase{"LoneCarriageReturnStays", "one\rtwo", "\r\n", "<br>", "one\rtwo", 0},
                      ReplaceCase{"Utf8TextAround", "\xc3\xa9_X_\xc3\xa9", "_X_", "\xe2\x82\xac",
                                  "\xc3\xa9\xe2\x82\xac\xc3\xa9", 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct BlockCase
{
    const char* name;
    std::string text;
    // Expected result of both functions; where it is false, the text must come back unchanged.
    bool found;
    std::string afterRemove;
    std::string afterExpand; // two items: x=1 and x=2
};

void PrintTo(const BlockCase& c, std::ostream* os)
{
    *os << c.name;
}

class BlockTest : public ::testing::TestWithParam<BlockCase>
{
};

TEST_P(BlockTest, RemoveAndExpandFirstBlock)
{
    const BlockCase& c = GetParam();
    std::string removed = c.text;
    EXPECT_EQ(RemoveFirstBlock(removed, "_B_", "_E_"), c.found);
    EXPECT_EQ(removed, c.afterRemove);

    // Starts again from the case's text, because the removal above has already changed its own
    // copy.
    std::string expanded = c.text;
    EXPECT_EQ(
        ExpandFirstBlock(expanded, "_B_", "_E_", {{{"x", PageValue::OfText("1")}}, {{"x", PageValue::OfText("2")}}}),
        c.found);
    EXPECT_EQ(expanded, c.afterExpand);
}

// The body is written once per item: "[x]" with x=1 and x=2 gives "[1][2]", and the markers go.
// Only the first block is touched, and it closes at the first end marker after its begin, so the
// later "_E_" in "_B_x_E_y_E_" stays as text.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockTest,
    ::testing::Values(BlockCase{"OneBlock", "a_B_[x]_E_z", true, "az", "a[1][2]z"},
                      BlockCase{"SecondBlockStaysVerbatim", "_B_x_E_|_B_x_E_", true, "|_B_x_E_", "12|_B_x_E_"},
                      BlockCase{"MissingEnd", "a_B_x", false, "a_B_x", "a_B_x"},
                      BlockCase{"MissingBegin", "ax_E_", false, "ax_E_", "ax_E_"},
                      BlockCase{"EndBeforeBeginIsDamaged", "_E_x_B_y", false, "_E_x_B_y", "_E_x_B_y"},
                      BlockCase{"LeftoverEndMarkerStays", "_B_x_E_y_E_", true, "y_E_", "12y_E_"},
                      BlockCase{"EmptyBody", "a_B__E_b", true, "ab", "ab"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExpandFirstBlock, AppliesPairsInItemOrderAndSeesEarlierValues)
{
    // The second pair of an item sees the text the first one inserted.
    std::string text = "<_B_[_A_]_E_>";
    // "[_A_]" becomes "[_T_]" and then "[title]". With the pairs swapped, "_T_" would be looked
    // for too early and would stay in the page.
    EXPECT_TRUE(ExpandFirstBlock(text, "_B_", "_E_",
                                 {{{"_A_", PageValue::OfText("_T_")}, {"_T_", PageValue::OfText("title")}}}));
    EXPECT_EQ(text, "<[title]>");
}

TEST(ExpandFirstBlock, SpellsValuesForWhereTheBlockStandsInThePage)
{
    // The block starts inside an attribute value and a comment: the body alone would
    // read as text.
    std::string text = "<a href=\"_B__N_\">_T_</a>_E_ <!--_B_ --><b title=_T_>_E_";
    // One item serves both blocks; the second block has no "_N_", and a pair without a match
    // changes nothing.
    const BlockItem item = {{"_N_", PageValue::OfFileName("a:b c")}, {"_T_", PageValue::OfText("x y")}};
    // The first block starts inside href, so the file name is percent-encoded. It also gets "./"
    // in front, since "a:" would otherwise read as a URL scheme.
    EXPECT_TRUE(ExpandFirstBlock(text, "_B_", "_E_", {item}));
    // Each call expands one block, so the second needs its own call. Its body closes the comment
    // and opens a tag, and in the unquoted title the space must become "&#32;" or the value would
    // end there.
    EXPECT_TRUE(ExpandFirstBlock(text, "_B_", "_E_", {item}));
    EXPECT_EQ(text, "<a href=\"./a%3Ab%20c\">x y</a> <!-- --><b title=x&#32;y>");
}

struct PlaceCase
{
    const char* name;
    // Holds the markup around "_V_" as well, since that markup decides the spelling.
    std::string page;
    PageValue value;
    std::string expected;
};

void PrintTo(const PlaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReplaceInPageTest : public ::testing::TestWithParam<PlaceCase>
{
};

TEST_P(ReplaceInPageTest, SpellsTheValueForItsPlace)
{
    const PlaceCase& c = GetParam();
    std::string text = c.page;
    // Each occurrence is judged by its own place, so one call can fill several attributes.
    ReplaceInPage(text, "_V_", c.value);
    EXPECT_EQ(text, c.expected);
}

// Mixes a scheme-like "a:", both quotes, angle brackets, an ampersand and a space, each of which
// can break at least one of the places below.
const std::string kHostile = "a:\"'<b>&c d.avi";

// File names are percent-encoded in address attributes and in the value of a param; OfText is only
// escaped there, so its colon and space stay. Inside a comment "-->" becomes "--&gt;" and cannot
// end it, and between attributes "=" is encoded so that no new attribute arises. Markup inside a
// script or comment must not be taken for a tag, nor a "<" that no letter follows. Line breaks
// become "<br>" in element text only.
INSTANTIATE_TEST_SUITE_P(
    Places, ReplaceInPageTest,
    ::testing::Values(
        PlaceCase{"ElementText", "<p>_V_</p>", PageValue::OfFileName(kHostile),
                  "<p>a:&quot;&#39;&lt;b&gt;&amp;c d.avi</p>"},
        PlaceCase{"AddressAttribute", "<a href=\"_V_\">", PageValue::OfFileName(kHostile),
                  "<a href=\"./a%3A%22%27%3Cb%3E%26c%20d.avi\">"},
        PlaceCase{"AddressAttributeAnyCaseSingleQuoted", "<IMG SRC='_V_'>", PageValue::OfFileName("x y"),
                  "<IMG SRC='x%20y'>"},
        PlaceCase{"AddressAttributeUnquoted", "<embed src=_V_ width=1>", PageValue::OfFileName("x y"),
                  "<embed src=x%20y width=1>"},
        PlaceCase{"ObjectDataAndPoster", "<object data=\"_V_\"><video poster=\"_V_\">", PageValue::OfFileName("#1"),
                  "<object data=\"%231\"><video poster=\"%231\">"},
        PlaceCase{"ParamValue", "<param name=\"movie\" value=\"_V_\">", PageValue::OfFileName("a b"),
                  "<param name=\"movie\" value=\"a%20b\">"},
        PlaceCase{"ValueOfAnotherElementIsText", "<input value=\"_V_\">", PageValue::OfFileName("a b"),
                  "<input value=\"a b\">"},
        PlaceCase{"OtherAttributeIsText", "<img alt=\"_V_\" title='_V_'>", PageValue::OfFileName("\"'<"),
                  "<img alt=\"&quot;&#39;&lt;\" title='&quot;&#39;&lt;'>"},
        PlaceCase{"UnquotedAttributeText", "<img alt=_V_>", PageValue::OfText("a=b `c`\td"),
                  "<img alt=a&#61;b&#32;&#96;c&#96;&#9;d>"},
        PlaceCase{"BetweenAttributesCannotAddOne", "<img _V_ src=x>", PageValue::OfText("onerror=alert(1)"),
                  "<img onerror%3Dalert%281%29 src=x>"},
        PlaceCase{"TitleAndScriptAreText", "<title>_V_</title><script>var s='_V_';</script>",
                  PageValue::OfText("</script>'"),
                  "<title>&lt;/script&gt;&#39;</title><script>var s='&lt;/script&gt;&#39;';</script>"},
        PlaceCase{"AfterScriptEndsTextAgain", "<script>if (a<b) x='<a href=';</script><a href=\"_V_\">",
                  PageValue::OfFileName("a b"), "<script>if (a<b) x='<a href=';</script><a href=\"a%20b\">"},
        PlaceCase{"InsideComment", "<!-- <a href=\"_V_\"> -->", PageValue::OfFileName("-->x"),
                  "<!-- <a href=\"--&gt;x\"> -->"},
        PlaceCase{"AfterComment", "<!-- > --><a href=\"_V_\">", PageValue::OfFileName("a b"),
                  "<!-- > --><a href=\"a%20b\">"},
        PlaceCase{"TextInAddressAttributeIsEscapedOnly", "<a href=\"_V_\">", PageValue::OfText("a:b c\""),
                  "<a href=\"a:b c&quot;\">"},
        PlaceCase{"LinesInText", "<p>_V_</p>", PageValue::OfLines("a<\r\nb"), "<p>a&lt;<br>b</p>"},
        PlaceCase{"LinesInAttributeKeepNoBreakTag", "<meta content=\"_V_\">", PageValue::OfLines("a\r\nb"),
                  "<meta content=\"a\r\nb\">"},
        PlaceCase{"NotATag", "a < _V_ <_V_ 1<2", PageValue::OfText("<"), "a < &lt; <&lt; 1<2"},
        PlaceCase{"AfterEndTagText", "<a href=\"x\"></a>_V_", PageValue::OfText("\""), "<a href=\"x\"></a>&quot;"}),
    [](const auto& info) { return std::string(info.param.name); });

// Zero items means zero copies of the body, yet the result is true because a block was found.
TEST(ExpandFirstBlock, NoItemsRemovesBlockAndMarkersOnly)
{
    std::string text = "head_B_body_E_tail";
    EXPECT_TRUE(ExpandFirstBlock(text, "_B_", "_E_", {}));
    EXPECT_EQ(text, "headtail");
}

TEST(RemoveBlockMarkers, KeepsEveryBodyAndDropsEveryMarker)
{
    // The last "_E_" has no begin marker and must go too; the space before it stays.
    std::string text = "_B_one_E_ and _B_two_E_ _E_";
    RemoveBlockMarkers(text, "_B_", "_E_");
    EXPECT_EQ(text, "one and two ");
}

TEST(TemplateFiles, ReadStopsAtFirstZeroByteAndEmptyFileIsNoError)
{
    TempDir dir;
    RecordingReporter reporter;
    // The length is given because a string built from the literal alone would end at the zero
    // byte.
    WriteFile(dir / "zero.htm", std::string("abc\0def", 7));
    WriteFile(dir / "empty.htm", "");
    // Old content shows whether the read replaces the text or appends to it; the empty file below
    // must clear "abc" in the same way.
    std::string text = "stale";
    EXPECT_TRUE(ReadTemplateFile(dir / "zero.htm", text, reporter));
    EXPECT_EQ(text, "abc");
    EXPECT_TRUE(ReadTemplateFile(dir / "empty.htm", text, reporter));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(reporter.events.empty());
}

TEST(TemplateFiles, UnreadableTemplateIsMessage120NamingIt)
{
    TempDir dir;
    RecordingReporter reporter;
    std::string text;
    EXPECT_FALSE(ReadTemplateFile(dir / "missing.htm", text, reporter));
    // Linux lets a folder be opened for reading and fails only at the read itself, so a check of
    // the open alone would miss this case.
    EXPECT_FALSE(ReadTemplateFile(dir.path(), text, reporter)); // a folder
    // One message per failed call, in call order.
    EXPECT_EQ(reporter.errors(), (std::vector<std::string>{"120:" + dir / "missing.htm", "120:" + dir.path()}));
}

TEST(TemplateFiles, WriteReplacesWholeFileByteForByte)
{
    TempDir dir;
    RecordingReporter reporter;
    // Much longer than the new content, so any tail left of the old page would show.
    WriteFile(dir / "page.htm", std::string(1000, 'x'));
    // Six bytes, with the zero counted. Writing keeps what follows the zero, unlike
    // ReadTemplateFile, so the result is read back with ReadFile.
    const std::string bytes("a\r\nb\0c", 6);
    EXPECT_TRUE(WritePageFile(dir / "page.htm", bytes, reporter));
    EXPECT_EQ(ReadFile(dir / "page.htm"), bytes);
    EXPECT_TRUE(reporter.events.empty());
}

TEST(TemplateFiles, WritingOverReadOnlyFileIsMessage119NamingIt)
{
    TempDir dir;
    RecordingReporter reporter;
    WriteFile(dir / "page.htm", "old");
    // Root may write to a file whose permission bits forbid it, so the test is skipped where the
    // file cannot be protected.
    if (!MakeReadOnly(dir / "page.htm"))
        GTEST_SKIP() << "the file system cannot make a file read-only for root";
    EXPECT_FALSE(WritePageFile(dir / "page.htm", "new", reporter));
    // A failed write must leave the old page whole, not emptied.
    EXPECT_EQ(ReadFile(dir / "page.htm"), "old");
    EXPECT_EQ(reporter.errors(), std::vector<std::string>{"119:" + dir / "page.htm"});
}

} // namespace
} // namespace kestrune::test
