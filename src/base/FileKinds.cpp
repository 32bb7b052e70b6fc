/*
 * Classifies files by extension alone, without opening them. The kind and picture tests both go
 * through ExtensionOf and compare without ASCII case.
 */
#include "base/FileKinds.h"

#include "base/AsciiText.h"

namespace kestrune {

std::string_view ExtensionOf(std::string_view path)
{
    // The dot may lie in a folder name: "a.b/clip" gives "b/clip", which matches no listed
    // extension and so counts as MediaPlayer.
    const std::size_t dot = path.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
}

VideoKind VideoKindOf(std::string_view videoPath)
{
    const std::string_view ext = ExtensionOf(videoPath);
    if (EqualsIgnoringAsciiCase(ext, "swf"))
        return VideoKind::Flash;
    if (EqualsIgnoringAsciiCase(ext, "gif"))
        return VideoKind::Gif;
    return VideoKind::MediaPlayer;
}

bool IsPictureFileName(std::string_view name)
{
    const std::string_view ext = ExtensionOf(name);
    for (std::string_view picture : {"jpg", "jpeg", "gif", "bmp", "png"})
        if (EqualsIgnoringAsciiCase(ext, picture))
            return true;
    return false;
}

} // namespace kestrune
