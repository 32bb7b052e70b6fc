// MP4, MOV, MKV and WebM files written by the installed ffmpeg: each one's display size
// and codecs as the header readers report them, compared with what ffprobe says, and
// the play-as-is / convert decision. Skipped where ffmpeg is not installed; a case whose
// encoder this ffmpeg lacks is skipped, not failed.

#include "MediaFixtures.h"

#include "convert/PlayableDecision.h"
#include "media/MediaInfo.h"
#include "media/VideoFilePropReader.h"

#include "support/Process.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace kestrune::test {
namespace {

// The display size ffprobe implies: coded size, stretched by a sample aspect above one
// (or the height by one below), swapped by a quarter-turn rotation.
std::string FfprobeDisplaySize(const std::string& path)
{
    const std::string out =
        Capture("ffprobe -v error -select_streams v:0 -show_entries "
                "stream=width,height,sample_aspect_ratio:stream_side_data=rotation -of default=nw=1 '" +
                path + "'");
    long width = 0, height = 0, num = 1, den = 1, rotation = 0;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        if (key == "width")
            width = std::atol(value.c_str());
        else if (key == "height")
            height = std::atol(value.c_str());
        else if (key == "rotation")
            rotation = std::atol(value.c_str());
        else if (key == "sample_aspect_ratio" && value.find(':') != std::string::npos) {
            num = std::atol(value.c_str());
            den = std::atol(value.c_str() + value.find(':') + 1);
        }
    }
    if (width == 0 || height == 0)
        return "none";
    if (num > 0 && den > 0 && num > den)
        width = (width * num + den / 2) / den;
    else if (num > 0 && den > 0 && num < den)
        height = (height * den + num / 2) / num;
    if (rotation == 90 || rotation == -90 || rotation == 270 || rotation == -270)
        std::swap(width, height);
    return std::to_string(width) + "x" + std::to_string(height);
}

struct Made
{
    const char* name;
    const char* file;
    // ffmpeg arguments after the test sources; {out} is the output path.
    const char* make;
    // Run on the made file, {in} and {out}, the result replacing it ("" = none).
    const char* then;
    const char* size; // expected display size, "none" when not readable
    const char* video;
    const char* audio;
    PlaybackRoute route;
    // Played as it is by its codecs, but named as no MP4: browsers that go by the type
    // refuse it, so the site gets a stream copy.
    bool namedOtherThanMp4 = false;
};

void PrintTo(const Made& m, std::ostream* os)
{
    *os << m.name;
}

