#include "convert/PlayableDecision.h"

#include "base/AsciiText.h"
#include "site/SiteWriter.h"

namespace kestrune {

bool BrowserPlaysAsIs(const std::string& videoPath)
{
    const size_t dot = videoPath.rfind('.');
    const size_t slash = videoPath.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    const std::string ext = videoPath.substr(dot + 1);
    for (const char* playable : {"mp4", "m4v", "webm"})
        if (EqualsIgnoringAsciiCase(ext, playable))
            return true;
    return false;
}

bool NeedsPlayableCopy(const std::string& videoPath)
{
    return VideoKindOf(videoPath) == VideoKind::MediaPlayer && !BrowserPlaysAsIs(videoPath);
}

} // namespace kestrune
