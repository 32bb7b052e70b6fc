#pragma once
// Texts made for people: a message's "%s" places filled in, a byte count and a time
// left written short. One rule each for the wizard, Ferrolink and kestrune-cli.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune {

// text with each "%s" in turn replaced by the next argument. An argument is never read
// again, so a "%s" inside a file name stays as it is; places beyond the arguments stay
// "%s", arguments beyond the places are dropped.
std::string FillArguments(std::string_view text, const std::vector<std::string>& args);
std::string FillArguments(std::string_view text, std::initializer_list<std::string_view> args);

// "512 bytes", "13.2 KB", "13.2 MB", "1.25 GB" (units of 1024; one decimal, two in GB).
std::string FormatByteSize(std::uint64_t bytes);

// "4:05" (minutes and seconds), "1:02:03" from an hour on; empty below one second and
// for a time that is not a number.
std::string FormatTimeLeft(double seconds);

// A video's length as players show it, to the nearest second: "0:00" for a clip shorter
// than half a second, "0:01", "4:05", "1:02:03". Never empty for a length that is known;
// empty for 0 (not known), a negative length and one that is not a number.
std::string FormatLength(double seconds);

} // namespace kestrune
