#include "convert/PlayableDecision.h"

#include "base/AsciiText.h"
#include "base/FileKinds.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>

namespace kestrune {
namespace {

bool OneOf(const std::string& code, std::initializer_list<std::string_view> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The codecs alone: play, move the index, or convert.
PlaybackRoute CodecRoute(bool readable, const media::MediaInfo& info)
{
    using media::Container;
    if (!readable)
        return PlaybackRoute::Convert;
    switch (info.container) {
    case Container::IsoMedia: {
        // avc1/avc3: H.264 (avc3 keeps its parameter sets in the stream). mp4a is AAC in
        // practice (MP3 may also be carried as mp4a), ".mp3" is QuickTime's MP3 code.
        // Browsers decode 8-bit 4:2:0 H.264 (Baseline, Main, Extended, High: profiles up to
        // 100); High 10, 4:2:2 and 4:4:4 pictures from cameras and editors play in some only.
        const bool eightBit420 = info.avcProfile <= 100 && info.avcProfile != 44;
        const bool video = !info.hasVideo || (OneOf(info.videoCodec, {"avc1", "avc3"}) && eightBit420);
        const bool audio = !info.hasAudio || OneOf(info.audioCodec, {"mp4a", ".mp3"});
        if (!video || !audio || (!info.hasVideo && !info.hasAudio))
            return PlaybackRoute::Convert;
        // Fragmented files carry their index in each fragment: nothing to move.
        return info.indexAtEnd && !info.fragmented ? PlaybackRoute::MoveIndexToFront : PlaybackRoute::PlayAsIs;
    }
    case Container::WebM: {
        const bool video = !info.hasVideo || OneOf(info.videoCodec, {"V_VP8", "V_VP9", "V_AV1"});
        const bool audio = !info.hasAudio || OneOf(info.audioCodec, {"A_VORBIS", "A_OPUS"});
        if (!video || !audio || (!info.hasVideo && !info.hasAudio))
            return PlaybackRoute::Convert;
        return PlaybackRoute::PlayAsIs;
    }
    case Container::Matroska: // browsers do not all open Matroska, whatever it holds
    case Container::Unknown:
        break;
    }
    return PlaybackRoute::Convert;
}

bool TooLargeForVisitors(const media::MediaInfo& info, std::uint64_t fileBytes)
{
    const int longSide = std::max(info.size.width, info.size.height);
    const int shortSide = std::min(info.size.width, info.size.height);
    if (info.hasVideo && (longSide > kWebLongSide || shortSide > kWebShortSide))
        return true;
    if (fileBytes == 0 || !(info.durationSeconds > 0))
        return false;
    const double bitsPerSecond = static_cast<double>(fileBytes) * 8.0 / info.durationSeconds;
    return info.hasVideo && bitsPerSecond > static_cast<double>(kWebMaxBitsPerSecond);
}

} // namespace

PlaybackRoute DecidePlayback(bool readable, const media::MediaInfo& info, std::string_view extension,
                             std::uint64_t fileBytes)
{
    PlaybackRoute route = CodecRoute(readable, info);
    if (route == PlaybackRoute::Convert)
        return route;
    if (TooLargeForVisitors(info, fileBytes))
        return PlaybackRoute::MakeWebSized;
    // The site keeps the file under its own name, and browsers choose a player by the
    // type that name gives (from file:// and from web servers alike): ISO media played
    // as it is must be named as an MP4.
    if (route == PlaybackRoute::PlayAsIs && info.container == media::Container::IsoMedia && info.hasVideo &&
        !EqualsIgnoringAsciiCase(extension, "mp4") && !EqualsIgnoringAsciiCase(extension, "m4v"))
        route = PlaybackRoute::MoveIndexToFront;
    return route;
}

PlaybackRoute DecidePlaybackForFile(const std::string& videoPath)
{
    media::MediaInfo info;
    const bool readable = media::ReadMediaInfo(videoPath, info);
    std::error_code ec;
    const std::uintmax_t bytes = std::filesystem::file_size(videoPath, ec);
    return DecidePlayback(readable, info, ExtensionOf(videoPath), ec ? 0 : static_cast<std::uint64_t>(bytes));
}

const char* PlaybackRouteName(PlaybackRoute route)
{
    switch (route) {
    case PlaybackRoute::PlayAsIs:
        return "play";
    case PlaybackRoute::MoveIndexToFront:
        return "faststart";
    case PlaybackRoute::MakeWebSized:
        return "websize";
    case PlaybackRoute::Convert:
        return "convert";
    }
    return "convert";
}

bool BrowserPlaysAsIs(const std::string& videoPath)
{
    return DecidePlaybackForFile(videoPath) == PlaybackRoute::PlayAsIs;
}

std::optional<CopyMethod> PlayableCopyFor(const std::string& videoPath)
{
    if (VideoKindOf(videoPath) != VideoKind::MediaPlayer)
        return std::nullopt;
    switch (DecidePlaybackForFile(videoPath)) {
    case PlaybackRoute::PlayAsIs:
        return std::nullopt;
    case PlaybackRoute::MoveIndexToFront:
        return CopyMethod::MoveIndexToFront;
    case PlaybackRoute::MakeWebSized:
    case PlaybackRoute::Convert:
        break;
    }
    return CopyMethod::Encode;
}

} // namespace kestrune
