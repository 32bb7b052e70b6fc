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

} // namespace kestrune
