#include "media/PlaybackDecision.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace kestrune::media {
namespace {

bool OneOf(const std::string& code, std::initializer_list<std::string_view> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

} // namespace

PlaybackRoute DecidePlayback(bool readable, const MediaInfo& info)
{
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

const char* PlaybackRouteName(PlaybackRoute route)
{
    switch (route) {
    case PlaybackRoute::PlayAsIs:
        return "play";
    case PlaybackRoute::MoveIndexToFront:
        return "faststart";
    case PlaybackRoute::Convert:
        return "convert";
    }
    return "convert";
}

} // namespace kestrune::media
