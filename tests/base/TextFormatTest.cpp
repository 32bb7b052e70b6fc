/*
 * Pins down the exact text of the formatting functions with tables of inputs and expected outputs.
 * Filling in arguments runs as a parameterized suite, so each row is reported under its own name;
 * the number formats loop over local arrays and print the input that failed. The two duration
 * tables differ below one second: 0.4 seconds left gives no text, while a length of 0.49 seconds
 * reads 0:00.
 */
#include "base/TextFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kestrune {
namespace {

struct FillCase
{
    // Becomes part of the test's name through the generator below, so it must be unique in the
    // table and hold only letters, digits and underscores.
    const char* name;
    const char* text;
    std::vector<std::string> args;
    const char* expected;
};

class FillArgumentsTest : public ::testing::TestWithParam<FillCase>
{
};

TEST_P(FillArgumentsTest, FillsEachPlaceInTurn)
{
    EXPECT_EQ(FillArguments(GetParam().text, GetParam().args), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, FillArgumentsTest,
    ::testing::Values(
        FillCase{"one", "The file '%s' could not be read.", {"a.avi"}, "The file 'a.avi' could not be read."},
        FillCase{"two_in_order", "%s of %s", {"1 KB", "2 KB"}, "1 KB of 2 KB"},
        // A name that holds "%s" is a name, not a place to fill.
        FillCase{"argument_not_read_again", "%s and %s", {"50%s.avi", "b"}, "50%s.avi and b"},
        FillCase{"more_places_than_args", "%s of %s", {"1"}, "1 of %s"},
        FillCase{"more_args_than_places", "Copying %s", {"a", "b"}, "Copying a"},
        FillCase{"no_place", "Cancel", {"a"}, "Cancel"},
        FillCase{"percent_alone_stays", "100% of %s", {"x"}, "100% of x"},
        FillCase{"empty_argument", "'%s'", {""}, "''"}),
    [](const ::testing::TestParamInfo<FillCase>& info) { return info.param.name; });

TEST(FillArguments, TakesViewsToo)
{
    EXPECT_EQ(FillArguments("%s/%s", {std::string_view("a"), std::string_view("b")}), "a/b");
}

TEST(FormatByteSize, UnitsOf1024WithFixedDecimals)
{
    // The unit is chosen from the byte count before rounding: 2^20 - 1 is still below a megabyte,
    // so its 1023.999 KB print as 1024.0 KB. Nothing larger than GB is used, so the largest 64-bit
    // value comes out as 2^34 GB.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 bytes"},
        {1023, "1023 bytes"},
        {1024, "1.0 KB"},
        {1536, "1.5 KB"},
        {13841203, "13.2 MB"},
        {(1ull << 20) - 1, "1024.0 KB"},
        {1ull << 30, "1.00 GB"},
        {1342177280, "1.25 GB"},
        {std::numeric_limits<std::uint64_t>::max(), "17179869184.00 GB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(FormatByteSize(bytes), text) << bytes;
}

TEST(FormatTimeLeft, MinutesThenHours)
{
    const std::pair<double, const char*> cases[] = {
        {0, ""},
        {0.4, ""},
        {-5, ""},
        {std::nan(""), ""},
        {std::numeric_limits<double>::infinity(), ""},
        {1, "0:01"},
        {65.4, "1:05"},
        {3599.4, "59:59"},
        {3600, "1:00:00"},
        {3723, "1:02:03"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(FormatTimeLeft(seconds), text) << seconds;
}

// A length is rounded as players show it and never left out when it is known, also
// under a second, where a time left says nothing.
TEST(FormatLength, NearestSecondNeverBlankWhenKnown)
{
    // Rounding comes before the split into minutes and hours, so the carry goes through: 59.5
    // becomes 60 seconds and reads 1:00, not 0:60.
    const std::pair<double, const char*> cases[] = {
        {0, ""},        {-1, ""},       {std::nan(""), ""},  {std::numeric_limits<double>::infinity(), ""},
        {0.04, "0:00"}, {0.49, "0:00"}, {0.5, "0:01"},       {0.96, "0:01"},
        {1.49, "0:01"}, {59.5, "1:00"}, {3599.6, "1:00:00"}, {3723.2, "1:02:03"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(FormatLength(seconds), text) << seconds;
}

} // namespace
} // namespace kestrune
