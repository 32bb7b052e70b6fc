#pragma once
// Separator rules in one place. The native separator is '/' here; the design's
// backslash conversions become "the other separator turns into the native one".

#include <string>

namespace kestrune {

inline constexpr char kNativeSeparator = '/';
inline constexpr char kOtherSeparator = '\\';

inline bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Every other separator turned into the native one.
std::string MakeSeparatorsNative(std::string path);

// The path with a native separator appended unless it already ends in either
// separator; empty stays empty.
std::string AppendSeparator(std::string path);

// The one split of a path, at its last native separator: the file name after it (all
// of path without one) and the folder up to and including it (empty without one).
std::string FileNamePart(const std::string& path);
std::string FolderPart(const std::string& path);

} // namespace kestrune
