// The one playback decision on headers as the readers fill them: codecs, the name the
// site keeps, and the web-sized rule (picture size either way round, average bitrate).
// Real files of each kind: tests/media/ModernFfmpegTest.

#include "convert/PlayableDecision.h"

#include <gtest/gtest.h>

namespace kestrune {
namespace {

// A header that passes as browser-ready H.264 and AAC in an MP4. The cases change one or two
// things in a copy of it, so the route can be traced to those.
media::MediaInfo Mp4(int width, int height, double seconds)
{
    media::MediaInfo info;
    info.container = media::Container::IsoMedia;
    info.hasVideo = true;
    info.videoCodec = "avc1";
    info.avcProfile = 100;
    info.hasAudio = true;
    info.audioCodec = "mp4a";
    info.size = {width, height};
    info.durationSeconds = seconds;
    return info;
}

TEST(PlayableDecision, WebSizedRuleOnSizeAndBitrate)
{
    // Decimal megabytes, so that bitrates come out round: 10 MB over 10 seconds is 8 Mb/s.
    constexpr std::uint64_t kMB = 1000 * 1000;
    struct Case
    {
        const char* name;
        media::MediaInfo info;
        const char* extension;
        std::uint64_t bytes;
        PlaybackRoute route;
    };
    // Codec names follow the container: Matroska-style names here, four-letter MP4 codes in the
    // others.
    media::MediaInfo webm = Mp4(3840, 2160, 10);
    webm.container = media::Container::WebM;
    webm.videoCodec = "V_VP9";
    webm.audioCodec = "A_OPUS";
    media::MediaInfo hevc = Mp4(3840, 2160, 10);
    hevc.videoCodec = "hvc1";
    media::MediaInfo atEnd = Mp4(1280, 720, 10);
    atEnd.indexAtEnd = true;
    // 1080p passes at exactly 8 Mb/s, while 118 MB in 25 seconds is about 38 and does not.
    // 2048x1080 fails by its long side alone. A length of 0 gives no bitrate, so even 500 MB
    // passes on picture size. Being too heavy outranks the .mov name, which counts in capitals
    // too.
    const Case cases[] = {
        {"small browser-ready MP4", Mp4(1280, 720, 10), "mp4", 3 * kMB, PlaybackRoute::PlayAsIs},
        {"1080p at 8 Mb/s exactly", Mp4(1920, 1080, 10), "mp4", 10 * kMB, PlaybackRoute::PlayAsIs},
        {"1080p camera at 38 Mb/s", Mp4(1920, 1080, 25), "mp4", 118 * kMB, PlaybackRoute::MakeWebSized},
        {"a phone's upright 1080p", Mp4(1080, 1920, 10), "mp4", 5 * kMB, PlaybackRoute::PlayAsIs},
        {"4K at a low bitrate", Mp4(3840, 2160, 10), "mp4", 5 * kMB, PlaybackRoute::MakeWebSized},
        {"upright 4K", Mp4(2160, 3840, 10), "mp4", 5 * kMB, PlaybackRoute::MakeWebSized},
        {"2048 x 1080 cinema frame", Mp4(2048, 1080, 10), "mp4", 5 * kMB, PlaybackRoute::MakeWebSized},
        {"length unknown: the size alone decides", Mp4(1920, 1080, 0), "mp4", 500 * kMB, PlaybackRoute::PlayAsIs},
        {"4K WebM", webm, "webm", 5 * kMB, PlaybackRoute::MakeWebSized},
        {"HEVC is converted whatever its size", hevc, "mp4", 5 * kMB, PlaybackRoute::Convert},
        {"heavy .mov: web-sized, not only moved", Mp4(1920, 1080, 25), "MOV", 118 * kMB, PlaybackRoute::MakeWebSized},
        {"light .mov: streams moved into an MP4", Mp4(1280, 720, 10), "mov", 3 * kMB, PlaybackRoute::MoveIndexToFront},
        {"index at the end", atEnd, "mp4", 3 * kMB, PlaybackRoute::MoveIndexToFront},
    };
    // The route's name is added to the message because the enum value alone would say little in a
    // failed run.
    for (const Case& c : cases)
        EXPECT_EQ(DecidePlayback(true, c.info, c.extension, c.bytes), c.route)
            << c.name << ": " << PlaybackRouteName(DecidePlayback(true, c.info, c.extension, c.bytes));
}

} // namespace
} // namespace kestrune
