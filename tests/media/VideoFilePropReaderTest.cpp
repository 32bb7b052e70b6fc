#include "MediaFixtures.h"
#include "ModernFixtures.h"

#include "media/VideoFilePropReader.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kestrune::test {
namespace {

Blob SomeAvi(int width, int height)
{
    return Avi({VideoStream({0, 0, width, height}, 0, 0)});
}

struct DispatchCase
{
    const char* name;
    const char* file; // written beside the test, with the content below
    Blob content;
    bool ok;
    int width = 0;
    int height = 0;
};

void PrintTo(const DispatchCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProbeDispatch : public ::testing::TestWithParam<DispatchCase>
{
};

TEST_P(ProbeDispatch, ChoosesTheReaderByContentThenExtension)
{
    const DispatchCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.Write(c.file, c.content);
    VideoFilePropReader probe;
    EXPECT_EQ(probe.ReadDimensions(path), c.ok);
    EXPECT_EQ(probe.GetDimensions().width, c.ok ? c.width : 0);
    EXPECT_EQ(probe.GetDimensions().height, c.ok ? c.height : 0);
}

std::vector<DispatchCase> DispatchCases()
{
    const Blob wmv = Asf({AsfFileProperties(), AsfStream(kAsfVideo, 1, 640, 480)});
    const Blob mp4 = Concat({Ftyp(), Moov({VideoTrak(1920, 1080, "avc1", Turn::Quarter)}), Mdat()});
    const Blob webm = Concat({EbmlHeader("webm"), Ebml(0x18538067, {MkvTracks({MkvVideoTrack("V_VP9", {640, 360})})})});
    return {
        {"wmv", "clip.wmv", wmv, true, 640, 480},
        {"capital_wmv", "CLIP.WMV", wmv, true, 640, 480},
        {"avi", "clip.avi", SomeAvi(320, 240), true, 320, 240},
        {"mixed_case_avi_opened_as_given", "Clip.Avi", SomeAvi(320, 240), true, 320, 240},
        {"swf", "movie.swf", SwfPlain(SwfRectRecord(15, 0, 11000, 0, 8000)), true, 550, 400},
        {"gif", "anim.GIF", Gif(100, 80, {{0, 0, 100, 80}}), true, 100, 80},
        // A renamed or linked file: the first bytes decide which reader reads it.
        {"avi_named_wmv", "clip.wmv", SomeAvi(320, 240), true, 320, 240},
        {"avi_named_mp4", "clip.mp4", SomeAvi(320, 240), true, 320, 240},
        {"wmv_named_avi", "clip.avi", wmv, true, 640, 480},
        {"mp4_named_avi", "phone.avi", mp4, true, 1080, 1920},
        {"gif_named_mov", "anim.mov", Gif(100, 80, {{0, 0, 100, 80}}), true, 100, 80},
        {"swf_named_webm", "movie.webm", SwfPlain(SwfRectRecord(15, 0, 11000, 0, 8000)), true, 550, 400},
        {"matroska_named_mp4", "rec.mp4", webm, true, 640, 360},
        // A known name is still needed: content alone does not make a video of any file.
        {"avi_named_txt", "clip.txt", SomeAvi(320, 240), false},
        {"unknown_content_keeps_the_named_reader", "clip.avi", Blob(64, std::byte{'x'}), false},
        {"mpg_is_not_read", "clip.mpg", SomeAvi(320, 240), false},
        {"no_dot", "clip", SomeAvi(320, 240), false},
        {"dot_only_in_folder_name", "my.videos/clip", SomeAvi(320, 240), false},
        {"trailing_dot", "clip.avi.", SomeAvi(320, 240), false},
        {"longer_extension", "clip.avi2", SomeAvi(320, 240), false},
        {"empty_avi", "clip.avi", Blob{}, false},
        {"mp4", "phone.mp4", mp4, true, 1080, 1920},
        {"mov_capitals", "IMG_0001.MOV", mp4, true, 1080, 1920},
        {"m4v", "clip.m4v", mp4, true, 1080, 1920},
        {"3gp", "clip.3gp", mp4, true, 1080, 1920},
        {"webm", "rec.webm", webm, true, 640, 360},
        {"mkv", "film.MKV", webm, true, 640, 360},
        {"mp4_without_video", "song.mp4", Concat({Ftyp(), Moov({AudioTrak()})}), false},
        {"m4a_is_not_read", "song.m4a", mp4, false},
    };
}

INSTANTIATE_TEST_SUITE_P(Probe, ProbeDispatch, ::testing::ValuesIn(DispatchCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Probe, FailureKeepsThePreviousSize)
{
    TempDir dir;
    VideoFilePropReader probe;
    ASSERT_TRUE(probe.ReadDimensions(dir.Write("a.avi", SomeAvi(320, 240))));
    EXPECT_FALSE(probe.ReadDimensions(dir.Write("b.avi", Blob(100, std::byte{0}))));
    EXPECT_FALSE(probe.ReadDimensions(dir / "missing.avi"));
    EXPECT_EQ(probe.GetDimensions().width, 320);
    EXPECT_EQ(probe.GetDimensions().height, 240);
}

TEST(Probe, RefusesWhatIsNotARegularFile)
{
    TempDir dir;
    fs::create_directories(dir / "folder.avi");
    VideoFilePropReader probe;
    EXPECT_FALSE(probe.ReadDimensions(dir / "folder.avi"));
    EXPECT_FALSE(probe.ReadDimensions("/dev/zero.gif"));
}

// The read window is bounded: a video whose header list is padded far beyond it is not
// read whole, yet one whose stream comes early in a large file is.
TEST(Probe, ReadsOnlyABoundedWindow)
{
    TempDir dir;
    VideoFilePropReader probe;
    Blob big = Avi({VideoStream({0, 0, 720, 576}, 0, 0)}, Blob(4 * 1024 * 1024, std::byte{0}));
    ASSERT_TRUE(probe.ReadDimensions(dir.Write("big.avi", big)));
    EXPECT_EQ(probe.GetDimensions().width, 720);

    // The first video stream sits behind a megabyte of header-list padding.
    Blob padded = Avi({Chunk("JUNK", Blob(1024 * 1024, std::byte{0})), VideoStream({0, 0, 720, 576}, 0, 0)});
    EXPECT_FALSE(probe.ReadDimensions(dir.Write("padded.avi", padded)));

    // An ASF header with a large metadata object before its streams is walked, not read.
    Blob wmv =
        Asf({AsfFileProperties(), AsfHeaderExtension({AsfObject(kAsfMetadata, Blob(3 * 1024 * 1024, std::byte{1}))}),
             AsfStream(kAsfVideo, 1, 854, 480)});
    ASSERT_TRUE(probe.ReadDimensions(dir.Write("meta.wmv", wmv)));
    EXPECT_EQ(probe.GetDimensions().width, 854);
}

// A picture whose first frame is larger than the read window counts as decoded as far
// as it was read.
TEST(Probe, LargeGifBeyondTheWindowIsAccepted)
{
    TempDir dir;
    // Noisy pixels compress poorly, so the first frame is well over the window.
    Blob gif = Gif(2000, 2000, {{0, 0, 2000, 2000, true}});
    ASSERT_GT(gif.size(), 600U * 1024U);
    VideoFilePropReader probe;
    ASSERT_TRUE(probe.ReadDimensions(dir.Write("big.gif", gif)));
    EXPECT_EQ(probe.GetDimensions().width, 2000);
}

} // namespace
} // namespace kestrune::test

namespace kestrune::test {
namespace {

TEST(KnownVideoFileName, TheProbedKindsByTheFileNamesOwnExtension)
{
    for (const char* yes : {"clip.avi", "CLIP.WMV", "movie.swf", "anim.gif", "IMG_0001.MOV", "a.mp4", "b.m4v", "c.3gp",
                            "film.mkv", "rec.WebM", "/home/me/my.videos/clip.mp4", "C:\\x.y\\clip.avi"})
        EXPECT_TRUE(IsKnownVideoFileName(yes)) << yes;
    for (const char* no : {"notes.txt", "clip.mpg", "song.m4a", "my.videos/clip", "clip", "clip.mp4.part", ".mp4x"})
        EXPECT_FALSE(IsKnownVideoFileName(no)) << no;
}

} // namespace
} // namespace kestrune::test
