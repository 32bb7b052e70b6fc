#pragma once
// Text operations that turn a template file into a page: placeholders replaced,
// marked blocks removed, kept or repeated. Page text is bytes, read and written as
// they stand: no encoding or line-ending conversion. Values that come from the user
// (file names, titles, the description) go in through ReplaceInPage, spelled for the
// place they land in, so that none of them is ever read as markup or as an address
// of its own.

#include "res/StringTable.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrune {

class SiteReporter;

// Replaces every occurrence of placeholder by value and answers how many there
// were. The scan continues after each inserted value, so a value that holds its own
// placeholder never loops. An empty placeholder changes nothing.
int ReplaceAll(std::string& text, std::string_view placeholder, std::string_view value);

// A value from the user for a page. Its spelling is chosen where it lands (see
// ReplaceInPage); the kind says what it is.
struct PageValue
{
    enum Kind
    {
        // A file in the site folder: an address in address attributes, text elsewhere.
        FileName,
        // Text typed by the user: always text, never markup.
        Text,
        // Text whose line breaks become "<br>" in element text.
        Lines,
    };
    Kind kind = Text;
    std::string value;

    static PageValue OfFileName(std::string name) { return {FileName, std::move(name)}; }
    static PageValue OfText(std::string text) { return {Text, std::move(text)}; }
    static PageValue OfLines(std::string text) { return {Lines, std::move(text)}; }
};

// ReplaceAll for a value from the user, the page read as HTML to learn where each
// occurrence stands:
// - in an address attribute (href, src, data, poster, a <param>'s value, ...), a file
//   name is written as FileNameUrl gives it; a text as EscapeHtml gives it;
// - in any other attribute value, in element text, in a comment, a <title> or a
//   <script>, as EscapeHtml gives it (EscapeHtmlLines for Lines in element text); an
//   unquoted attribute value also gets its blanks, '=' and '`' as references;
// - anywhere else inside a tag, percent-encoded, so it cannot add an attribute.
// Answers how many there were. Values never change how the rest of the page reads, so
// the order of several calls does not matter for the spelling.
int ReplaceInPage(std::string& text, std::string_view placeholder, const PageValue& value);

// Keeps every block's body and drops every begin and end marker.
void RemoveBlockMarkers(std::string& text, std::string_view beginMarker, std::string_view endMarker);

// Deletes the first block, markers included. False, text unchanged, when a marker is
// missing or the first end marker stands before the first begin marker (a damaged
// template).
bool RemoveFirstBlock(std::string& text, std::string_view beginMarker, std::string_view endMarker);

// One copy of a block's body: the (placeholder, value) pairs applied to it in order,
// each as ReplaceInPage does where the block stands in the page.
using BlockItem = std::vector<std::pair<std::string, PageValue>>;

// Replaces the first block by one filled copy of its body per item, in order (no
// items: the block just goes). Same false answers as RemoveFirstBlock.
bool ExpandFirstBlock(std::string& text, std::string_view beginMarker, std::string_view endMarker,
                      const std::vector<BlockItem>& items);

// Reads a whole template; the text ends at its first zero byte. On failure shows
// message 120 naming path and answers false.
bool ReadTemplateFile(const std::string& path, std::string& text, SiteReporter& reporter);

// Creates or replaces the file with exactly these bytes. On failure shows message 119
// naming path and answers false (a page that failed half-way may stay, truncated).
bool WritePageFile(const std::string& path, std::string_view text, SiteReporter& reporter);

// The error box about one file, through the reporter.
void ShowFileError(SiteReporter& reporter, res::StringId stringId, const std::string& path);

} // namespace kestrune