std::string Fill(std::string text, const std::string& key, const std::string& value)
{
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

class ModernFiles : public ::testing::TestWithParam<Made>
{
};

TEST_P(ModernFiles, DisplaySizeCodecsAndRoute)
{
    if (!HaveTool("ffmpeg") || !HaveTool("ffprobe"))
        GTEST_SKIP() << "ffmpeg is not installed";
    const Made& m = GetParam();
    TempDir dir;
    const std::string path = dir / m.file;
    const std::string step = dir / (std::string("step_") + m.file);
    const std::string sources = "-f lavfi -i testsrc=size=320x240:rate=10 -f lavfi -i sine=duration=1 ";
    const std::string make =
        "timeout 120 ffmpeg -nostdin -v error -y " + sources + Fill(m.make, "{out}", "'" + path + "'");
    if (std::system(make.c_str()) != 0)
        GTEST_SKIP() << "this ffmpeg cannot write " << m.name;
    if (*m.then != '\0') {
        std::filesystem::rename(path, step);
        const std::string then = Fill(Fill(m.then, "{in}", "'" + step + "'"), "{out}", "'" + path + "'");
        ASSERT_EQ(std::system(then.c_str()), 0) << then;
    }

    const bool sizeKnown = std::string(m.size) != "none";
    if (sizeKnown) {
        EXPECT_EQ(FfprobeDisplaySize(path), m.size) << "ffprobe disagrees with the table";
    }

    media::MediaInfo info;
    const bool readable = media::ReadMediaInfo(path, info);
    VideoFilePropReader probe;
    const bool sized = probe.ReadDimensions(path);
    if (!sizeKnown) {
        EXPECT_FALSE(sized);
    } else {
        ASSERT_TRUE(sized);
        const VideoDimensions size = probe.GetDimensions();
        EXPECT_EQ(std::to_string(size.width) + "x" + std::to_string(size.height), m.size);
        EXPECT_EQ(probe.GetVideoCodec(), m.video);
    }
    EXPECT_EQ(info.videoCodec, m.video);
    EXPECT_EQ(info.audioCodec, m.audio);
    // Every clip lasts a second; the length feeds the web-sized rule's bitrate. A
    // fragmented file's movie header names none (each fragment has its own).
    if (readable && !info.fragmented) {
        EXPECT_NEAR(info.durationSeconds, 1.0, 0.15);
    }
    EXPECT_EQ(DecidePlayback(readable, info, "mp4", 0), m.route)
        << "got " << PlaybackRouteName(DecidePlayback(readable, info, "mp4", 0));
    // The site writer makes a playable copy exactly when the route is not "as it is":
    // a stream copy when only the index must move, an encoded one otherwise.
    std::optional<CopyMethod> expected;
    if (m.route == PlaybackRoute::Convert)
        expected = CopyMethod::Encode;
    else if (m.route == PlaybackRoute::MoveIndexToFront || m.namedOtherThanMp4)
        expected = CopyMethod::MoveIndexToFront;
    EXPECT_EQ(PlayableCopyFor(path), expected);
}

constexpr auto kPlay = PlaybackRoute::PlayAsIs;
constexpr auto kFront = PlaybackRoute::MoveIndexToFront;
constexpr auto kConvert = PlaybackRoute::Convert;

#define H264 "-c:v libx264 -preset ultrafast -pix_fmt yuv420p "
#define AAC "-c:a aac "
#define ONE_SECOND "-t 1 -map 0:v -map 1:a "
#define VIDEO_ONLY "-t 1 -map 0:v "

INSTANTIATE_TEST_SUITE_P(
    Ffmpeg, ModernFiles,
    ::testing::Values(
        Made{"h264_mp4_faststart", "a.mp4", ONE_SECOND H264 AAC "-movflags +faststart {out}", "", "320x240", "avc1",
             "mp4a", kPlay},
        Made{"h264_mp4_index_at_end", "b.mp4", ONE_SECOND H264 AAC "{out}", "", "320x240", "avc1", "mp4a", kFront},
        Made{"phone_mov_rotated_90", "c.MOV", ONE_SECOND H264 AAC "{out}",
             "ffmpeg -nostdin -v error -y -i {in} -c copy -metadata:s:v rotate=90 {out}", "240x320", "avc1", "mp4a",
             kFront},
        Made{"mov_index_first", "p.mov", ONE_SECOND H264 AAC "-movflags +faststart {out}", "", "320x240", "avc1",
             "mp4a", kPlay, true},
        Made{"3gp_index_first", "q.3gp", "-t 1 -map 0:v " H264 "-movflags +faststart {out}", "", "320x240", "avc1", "",
             kPlay, true},
        Made{"phone_mp4_rotated_270", "d.mp4", ONE_SECOND H264 AAC "-movflags +faststart {out}",
             "ffmpeg -nostdin -v error -y -i {in} -c copy -metadata:s:v rotate=270 -movflags +faststart {out}",
             "240x320", "avc1", "mp4a", kPlay},
        Made{"anamorphic_mp4", "e.m4v", VIDEO_ONLY H264 "-vf scale=480x360,setsar=4/3 -f mp4 {out}", "", "640x360",
             "avc1", "", kFront},
        Made{"anamorphic_mkv", "f.mkv", VIDEO_ONLY H264 "-vf scale=480x360,setsar=4/3 {out}", "", "640x360",
             "V_MPEG4/ISO/AVC", "", kConvert},
        Made{"hevc_mp4", "g.mp4",
             ONE_SECOND "-c:v libx265 -preset ultrafast -x265-params log-level=none -tag:v hvc1 " AAC
                        "-movflags +faststart {out}",
             "", "320x240", "hvc1", "mp4a", kConvert},
        // Camera and editor profiles that some browsers cannot decode.
        Made{"h264_high_10_mp4", "r.mp4",
             ONE_SECOND "-c:v libx264 -preset ultrafast -pix_fmt yuv420p10le " AAC "-movflags +faststart {out}", "",
             "320x240", "avc1", "mp4a", kConvert},
        Made{"h264_high_422_mp4", "s.mp4", VIDEO_ONLY "-c:v libx264 -preset ultrafast -pix_fmt yuv422p {out}", "",
             "320x240", "avc1", "", kConvert},
        Made{"mpeg4_part2_mp4", "h.mp4", ONE_SECOND "-c:v mpeg4 " AAC "{out}", "", "320x240", "mp4v", "mp4a", kConvert},
        Made{"vp9_opus_webm", "i.webm", ONE_SECOND "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -c:a libopus {out}",
             "", "320x240", "V_VP9", "A_OPUS", kPlay},
        Made{"vp8_vorbis_webm", "j.webm", ONE_SECOND "-c:v libvpx -deadline realtime -cpu-used 8 -c:a libvorbis {out}",
             "", "320x240", "V_VP8", "A_VORBIS", kPlay},
        Made{"av1_webm", "k.webm", VIDEO_ONLY "-c:v libaom-av1 -cpu-used 8 -row-mt 1 -b:v 100k {out}", "", "320x240",
             "V_AV1", "", kPlay},
        Made{"h264_mkv", "l.mkv", ONE_SECOND H264 AAC "{out}", "", "320x240", "V_MPEG4/ISO/AVC", "A_AAC", kConvert},
        Made{"fragmented_mp4", "m.mp4", ONE_SECOND H264 AAC "-movflags frag_keyframe+empty_moov {out}", "", "320x240",
             "avc1", "mp4a", kPlay},
        // A recording cut off before its index was written: the size cannot be known.
        Made{"truncated_mp4", "n.mp4", ONE_SECOND H264 AAC "{out}", "head -c 6000 {in} > {out}", "none", "", "",
             kConvert},
        Made{"aac_only_mp4", "o.mp4", "-t 1 -map 1:a " AAC "-movflags +faststart {out}", "", "none", "", "mp4a",
             kPlay}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kestrune::test
