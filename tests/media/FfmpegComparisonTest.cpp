// Probes files that the installed ffmpeg writes and compares with what ffprobe reports.
// Skipped where ffmpeg is not installed.

#include "MediaFixtures.h"

#include "media/VideoFilePropReader.h"

#include "support/Process.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kestrune::test {
namespace {

// One row of the comparison table. The extension in file makes ffmpeg choose the container, and
// options goes into a shell command unquoted, so it may hold several arguments.
struct Encoding
{
    // Also becomes the test's suffix, so it must be unique and use only letters, digits and
    // underscores.
    const char* name;
    const char* file;
    const char* size;
    const char* options;
};

class FfmpegFiles : public ::testing::TestWithParam<Encoding>
{
};

TEST_P(FfmpegFiles, SizeMatchesFfprobe)
{
    if (!HaveTool("ffmpeg") || !HaveTool("ffprobe"))
        GTEST_SKIP() << "ffmpeg is not installed";
    const Encoding& e = GetParam();
    TempDir dir;
    const std::string path = dir / e.file;
    // options stands between the first input and the output, so a row can add a second input.
    // There the shared -t 0.4 precedes that second -i and limits only it; such rows repeat -t 0.4
    // at their end, or the endless testsrc would run until the timeout.
    const std::string make = std::string("timeout 60 ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=") + e.size +
                             ":rate=5 -t 0.4 " + e.options + " '" + path + "'";
    if (std::system(make.c_str()) != 0)
        GTEST_SKIP() << "this ffmpeg cannot write " << e.name;

    // Prints one line such as 320x240 with a newline, which is why the expectation below appends
    // one.
    const std::string reported = Capture(
        "ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0:s=x '" + path + "'");
    VideoFilePropReader probe;
    ASSERT_TRUE(probe.ReadDimensions(path)) << e.name;
    const VideoDimensions size = probe.GetDimensions();
    EXPECT_EQ(std::to_string(size.width) + "x" + std::to_string(size.height) + "\n", reported) << e.name;
}

// The audio-first rows map 1:a before 0:v, so the video is the file's second stream.
INSTANTIATE_TEST_SUITE_P(
    Ffmpeg, FfmpegFiles,
    ::testing::Values(Encoding{"avi_mpeg4", "a.avi", "320x240", "-c:v mpeg4"},
                      Encoding{"avi_mjpeg", "b.avi", "176x144", "-c:v mjpeg -pix_fmt yuvj420p"},
                      Encoding{"avi_rawvideo", "c.avi", "64x48", "-c:v rawvideo -pix_fmt bgr24"},
                      Encoding{"avi_msmpeg4v2", "d.avi", "352x288", "-c:v msmpeg4v2"},
                      Encoding{"avi_with_audio_first", "e.avi", "160x120",
                               "-f lavfi -i sine=duration=0.4 -map 1:a -map 0:v -c:v mpeg4 -c:a pcm_s16le -t 0.4"},
                      Encoding{"wmv_wmv1", "f.wmv", "320x240", "-c:v wmv1"},
                      Encoding{"wmv_wmv2", "g.wmv", "400x224", "-c:v wmv2"},
                      Encoding{"wmv_with_audio_first", "h.wmv", "240x180",
                               "-f lavfi -i sine=duration=0.4 -map 1:a -map 0:v -c:v wmv2 -c:a wmav2 -t 0.4"},
                      Encoding{"swf_flv", "i.swf", "320x240", "-c:v flv1"}, Encoding{"gif", "j.gif", "120x90", ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kestrune::test
