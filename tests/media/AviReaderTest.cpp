/*
 * Checks media::ReadAviDimensionsFromMemory against AVI files assembled in memory. AviCases pairs
 * each image with its expected answer, AviTable runs the reader over them, and a last test cuts
 * one valid file at each length. The answers fix the order of sources: the first video stream's
 * frame rectangle in strh, then the strf bitmap size if that rectangle is empty. A video stream
 * that gives neither still succeeds, as 0x0.
 */
#include "MediaFixtures.h"

#include "media/AviReader.h"

#include <gtest/gtest.h>

namespace kestrune::testing {
namespace {

struct AviCase
{
    const char* name;
    Blob file;
    bool ok;
    int width = 0;
    int height = 0;
};

void PrintTo(const AviCase& c, std::ostream* os)
{
    *os << c.name;
}

class AviTable : public ::testing::TestWithParam<AviCase>
{
};

TEST_P(AviTable, ReadsTheFirstVideoStream)
{
    const AviCase& c = GetParam();
    VideoDimensions size{-1, -1};
    // This has to be an ASSERT: the branch below relies on c.ok, so a mismatch must end the test
    // here.
    ASSERT_EQ(media::ReadAviDimensionsFromMemory(View(c.file), size), c.ok);
    if (c.ok) {
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
    } else {
        EXPECT_EQ(size.width, -1) << "a failed read leaves the size alone";
    }
}

// Takes 14 bytes in the file, 8 of header, 5 of data and 1 of padding, while its size field says
// 5. A reader that skips only 13 loses step with the next chunk.
Blob OddJunk()
{
    return Chunk("JUNK", Blob(5, std::byte{0x55})); // odd size: one padding byte follows
}

std::vector<AviCase> AviCases()
{
    // The order is left, top, right, bottom and the size is a difference, so {10, 20, 330, 260}
    // also reads as 320x240.
    const FrameRect qvga{0, 0, 320, 240};
    // The last argument of Strh cuts the header short: 48 bytes end just before the frame
    // rectangle, so strf decides, while 3 cannot hold the four-character stream type. A negative
    // strf height marks a top-down bitmap, so -288 reads as 288.
    return {
        {"plain_frame_rect", Avi({VideoStream(qvga, 999, 999)}), true, 320, 240},
        {"offset_frame_rect", Avi({VideoStream({10, 20, 330, 260}, 0, 0)}), true, 320, 240},
        {"empty_rect_falls_back_to_strf", Avi({VideoStream({}, 640, 480)}), true, 640, 480},
        {"rect_empty_in_height_only", Avi({VideoStream({0, 0, 320, 0}, 176, 144)}), true, 176, 144},
        {"top_down_bitmap_height", Avi({VideoStream({}, 352, -288)}), true, 352, 288},
        {"both_empty_reads_zero", Avi({VideoStream({}, 0, 0)}), true, 0, 0},
        {"inverted_rect_and_no_strf", Avi({List("strl", {Strh("vids", {50, 50, 10, 10})})}), true, 0, 0},
        {"audio_stream_first", Avi({AudioStream(), VideoStream(qvga, 0, 0)}), true, 320, 240},
        {"two_video_streams_first_wins", Avi({VideoStream({0, 0, 160, 120}, 0, 0), VideoStream(qvga, 0, 0)}), true,
         160, 120},
        {"audio_only", Avi({AudioStream()}), false},
        {"no_streams", Avi({}), false},
        {"short_strh_without_rect_uses_strf",
         Avi({List("strl", {Strh("vids", qvga, 48), StrfVideo(720, 576)})}), true, 720, 576},
        {"strh_too_short_for_a_type", Avi({List("strl", {Strh("vids", qvga, 3), StrfVideo(720, 576)})}), false},
        {"odd_sized_chunks_are_padded",
         Avi({OddJunk(), List("strl", {OddJunk(), Strh("vids", {}), OddJunk(), StrfVideo(200, 100)})}), true, 200,
         100},
        {"junk_before_header_list",
         [&] {
             Blob f = Avi({VideoStream(qvga, 0, 0)});
             // Move a JUNK chunk in front of the header list and fix the RIFF size.
             Blob junk = Chunk("JUNK", Blob(100, std::byte{0}));
             f.insert(f.begin() + 12, junk.begin(), junk.end());
             // The RIFF size leaves out its own tag and size field, 8 bytes in all; the 108-byte
             // chunk inserted above made the old value too small.
             const auto riff = static_cast<std::uint32_t>(f.size() - 8);
             for (int i = 0; i < 4; ++i)
                 f[4 + static_cast<std::size_t>(i)] = static_cast<std::byte>((riff >> (8 * i)) & 0xFF);
             return f;
         }(),
         true, 320, 240},
        {"odml_list_and_index_in_stream",
         Avi({List("strl", {Strh("vids", qvga), StrfVideo(0, 0), Chunk("indx", Blob(4120, std::byte{0}))}),
              List("odml", {Chunk("dmlh", Blob(248, std::byte{0}))})}),
         true, 320, 240},
        {"opendml_avix_part_follows",
         Avi({VideoStream(qvga, 0, 0)},
             Chunk("RIFF", Concat({Writer().Text("AVIX").Take(), List("movi", {Chunk("00dc", Blob(9, std::byte{2}))})}))),
         true, 320, 240},
        {"avix_first_is_not_an_avi",
         Chunk("RIFF", Concat({Writer().Text("AVIX").Take(), List("hdrl", {VideoStream(qvga, 0, 0)})})), false},
        {"wave_file", Chunk("RIFF", Concat({Writer().Text("WAVE").Take(), Chunk("fmt ", Blob(16, std::byte{0}))})),
         false},
        {"riff_size_past_the_end",
         [&] {
             Blob f = Avi({VideoStream(qvga, 0, 0)});
             // With the next line this makes the size 0x7FFFFFFF, far beyond the data. The row
             // still expects 320x240, so the reader has to make do with the bytes present.
             f[4] = f[5] = f[6] = std::byte{0xFF};
             f[7] = std::byte{0x7F};
             return f;
         }(),
         true, 320, 240},
        {"strl_runs_past_header_list",
         [&] {
             // Byte 1 of the size counts in units of 256, so 0x40 makes the size at least 16384,
             // more than the header list holds. Unlike an oversized RIFF, this must fail.
             Blob f = Avi({VideoStream(qvga, 0, 0)});
             // The strl size field sits after RIFF(12) + LIST hdrl(12) + avih(8 + 56) + "LIST".
             f[12 + 12 + 64 + 4 + 1] = std::byte{0x40};
             return f;
         }(),
         false},
        {"frames_before_any_header_list",
         Chunk("RIFF", Concat({Writer().Text("AVI ").Take(), List("movi", {}), List("hdrl", {VideoStream(qvga, 0, 0)})})),
         false},
        {"empty_file", Blob{}, false},
        {"not_riff", Writer().Text("RIFX").U32(4).Text("AVI ").Take(), false},
    };
}

// Each row's name becomes part of a test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Avi, AviTable, ::testing::ValuesIn(AviCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Every prefix of a valid file: never a crash or an out-of-bounds read (the sanitizer
// build checks that), and a file cut before its video stream is complete answers false.
TEST(AviTruncation, EveryPrefixIsSafeAndCutStreamsFail)
{
    Blob file = Avi({AudioStream(), VideoStream({0, 0, 320, 240}, 0, 0)});
    // RIFF + hdrl list header + avih + audio strl + video strl up to the end of strf.
    const std::size_t videoComplete = 12 + 12 + 64 + AudioStream().size() + VideoStream({}, 0, 0).size();
    for (std::size_t n = 0; n < file.size(); ++n) {
        Blob cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
        VideoDimensions size;
        const bool ok = media::ReadAviDimensionsFromMemory(View(cut), size);
        // The frame rectangle is complete before strf is, yet the read must fail until the whole
        // stream list is there. Later cuts succeed although the RIFF size then points past the
        // end.
        EXPECT_EQ(ok, n >= videoComplete) << "prefix of " << n << " bytes";
        if (ok) {
            EXPECT_EQ(size.width, 320);
        }
    }
}

} // namespace
} // namespace kestrune::testing
