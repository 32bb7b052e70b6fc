/*
 * Pins down the file names, the playback kinds and the player sizes that the site code derives for
 * a video. Tables of inputs and expected results drive the name and size tests, and their failure
 * messages carry the input because all rows of a table share the same assertions. Heights expected
 * for VideoKind::MediaPlayer are 46 pixels more than the scaled picture, while the other kinds get
 * the scaled picture alone.
 */
#include "site/SiteWriter.h"

#include <gtest/gtest.h>

namespace kestrune::test {
namespace {

struct NameCase
{
    std::string file;
    int index;
    std::string page;
    std::string copy;
};

TEST(VideoNames, PageAndCopyNames)
{
    // Only a dot in the last path component starts an extension: /My.Videos/clip has none, while
    // a.b.c.wmv splits at its last dot. A trailing dot stays in the copy's name (clip_0.), and
    // percent signs have to come through literally, not as format directives.
    const NameCase cases[] = {
        {"/clips/Intro.avi", 0, "Intro_0.htm", "Intro_0.avi"},
        {"C:\\Clips\\Intro.avi", 0, "Intro_0.htm", "Intro_0.avi"}, // the other separator counts too
        {"movie", 2, "movie_2.htm", "movie_2"},
        {"/My.Videos/clip", 3, "clip_3.htm", "clip_3"},
        {"/v/100%.avi", 0, "100%_0.htm", "100%_0.avi"},
        {"/v/%s%i.avi", 1, "%s%i_1.htm", "%s%i_1.avi"},
        {"/v/a.b.c.wmv", 12, "a.b.c_12.htm", "a.b.c_12.wmv"},
        {"/v/clip.", 0, "clip_0.htm", "clip_0."},
        {"/v/my clip <1>.swf", 4, "my clip <1>_4.htm", "my clip <1>_4.swf"},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(MakeVideoPageName(c.file, c.index), c.page) << c.file;
        EXPECT_EQ(MakeVideoCopyName(c.file, c.index), c.copy) << c.file;
    }
}

TEST(VideoNames, Kinds)
{
    EXPECT_EQ(VideoKindOf("/v/clip.SWF"), VideoKind::Flash);
    EXPECT_EQ(VideoKindOf("/v/clip.Gif"), VideoKind::Gif);
    EXPECT_EQ(VideoKindOf("/v/clip.avi"), VideoKind::MediaPlayer);
    // No extension falls back to MediaPlayer, and the .swf of a folder name must not count as one.
    EXPECT_EQ(VideoKindOf("/v/clip"), VideoKind::MediaPlayer);
    EXPECT_EQ(VideoKindOf("/v.swf/clip"), VideoKind::MediaPlayer);
}

struct FitCase
{
    int width;
    int height;
    int page;
    VideoKind kind;
    int fittedWidth;
    int fittedHeight;
};

TEST(PlayerSize, FitToPage)
{
    // On an 800 page the limit is 600, so 601x1000 gets 1000 * 600 / 601 = 998.3, cut to 998. For
    // 720x480 the float nearest to 600/720 lies just below 5/6, so the height lands just under 400
    // and is cut to 399; MediaPlayer adds 46 to that, hence 445. Narrower videos are not enlarged.
    const FitCase cases[] = {
        {720, 480, 800, VideoKind::Flash, 600, 399}, // single-precision factor, double product
        {720, 480, 800, VideoKind::MediaPlayer, 600, 445},   {640, 480, 800, VideoKind::MediaPlayer, 600, 496},
        {320, 240, 800, VideoKind::MediaPlayer, 320, 286},   {320, 240, 1024, VideoKind::MediaPlayer, 320, 286},
        {320, 240, 800, VideoKind::Flash, 320, 240},         {320, 240, 1024, VideoKind::Gif, 320, 240},
        {1024, 768, 1024, VideoKind::Flash, 800, 600},       {1024, 768, 800, VideoKind::Flash, 600, 450},
        {1024, 768, 1024, VideoKind::MediaPlayer, 800, 646}, // the proposal confirmed on a 1024 page
        {800, 600, 800, VideoKind::MediaPlayer, 600, 496},   // the proposal confirmed on an 800 page
        {600, 1000, 800, VideoKind::Gif, 600, 1000},         // at the limit: unchanged
        {800, 1000, 1024, VideoKind::Gif, 800, 1000},        {601, 1000, 800, VideoKind::Gif, 600, 998},
        {0, 0, 800, VideoKind::MediaPlayer, 0, 46},
    };
    for (const FitCase& c : cases) {
        VideoDimensions fitted = FitPlayerSize({c.width, c.height}, c.page, c.kind);
        EXPECT_EQ(fitted.width, c.fittedWidth) << c.width << "x" << c.height << " on " << c.page;
        EXPECT_EQ(fitted.height, c.fittedHeight) << c.width << "x" << c.height << " on " << c.page;
    }
}

TEST(PlayerSize, ProposedSizeAndLimits)
{
    EXPECT_EQ(ProposedVideoSize(800).width, 800);
    EXPECT_EQ(ProposedVideoSize(800).height, 600);
    EXPECT_EQ(ProposedVideoSize(1024).width, 1024);
    EXPECT_EQ(ProposedVideoSize(1024).height, 768);
    EXPECT_EQ(MaxPlayerWidth(800), 600);
    EXPECT_EQ(MaxPlayerWidth(1024), 800);
}

} // namespace
} // namespace kestrune::test
