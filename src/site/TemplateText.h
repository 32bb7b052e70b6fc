#pragma once
// Text operations that turn a template file into a page: placeholders replaced,
// marked blocks removed, kept or repeated. Page text is bytes, read and written as
// they stand: no encoding, line-ending or HTML conversion anywhere.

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

// Keeps every block's body and drops every begin and end marker.
void RemoveBlockMarkers(std::string& text, std::string_view beginMarker, std::string_view endMarker);

// Deletes the first block, markers included. False, text unchanged, when a marker is
// missing or the first end marker stands before the first begin marker (a damaged
// template).
bool RemoveFirstBlock(std::string& text, std::string_view beginMarker, std::string_view endMarker);

// One copy of a block's body: the (placeholder, value) pairs applied to it in order.
using BlockItem = std::vector<std::pair<std::string, std::string>>;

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
void ShowFileError(SiteReporter& reporter, int stringId, const std::string& path);

} // namespace kestrune
