/*
 * Checks how a Message becomes text. A Message holds a text id, the arguments for its placeholders
 * and a list of reasons, which are Messages themselves. FormatMessage takes each text from the
 * lookup it is given, here Shouted, while BuiltInText uses the built-in English ones.
 */
#include "res/StringTable.h"

#include <gtest/gtest.h>

#include <map>

namespace kestrune::res {
namespace {

// A language of its own, so that the test sees every text come through the lookup.
std::string Shouted(StringId id)
{
    static const std::map<StringId, std::string> kTexts{
        {IDS_PUB_READ_RECORD, "RECORD %s UNREADABLE"},
        {IDS_PUB_ANSWER, "%s"},
        {IDS_PUB_FILES_FAILED, "%s OF %s FAILED:"},
        {IDS_PUB_FILE_FAILED, "%s"},
        {IDS_PUB_FILE_CHANGED, "CHANGED."},
    };
    const auto found = kTexts.find(id);
    // An id without an entry gives an empty text.
    return found == kTexts.end() ? std::string() : found->second;
}

TEST(Message, ReasonsFollowAfterAColon)
{
    // The argument fills the one placeholder, then the reason's own text follows after a colon and
    // a space.
    const Message m{
        IDS_PUB_READ_RECORD, {".kestrune-publish.json"}, {{IDS_PUB_ANSWER, {"Couldn't connect to server"}}}};
    EXPECT_EQ(BuiltInText(m),
              "The publish record .kestrune-publish.json could not be read: Couldn't connect to server");
    EXPECT_EQ(FormatMessage(m, Shouted), "RECORD .kestrune-publish.json UNREADABLE: Couldn't connect to server");
}

TEST(Message, AListTextTakesItsReasonsOnePerLine)
{
    // "2" and "5" fill the two placeholders in order. Each failed file is a reason with a reason
    // of its own, which stays on the file's line.
    const Message m{IDS_PUB_FILES_FAILED,
                    {"2", "5"},
                    {{IDS_PUB_FILE_FAILED, {"sub/page.htm"}, {{IDS_PUB_ANSWER, {"Permission denied"}}}},
                     {IDS_PUB_FILE_FAILED, {"a.mp4"}, {{IDS_PUB_FILE_CHANGED}}}}};
    EXPECT_EQ(BuiltInText(m), "2 of 5 files could not be published; the server keeps its previous record:\n"
                              "  sub/page.htm: Permission denied\n"
                              "  a.mp4: The file changed while it was being sent; publish again.");
    EXPECT_EQ(FormatMessage(m, Shouted), "2 OF 5 FAILED:\n  sub/page.htm: Permission denied\n  a.mp4: CHANGED.");
}

TEST(Message, NestedListsIndentTheirLines)
{
    // The inner list is a reason of the outer one, so its heading is indented by two spaces and
    // its own line by four.
    const Message inner{IDS_PUB_FILES_FAILED, {"1", "1"}, {{IDS_PUB_FILE_FAILED, {"x"}}}};
    const Message outer{IDS_PUB_FILES_FAILED, {"1", "2"}, {inner}};
    EXPECT_EQ(FormatMessage(outer, Shouted), "1 OF 2 FAILED:\n  1 OF 1 FAILED:\n    x");
}

TEST(Message, EmptyIsNoText)
{
    EXPECT_TRUE(Message().Empty());
    EXPECT_EQ(BuiltInText(Message()), "");
}

TEST(Message, ArgumentsAreNotReadAgain)
{
    // A server's answer may hold "%s"; it is shown as it came.
    EXPECT_EQ(BuiltInText({IDS_PUB_HTTP_ANSWER, {"403 AccessDenied: %s"}}),
              "The server answered HTTP 403 AccessDenied: %s.");
}

} // namespace
} // namespace kestrune::res
