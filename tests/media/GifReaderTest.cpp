/*
 * Runs the GIF size reader over pictures built in memory, both whole and spoiled. Each row pairs
 * the bytes with the expected verdict and, on success, the size of the logical screen. A failing
 * row also checks that the caller's size was not touched.
 */
#include "MediaFixtures.h"

#include "media/GifReader.h"

#include <gtest/gtest.h>

namespace kestrune::testing {
namespace {

struct GifCase
{
    const char* name;
    Blob file;
    bool ok;
    int width = 0;
    int height = 0;
};

// GoogleTest finds this by argument lookup and prints the row's name in place of its raw bytes.
void PrintTo(const GifCase& c, std::ostream* os)
{
    *os << c.name;
}

class GifTable : public ::testing::TestWithParam<GifCase>
{
};

TEST_P(GifTable, AnswersTheLogicalScreenOfADecodablePicture)
{
    const GifCase& c = GetParam();
    // No picture has a size of -1, so a write by a failed read shows up.
    VideoDimensions size{-1, -1};
    ASSERT_EQ(media::ReadGifDimensionsFromMemory(View(c.file), size), c.ok);
    if (c.ok) {
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
    } else {
        EXPECT_EQ(size.width, -1) << "a failed read leaves the size alone";
    }
}

Blob Cut(Blob b, std::size_t n)
{
    b.resize(n);
    return b;
}

std::vector<GifCase> GifCases()
{
    // Both frames share one 64x48 screen; the smaller second one must not change the answer.
    const Blob animated = Gif(64, 48, {{0, 0, 64, 48}, {8, 8, 16, 16}});
    // The 36 bytes before the sub-block are followed by its length byte at index 36, so
    // overwriting starts at 37 and the block structure stays intact.
    Blob damagedLzw = Gif(64, 48, {{0, 0, 64, 48}});
    // After header (13), colour table (12), image descriptor (10) and the LZW code size,
    // the first data sub-block: fill it with codes that are not yet defined.
    for (std::size_t i = 37; i < 37 + 20 && i < damagedLzw.size(); ++i)
        damagedLzw[i] = std::byte{0xFF};
    return {
        {"single_picture", Gif(320, 240, {{0, 0, 320, 240}}), true, 320, 240},
        {"frame_smaller_than_screen", Gif(320, 240, {{10, 10, 100, 50}}), true, 320, 240},
        {"animated", animated, true, 64, 48},
        {"header_only_no_picture", Gif(64, 48, {}), false},
        {"cut_inside_first_picture", Cut(Gif(64, 48, {{0, 0, 64, 48}}), 60), false},
        {"cut_before_descriptor", Cut(Gif(64, 48, {{0, 0, 64, 48}}), 20), false},
        {"damaged_picture_data", damagedLzw, false},
        {"not_a_gif", Writer().Text("GIF00a").Zeros(40).Take(), false},
        {"png_signature", Writer().U8(0x89).Text("PNG").Zeros(40).Take(), false},
        {"empty_file", Blob{}, false},
    };
}

INSTANTIATE_TEST_SUITE_P(Gif, GifTable, ::testing::ValuesIn(GifCases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kestrune::testing
