/*
 * Turns message templates, byte counts and durations into short text for people. Both
 * FillArguments overloads run through one template, and both time functions share one formatter
 * and differ in the smallest value they accept. No state is kept between calls.
 */
#include "base/TextFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kestrune {
namespace {

template <class Range> std::string Fill(std::string_view text, const Range& args)
{
    std::string out;
    out.reserve(text.size());
    auto next = args.begin();
    for (std::size_t at = text.find("%s"); at != std::string_view::npos && next != args.end(); at = text.find("%s")) {
        out.append(text.substr(0, at));
        out.append(*next++);
        // The search goes on behind the place just filled, never inside the argument: "%s %s" with
        // {"%s", "b"} gives "%s b".
        text.remove_prefix(at + 2);
    }
    out.append(text);
    return out;
}

} // namespace

std::string FillArguments(std::string_view text, const std::vector<std::string>& args)
{
    return Fill(text, args);
}

std::string FillArguments(std::string_view text, std::initializer_list<std::string_view> args)
{
    return Fill(text, args);
}

std::string FormatByteSize(std::uint64_t bytes)
{
    if (bytes < 1024)
        return std::to_string(bytes) + " bytes";
    // Whole numbers only, so the text does not change with the locale's decimal mark.
    const auto decimal = [](std::uint64_t value, int shift, int places, const char* unit) {
        const std::uint64_t scale = places == 1 ? 10 : 100;
        // 13516 bytes at shift 10 and one place: 135160 / 1024 is 131.99, rounded to 132 and split
        // into "13" and "2".
        const long double exact = static_cast<long double>(value) * scale / static_cast<long double>(1ull << shift);
        const auto rounded = static_cast<std::uint64_t>(std::llround(exact));
        std::string digits = std::to_string(rounded % scale);
        // Restores zeros the remainder lost: 105 hundredths leave 5, which must read "05" for 1.05
        // GB.
        digits.insert(0, static_cast<std::size_t>(places) - digits.size(), '0');
        return std::to_string(rounded / scale) + "." + digits + " " + unit;
    };
    if (bytes < (1ull << 20))
        return decimal(bytes, 10, 1, "KB");
    if (bytes < (1ull << 30))
        return decimal(bytes, 20, 1, "MB");
    return decimal(bytes, 30, 2, "GB");
}

namespace {

std::string MinutesAndSeconds(double seconds)
{
    // The cap keeps huge finite values within what llround can return.
    const auto whole = static_cast<long long>(std::llround(std::min(seconds, 1e9)));
    char text[40];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

} // namespace

std::string FormatTimeLeft(double seconds)
{
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(seconds >= 1) || !std::isfinite(seconds))
        return {};
    return MinutesAndSeconds(seconds);
}

std::string FormatLength(double seconds)
{
    if (!(seconds > 0) || !std::isfinite(seconds))
        return {};
    return MinutesAndSeconds(seconds);
}

} // namespace kestrune
