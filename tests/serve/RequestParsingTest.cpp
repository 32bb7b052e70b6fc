// The bytes of a request the server reads itself: path, Range, a page's charset.

#include "serve/RequestParsing.h"

#include <gtest/gtest.h>

namespace kestrune::serve {
namespace {

// Checks four request helpers against tables of inputs and expected results, with no server
// running: path decoding, the Range header read against a file size, the charset found in a page's
// opening bytes, and the content type chosen from a file name. Each test walks its own table and
// puts the input into SCOPED_TRACE, so a failing row names itself. The checks are EXPECT, so one
// bad row does not hide the rows after it. Fields that mean something for one outcome alone are
// compared for that outcome alone.
TEST(RequestParsing, Paths)
{
    struct Case
    {
        std::string raw;
        RequestPath::Verdict verdict;
        std::string relative;
        // Expected true for "/" and for a path that ends in a slash. The slash itself is dropped,
        // so "/sub/" gives "sub" and true.
        bool folder;
    };
    // The ".." rule applies to a whole segment after percent decoding: "/%2e%2e/x" is Forbidden,
    // while "/a..b/..." passes because neither segment is exactly two dots. An encoded slash is a
    // BadRequest instead of a separator, so "/a%2f..%2fb" does not get a ".." verdict. Decoding
    // must happen once: "%25_0" becomes "%_0", which a second pass would reject as a broken
    // escape.
    const std::vector<Case> cases = {
        {"/", RequestPath::Ok, "", true},
        {"/index.htm", RequestPath::Ok, "index.htm", false},
        {"/ruffle/ruffle.js", RequestPath::Ok, "ruffle/ruffle.js", false},
        {"//a///b/./c", RequestPath::Ok, "a/b/c", false},
        {"/sub/", RequestPath::Ok, "sub", true},
        {"/100%25_0.avi", RequestPath::Ok, "100%_0.avi", false},
        {"/my%20clip%C3%A9.htm", RequestPath::Ok, "my clip\xC3\xA9.htm", false},
        {"/a..b/...", RequestPath::Ok, "a..b/...", false},
        {"/..", RequestPath::Forbidden, "", false},
        {"/a/../b", RequestPath::Forbidden, "", false},
        {"/%2e%2e/x", RequestPath::Forbidden, "", false},
        {"/.%2E/x", RequestPath::Forbidden, "", false},
        {"/a%2f..%2fb", RequestPath::BadRequest, "", false},
        {"/a%00", RequestPath::BadRequest, "", false},
        {"/a%", RequestPath::BadRequest, "", false},
        {"/a%4", RequestPath::BadRequest, "", false},
        {"/a%zz", RequestPath::BadRequest, "", false},
        {"", RequestPath::BadRequest, "", false},
        {"index.htm", RequestPath::BadRequest, "", false},
        {"http://127.0.0.1/index.htm", RequestPath::BadRequest, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        const RequestPath path = DecodeRequestPath(c.raw);
        EXPECT_EQ(path.verdict, c.verdict);
        // A refused row tests the verdict alone; its "" and false say nothing about what the other
        // fields hold.
        if (c.verdict == RequestPath::Ok) {
            EXPECT_EQ(path.relative, c.relative);
            EXPECT_EQ(path.asksForFolder, c.folder);
        }
    }
}

TEST(RequestParsing, Ranges)
{
    struct Case
    {
        std::string header;
        std::uint64_t size;
        ByteRange::Kind kind;
        std::uint64_t first;
        // A count of bytes, not the last position: "bytes=0-9" includes both ends and gives 10.
        std::uint64_t length;
    };
    // An end past the file is cut: 50-5000 of 100 bytes leaves 100 - 50 = 50. A suffix longer than
    // the file starts at 0 and is still Partial. A start at or past the size is Unsatisfiable, but
    // a malformed, reversed or multiple range is Whole. Numbers too big for 64 bits must not wrap:
    // as a start they lie past the file, as an end they are cut. 18446744073709551615 still fits,
    // and adding 1 to it would give 0.
    const std::vector<Case> cases = {
        {"bytes=0-9", 100, ByteRange::Partial, 0, 10},
        {"bytes=90-", 100, ByteRange::Partial, 90, 10},
        {"bytes=-10", 100, ByteRange::Partial, 90, 10},
        {"bytes=-1000", 100, ByteRange::Partial, 0, 100},
        {"bytes=50-5000", 100, ByteRange::Partial, 50, 50},
        {"BYTES = 1-2", 100, ByteRange::Whole, 0, 0}, // not "bytes="
        {"Bytes=1-2", 100, ByteRange::Partial, 1, 2},
        {"bytes= 1 - 2 ", 100, ByteRange::Partial, 1, 2},
        {"bytes=99-99", 100, ByteRange::Partial, 99, 1},
        {"bytes=100-", 100, ByteRange::Unsatisfiable, 0, 0},
        {"bytes=-0", 100, ByteRange::Unsatisfiable, 0, 0},
        {"bytes=0-", 0, ByteRange::Unsatisfiable, 0, 0},
        {"bytes=99999999999999999999999-", 100, ByteRange::Unsatisfiable, 0, 0},
        {"bytes=0-99999999999999999999999", 100, ByteRange::Partial, 0, 100},
        {"bytes=18446744073709551615-", 100, ByteRange::Unsatisfiable, 0, 0},
        {"bytes=5-4", 100, ByteRange::Whole, 0, 0},
        {"bytes=0-1,3-4", 100, ByteRange::Whole, 0, 0},
        {"bytes=-", 100, ByteRange::Whole, 0, 0},
        {"bytes=a-b", 100, ByteRange::Whole, 0, 0},
        {"bytes=1-2x", 100, ByteRange::Whole, 0, 0},
        {"bytes=+1-2", 100, ByteRange::Whole, 0, 0},
        {"items=0-1", 100, ByteRange::Whole, 0, 0},
        {"", 100, ByteRange::Whole, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        const ByteRange range = ParseRangeHeader(c.header, c.size);
        EXPECT_EQ(range.kind, c.kind);
        if (c.kind == ByteRange::Partial) {
            EXPECT_EQ(range.first, c.first);
            EXPECT_EQ(range.length, c.length);
        }
    }
}

TEST(RequestParsing, PageCharsets)
{
    // Names come back in lower case. Since utf-8 is also the fallback, a row expecting it cannot
    // tell a name that was read from the default; a row meant to prove that a tag is read needs
    // another name, as koi8-r does.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<html><head><meta charset=\"utf-8\">", "utf-8"},
        {"<META CHARSET=ISO-8859-1>", "iso-8859-1"},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">", "windows-1252"},
        {"<meta content='text/html;charset = shift_jis' http-equiv='content-type'>", "shift_jis"},
        {"<p>charset=latin1</p>", "utf-8"},                           // not in a meta tag
        {"<meta name=\"description\" content=\"x\">", "utf-8"},       // no charset
        {"<meta charset=\"\"><meta charset=koi8-r>", "koi8-r"},       // the first usable one
        {"<meta charset=\"utf-8\r\nX-Evil: 1\">", "utf-8"},           // stops at what is not a name
        {"<meta charset=\"" + std::string(60, 'a') + "\">", "utf-8"}, // too long to be one
        {"\xEF\xBB\xBF<meta charset=windows-1252>", "utf-8"},         // the byte order mark wins
        {"<meta charset", "utf-8"},
        {"", "utf-8"},
    };
    for (const auto& [head, charset] : cases) {
        SCOPED_TRACE(head);
        EXPECT_EQ(HtmlCharset(head), charset);
    }
}

TEST(RequestParsing, ContentTypes)
{
    // The last extension of the last path part decides, in either case: "core.ruffle.abc.js" is
    // JavaScript, while the dot in the folder "dir.mp4" gives "file" no type.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"index.htm", "text/html; charset=utf-8"},
        {"PAGE.HTML", "text/html; charset=utf-8"},
        {"clip_0.mp4", "video/mp4"},
        {"ruffle/core.ruffle.abc.js", "text/javascript; charset=utf-8"},
        {"ruffle/0a1b.wasm", "application/wasm"},
        {"slate_800.css", "text/css; charset=utf-8"},
        {"fireworks_2.gif", "image/gif"},
        {"sky.JPG", "image/jpeg"},
        {"logo.png", "image/png"},
        {"boats_1.swf", "application/x-shockwave-flash"},
        {"parade_0.avi", "video/x-msvideo"},
        {"talk.wmv", "video/x-ms-wmv"},
        {"data.json", "application/json"},
        {"LICENSE_MIT", "application/octet-stream"},
        {"dir.mp4/file", "application/octet-stream"},
    };
    for (const auto& [name, type] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ContentTypeFor(name), type);
    }
}

} // namespace
} // namespace kestrune::serve
