#include "convert/PlayableDecision.h"

#include "base/AsciiText.h"
#include "base/FileKinds.h"
#include "media/MediaInfo.h"
#include "media/PlaybackDecision.h"

namespace kestrune {

namespace {

media::PlaybackRoute RouteOf(const std::string& videoPath)
{
    // The codecs the header names decide, not the file name: a ".mp4" may hold HEVC and
    // a ".mkv" H.264.
    media::MediaInfo info;
    const bool readable = media::ReadMediaInfo(videoPath, info);
    const media::PlaybackRoute route = media::DecidePlayback(readable, info);
    // The site keeps the file under its own name, and browsers choose a player by the
    // type that name gives (from file:// and from web servers alike): ISO media played
    // as it is must be named as an MP4. A ".mov" or ".3gp" of playable codecs is given
    // a stream copy named ".play.mp4" instead; Firefox refuses both types.
    if (route == media::PlaybackRoute::PlayAsIs && info.container == media::Container::IsoMedia && info.hasVideo) {
        const std::string_view extension = ExtensionOf(videoPath);
        if (!EqualsIgnoringAsciiCase(extension, "mp4") && !EqualsIgnoringAsciiCase(extension, "m4v"))
            return media::PlaybackRoute::MoveIndexToFront;
    }
    return route;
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
