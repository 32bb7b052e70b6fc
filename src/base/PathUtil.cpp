/*
 * Works on path text only and asks nothing of the file system. FileNamePart and FolderPart cut at
 * the same place, so folder plus name gives the path back: "img/a.png" splits into "img/" and
 * "a.png". They do not cut at a backslash, so such paths need MakeSeparatorsNative first.
 */
#include "base/PathUtil.h"

namespace kestrune {

std::string MakeSeparatorsNative(std::string path)
{
    for (char& c : path)
        if (c == kOtherSeparator)
            c = kNativeSeparator;
    return path;
}

std::string AppendSeparator(std::string path)
{
    if (!path.empty() && !IsSeparator(path.back()))
        path += kNativeSeparator;
    return path;
}

std::string FileNamePart(const std::string& path)
{
    const std::size_t sep = path.rfind(kNativeSeparator);
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

std::string FolderPart(const std::string& path)
{
    const std::size_t sep = path.rfind(kNativeSeparator);
    return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

} // namespace kestrune
