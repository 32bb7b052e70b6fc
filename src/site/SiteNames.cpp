/*
 * Derives the file names of a video entry in a site from its source path and its list index. Page
 * and copy names are built from the path; the playable copy and poster names are cut from the page
 * name, so a change there carries over to both.
 */
#include "site/SiteNames.h"

#include "base/PathUtil.h"

namespace kestrune {

std::string MakeVideoPageName(const std::string& videoFile, int index)
{
    std::string name = FileNamePart(MakeSeparatorsNative(videoFile));
    if (const size_t dot = name.rfind('.'); dot != std::string::npos)
        name.erase(dot);
    return name + "_" + std::to_string(index) + ".htm";
}

std::string MakeVideoCopyName(const std::string& videoFile, int index)
{
    std::string name = FileNamePart(MakeSeparatorsNative(videoFile));
    const std::string tag = "_" + std::to_string(index);
    if (const size_t dot = name.rfind('.'); dot != std::string::npos)
        name.insert(dot, tag);
    else
        name += tag;
    return name;
}

std::string MakePlayableCopyName(const std::string& videoFile, int index)
{
    std::string name = MakeVideoPageName(videoFile, index);
    // The four characters cut off are ".htm", which MakeVideoPageName puts at the end of every
    // name.
    return name.substr(0, name.size() - 4) + ".play.mp4";
}

std::string MakePosterName(const std::string& videoFile, int index)
{
    std::string name = MakeVideoPageName(videoFile, index);
    return name.substr(0, name.size() - 4) + ".poster.jpg";
}

} // namespace kestrune
