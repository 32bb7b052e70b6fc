#include "convert/PlayableDecision.h"

#include "media/MediaInfo.h"
#include "media/PlaybackDecision.h"
#include "site/SiteWriter.h"

namespace kestrune {

bool BrowserPlaysAsIs(const std::string& videoPath)
{
    // The codecs the header names decide, not the file name: a ".mp4" may hold HEVC and
    // a ".mkv" H.264. An MP4 whose index sits at the end also gets a copy, so that
    // playback starts before the whole file has arrived.
    media::MediaInfo info;
    const bool readable = media::ReadMediaInfo(videoPath, info);
    return media::DecidePlayback(readable, info) == media::PlaybackRoute::PlayAsIs;
}

bool NeedsPlayableCopy(const std::string& videoPath)
{
    return VideoKindOf(videoPath) == VideoKind::MediaPlayer && !BrowserPlaysAsIs(videoPath);
}

} // namespace kestrune
