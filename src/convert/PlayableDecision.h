#pragma once
// How a site plays a video file: the one decision, made from the codecs its header
// names (never from the file's name alone: a ".mp4" may hold HEVC, a ".mkv" H.264),
// the name the site keeps (browsers choose a player by the type it gives), and the
// file's size and bitrate (a camera's file is too heavy to send to visitors as it is).
// The site writer, its progress plan and the front ends all ask here.

#include "convert/PlayableCopies.h"
#include "media/MediaInfo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrune {

enum class PlaybackRoute
{
    // Every current browser plays the file as it is: H.264 (8-bit 4:2:0 profiles) in an
    // MP4 or M4V with AAC, MP3 or no sound; VP8, VP9 or AV1 in WebM with Vorbis, Opus or
    // no sound; and it is web-sized.
    PlayAsIs,
    // Playable codecs, web-sized, but the ISO media index comes after the media data, or
    // the file is ISO media named other than ".mp4"/".m4v" (".mov", ".3gp": Firefox
    // refuses the type): the streams are copied into a new MP4 with the index first.
    MoveIndexToFront,
    // Playable codecs, but larger than a visitor's screen or a camera's bitrate: encoded
    // again, scaled to fit and capped in bitrate (a web-sized copy).
    MakeWebSized,
    // Anything else (HEVC, H.264 High 10/4:2:2/4:4:4, MPEG-4 Part 2, MPEG-2, ProRes,
    // Matroska of any codec, an unreadable header): converted like an AVI.
    Convert,
};

// A picture larger than this either way round (long side, short side) is web-sized.
inline constexpr int kWebLongSide = 1920;
inline constexpr int kWebShortSide = 1080;
// An average bitrate (picture and sound, the file's size over its length) above this
// is web-sized: measured on camera clips, see bench/site.
inline constexpr std::uint64_t kWebMaxBitsPerSecond = 8'000'000;

// info as media::ReadMediaInfo filled it; readable is what it answered. extension is
// the text after the last '.' of the name the site keeps; fileBytes the file's size
// (0 when unknown: then only the picture size can make it web-sized).
PlaybackRoute DecidePlayback(bool readable, const media::MediaInfo& info, std::string_view extension,
                             std::uint64_t fileBytes);

// The same for a file: its header read, its name and size taken.
PlaybackRoute DecidePlaybackForFile(const std::string& videoPath);

// "play", "faststart", "websize", "convert".
const char* PlaybackRouteName(PlaybackRoute route);

// Whether the file plays as it is in a <video> element.
bool BrowserPlaysAsIs(const std::string& videoPath);

// Whether the site writer should make a playable copy for this video, and how: it is
// one the media-player page shows (not a Flash movie, not a GIF picture) and its route
// is not PlayAsIs. MoveIndexToFront copies the streams; the others encode.
std::optional<CopyMethod> PlayableCopyFor(const std::string& videoPath);

inline bool NeedsPlayableCopy(const std::string& videoPath)
{
    return PlayableCopyFor(videoPath).has_value();
}

} // namespace kestrune
