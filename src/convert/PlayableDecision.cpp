#include "convert/PlayableDecision.h"

#include "media/MediaInfo.h"
#include "media/PlaybackDecision.h"
#include "site/SiteWriter.h"

namespace kestrune {

namespace {

media::PlaybackRoute RouteOf(const std::string& videoPath)
{
    // The codecs the header names decide, not the file name: a ".mp4" may hold HEVC and
    // a ".mkv" H.264.
    media::MediaInfo info;
    const bool readable = media::ReadMediaInfo(videoPath, info);
    return media::DecidePlayback(readable, info);
}

} // namespace

bool BrowserPlaysAsIs(const std::string& videoPath)
{
    return RouteOf(videoPath) == media::PlaybackRoute::PlayAsIs;
}

std::optional<CopyMethod> PlayableCopyFor(const std::string& videoPath)
{
    if (VideoKindOf(videoPath) != VideoKind::MediaPlayer)
        return std::nullopt;
    switch (RouteOf(videoPath)) {
    case media::PlaybackRoute::PlayAsIs:
        return std::nullopt;
    case media::PlaybackRoute::MoveIndexToFront:
        return CopyMethod::MoveIndexToFront;
    case media::PlaybackRoute::Convert:
        break;
    }
    return CopyMethod::Encode;
}

} // namespace kestrune
