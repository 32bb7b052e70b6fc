#include "site/TemplateText.h"

#include "SiteTestSupport.h"

#include <gtest/gtest.h>

namespace kestrune::test {
namespace {

struct ReplaceCase
{
    const char* name;
    std::string text;
    std::string placeholder;
    std::string value;
    std::string expected;
    int count;
};

void PrintTo(const ReplaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReplaceAllTest : public ::testing::TestWithParam<ReplaceCase>
{
};

TEST_P(ReplaceAllTest, ReplacesEveryOccurrenceOnce)
{
    const ReplaceCase& c = GetParam();
    std::string text = c.text;
    EXPECT_EQ(ReplaceAll(text, c.placeholder, c.value), c.count);
    EXPECT_EQ(text, c.expected);
}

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

    std::string expanded = c.text;
    EXPECT_EQ(ExpandFirstBlock(expanded, "_B_", "_E_", {{{"x", "1"}}, {{"x", "2"}}}), c.found);
    EXPECT_EQ(expanded, c.afterExpand);
}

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
    EXPECT_TRUE(ExpandFirstBlock(text, "_B_", "_E_", {{{"_A_", "_T_"}, {"_T_", "title"}}}));
    EXPECT_EQ(text, "<[title]>");
}

TEST(ExpandFirstBlock, NoItemsRemovesBlockAndMarkersOnly)
{
    std::string text = "head_B_body_E_tail";
    EXPECT_TRUE(ExpandFirstBlock(text, "_B_", "_E_", {}));
    EXPECT_EQ(text, "headtail");
}

TEST(RemoveBlockMarkers, KeepsEveryBodyAndDropsEveryMarker)
{
    std::string text = "_B_one_E_ and _B_two_E_ _E_";
    RemoveBlockMarkers(text, "_B_", "_E_");
    EXPECT_EQ(text, "one and two ");
}

TEST(TemplateFiles, ReadStopsAtFirstZeroByteAndEmptyFileIsNoError)
{
    TempDir dir;
    RecordingReporter reporter;
    WriteFile(dir / "zero.htm", std::string("abc\0def", 7));
    WriteFile(dir / "empty.htm", "");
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
    EXPECT_FALSE(ReadTemplateFile(dir.path(), text, reporter)); // a folder
    EXPECT_EQ(reporter.errors(), (std::vector<std::string>{"120:" + dir / "missing.htm", "120:" + dir.path()}));
}

TEST(TemplateFiles, WriteReplacesWholeFileByteForByte)
{
    TempDir dir;
    RecordingReporter reporter;
    WriteFile(dir / "page.htm", std::string(1000, 'x'));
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
    if (!MakeReadOnly(dir / "page.htm"))
        GTEST_SKIP() << "the file system cannot make a file read-only for root";
    EXPECT_FALSE(WritePageFile(dir / "page.htm", "new", reporter));
    EXPECT_EQ(ReadFile(dir / "page.htm"), "old");
    EXPECT_EQ(reporter.errors(), std::vector<std::string>{"119:" + dir / "page.htm"});
}

} // namespace
} // namespace kestrune::test
