// The four readers of outside bytes (AVI, ASF/WMV, SWF, GIF) through one table test:
// each row is a file made at test time and the size the reader must answer, or false.

#include "MediaFixtures.h"

#include "media/AsfReader.h"
#include "media/AviReader.h"
#include "media/GifReader.h"
#include "media/SwfReader.h"

#include <gtest/gtest.h>

namespace kestrune::test {
namespace {

// Expected result of reading one file. Failing rows leave out the size, which is not compared for
// them.
struct ReaderCase
{
    const char* name;
    Blob file;
    bool ok;
    int width = 0;
    int height = 0;
};

using ReadFromMemory = bool (*)(media::Bytes, VideoDimensions&);

// Pairs a case with the function that reads it, which lets four formats share one test body.
struct ReaderRow
{
    ReadFromMemory read;
    ReaderCase c;
};

// Prints the case name in googletest's messages in place of the raw bytes.
void PrintTo(const ReaderRow& row, std::ostream* os)
{
    *os << row.c.name;
}

class ReaderTable : public ::testing::TestWithParam<ReaderRow>
{
};

TEST_P(ReaderTable, AnswersTheSizeOrFalse)
{
    const ReaderCase& c = GetParam().c;
    // A value no reader has set yet, so a failed read that touches the width shows up below.
    VideoDimensions size{-1, -1};
    // Fatal on purpose of what follows: if the outcome is wrong, comparing sizes would only add
    // noise.
    ASSERT_EQ(GetParam().read(View(c.file), size), c.ok);
    if (c.ok) {
        EXPECT_EQ(size.width, c.width);
        // One SWF row expects a width of -1, the same as the starting value. Its height of 1 is
        // what shows that the reader stored a result.
        EXPECT_EQ(size.height, c.height);
    } else {
        EXPECT_EQ(size.width, -1) << "a failed read leaves the size alone";
    }
}

// Attaches one reader to a whole table. The cases are copied into the rows, so the table passed in
// may be a temporary.
std::vector<ReaderRow> Rows(ReadFromMemory read, const std::vector<ReaderCase>& cases)
{
    std::vector<ReaderRow> rows;
    for (const ReaderCase& c : cases)
        rows.push_back({read, c});
    return rows;
}

// Used by all four instantiations. Names need to be unique only within one table, since the
// instantiation's prefix keeps the formats apart.
std::string RowName(const ::testing::TestParamInfo<ReaderRow>& info)
{
    return info.param.c.name;
}

// ---- AVI --------------------------------------------------------------------------

Blob OddJunk()
{
    return Chunk("JUNK", Blob(5, std::byte{0x55})); // odd size: one padding byte follows
}

std::vector<ReaderCase> AviCases()
{
    // Frame rectangles hold left, top, right and bottom edges, not a width and height.
    const FrameRect qvga{0, 0, 320, 240};
    // The size is the difference of the edges: 330 - 10 = 320 and 328 - 7 = 321. If either extent
    // is empty, both values come from the stream format instead, so a rectangle of 320 by 0 yields
    // 176 by 144. A negative bitmap height marks a top-down picture and loses its sign. Where the
    // rectangle is usable it wins, which the 999 by 999 format in the first row proves. A video
    // stream without any usable size still reads as true, with 0 by 0.
    return {
        {"plain_frame_rect", Avi({VideoStream(qvga, 999, 999)}), true, 320, 240},
        {"offset_frame_rect", Avi({VideoStream({10, 20, 330, 260}, 0, 0)}), true, 320, 240},
        {"odd_rect_at_odd_offset", Avi({VideoStream({7, 3, 328, 244}, 0, 0)}), true, 321, 241},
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
             // Offset 12 lies just behind the RIFF tag, its size and the form type, which is where
             // the first chunk starts.
             f.insert(f.begin() + 12, junk.begin(), junk.end());
             // The RIFF size leaves out its own 8 bytes of tag and size, and the loop stores it
             // with the lowest byte first.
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
             // The outer size becomes 0x7FFFFFFF, well past the file, and the read must still
             // succeed: the outermost size is not held against the file's real length.
             Blob f = Avi({VideoStream(qvga, 0, 0)});
             f[4] = f[5] = f[6] = std::byte{0xFF};
             f[7] = std::byte{0x7F};
             return f;
         }(),
         true, 320, 240},
        {"strl_runs_past_header_list",
         [&] {
             // Unlike the outer RIFF size, a list inside the header must fit its parent. Setting
             // the second byte of the little-endian size to 0x40 makes it at least 0x4000, or
             // 16384 bytes, which overshoots the header list.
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

// ---- ASF --------------------------------------------------------------------------

// Patches the 64-bit size of the object that starts at offset.
Blob WithObjectSize(Blob file, std::size_t offset, std::uint64_t size)
{
    // An object begins with a 16-byte GUID, so its size takes bytes 16 to 23, lowest byte first.
    // The file is taken by value, which leaves the caller's blob as it was.
    for (int i = 0; i < 8; ++i)
        file[offset + 16 + static_cast<std::size_t>(i)] = static_cast<std::byte>((size >> (8 * i)) & 0xFF);
    return file;
}

std::vector<ReaderCase> AsfCases()
{
    // Stream objects are built once and reused, so rows can also use their sizes to find where a
    // later object starts.
    const Blob video = AsfStream(kAsfVideo, 2, 320, 240);
    const Blob audio = AsfStream(kAsfAudio, 1);
    const Blob props = AsfFileProperties();
    // The first video stream in file order wins, even when it is nested in a header extension
    // ahead of a top-level one, as the 640 by 360 row shows. Offset 30 in the patched rows is the
    // first object inside the header, because the header object itself takes 16 + 8 + 4 + 2 = 30
    // bytes before its children.
    return {
        {"video_only", Asf({props, video}), true, 320, 240},
        {"odd_size_not_a_block_multiple", Asf({props, AsfStream(kAsfVideo, 1, 321, 241)}), true, 321, 241},
        {"audio_first_video_second", Asf({props, audio, video}), true, 320, 240},
        {"two_videos_first_wins", Asf({props, AsfStream(kAsfVideo, 1, 176, 144), video}), true, 176, 144},
        {"audio_only", Asf({props, audio}), false},
        {"no_streams", Asf({props}), false},
        {"video_inside_header_extension",
         Asf({props, audio, AsfHeaderExtension({AsfExtendedStream(2, AsfStream(kAsfVideo, 2, 640, 360))})}), true, 640,
         360},
        {"extension_before_top_level_video",
         Asf({props, AsfHeaderExtension({AsfExtendedStream(3, AsfStream(kAsfVideo, 3, 640, 360))}), video}), true, 640,
         360},
        {"extended_stream_without_properties",
         Asf({props, AsfHeaderExtension({AsfExtendedStream(2, {}), AsfObject(kAsfMetadata, Blob(40, std::byte{0}))}),
              video}),
         true, 320, 240},
        {"large_metadata_before_streams",
         Asf({props, AsfHeaderExtension({AsfObject(kAsfMetadata, Blob(700 * 1024, std::byte{7}))}), audio, video}),
         true, 320, 240},
        {"header_object_past_the_file",
         [&] {
             Blob f = Asf({props, video});
             // One byte more than the file holds is already enough to fail the read.
             return WithObjectSize(f, 0, f.size() + 1);
         }(),
         false},
        {"header_object_smaller_than_itself", WithObjectSize(Asf({props, video}), 0, 29), false},
        {"object_runs_past_the_header", WithObjectSize(Asf({props, video}), 30, 80 + 24 + 1), false},
        {"object_smaller_than_its_header", WithObjectSize(Asf({props, video}), 30, 23), false},
        {"object_of_zero_size", WithObjectSize(Asf({props, video}), 30, 0), false},
        {"type_specific_data_past_the_object",
         [&] {
             Blob f = Asf({props, video});
             // Type-Specific Data Length sits 70 bytes into the stream object.
             f[30 + props.size() + 70 + 1] = std::byte{0x10};
             return f;
         }(),
         false},
        {"video_data_too_short",
         [&] {
             // The declared data length of 6 matches what is written, so the lengths agree. What
             // is missing is room: width and height take 4 bytes each, and only the width and half
             // of the height are there.
             Writer w;
             w.Raw(GuidBytes(kAsfVideo)).Raw(GuidBytes(kAsfNoCorrection)).U64(0).U32(6).U32(0).U16(1).U32(0);
             w.U32(320).U16(240);
             return Asf({AsfObject(kAsfStreamProperties, w.Take())});
         }(),
         false},
        {"extension_data_size_disagrees",
         [&] {
             Blob ext = AsfHeaderExtension({AsfExtendedStream(2, AsfStream(kAsfVideo, 2, 640, 360))});
             // Byte 42 is the low byte of the extension's data size, after 24 bytes of object
             // header, a 16-byte GUID and 2 more bytes. Adding 1 sets it at odds with the object's
             // own size.
             ext[42] = static_cast<std::byte>(std::to_integer<unsigned>(ext[42]) + 1);
             // A well-formed video stream follows, and the read must fail all the same: a broken
             // extension is not skipped in favour of later objects.
             return Asf({props, ext, video});
         }(),
         false},
        {"inconsistency_after_the_video_stream",
         [&] {
             // The video stream is complete and comes first, yet the audio object behind it claims
             // one byte too many. The reader therefore has to check the remaining objects before
             // it answers with the size it found.
             Blob f = Asf({props, video, audio});
             return WithObjectSize(f, 30 + props.size() + video.size(), audio.size() + 1);
         }(),
         false},
        {"not_asf", Writer().Text("RIFF").U32(100).Text("AVI ").Zeros(100).Take(), false},
        {"empty_file", Blob{}, false},
    };
}

// ---- SWF --------------------------------------------------------------------------

Blob Cut(Blob b, std::size_t n)
{
    // Used here to shorten. A length above the current size would append zero bytes instead.
    b.resize(n);
    return b;
}

Blob WithSignature(Blob b, const char* sig)
{
    // Replaces the three signature letters and leaves the rest, so the body no longer has to match
    // what the signature announces.
    for (int i = 0; i < 3; ++i)
        b[static_cast<std::size_t>(i)] = static_cast<std::byte>(sig[i]);
    return b;
}

// A zlib stream of one stored block holding the given bytes, then a block of the
// reserved type, which zlib reports as corrupt once it reaches it.
Blob CorruptAfter(const Blob& stored)
{
    Writer w;
    // The signature, version and length fill the 8 uncompressed bytes that come before the zlib
    // stream.
    w.Text("CWS").U8(10).U32(1000);
    w.U8(0x78).U8(0x01);
    // A stored block starts with its type byte, then the length and the complement of that length,
    // both in 16 bits. A wrong complement would make zlib give up before it hands out any of the
    // bytes.
    w.U8(0x00).U16(stored.size()).U16(~stored.size() & 0xFFFF).Raw(stored);
    // The low three bits of 0x07 are all set: a final block of type 3, which the format reserves.
    w.U8(0x07).Zeros(20);
    return w.Take();
}

std::vector<ReaderCase> SwfCases()
{
    // The record is in twips, 20 to the pixel: 11000 / 20 = 550 and 8000 / 20 = 400. Cut to 4
    // bytes it keeps 32 bits: 5 for the bit count, 15 for the left edge and 12 of the right edge's
    // 15. The 3 lost bits of 11000 are zero anyway, so the width is still 550, while the height
    // reads as 0.
    const Blob r550 = SwfRectRecord(15, 0, 11000, 0, 8000);
    // The shortest accepted file has 12 bytes. With 6 bits per value a record takes 5 + 4 * 6 = 29
    // bits, or 4 bytes, which behind the 8-byte header makes exactly 12.
    return {
        {"plain_550x400", SwfPlain(r550), true, 550, 400},
        {"compressed_550x400", SwfCompressed(r550), true, 550, 400},
        // Longer than the 200-byte header buffer: only the start of the zlib stream is
        // there, which the one-shot inflation would refuse.
        {"compressed_longer_than_header", SwfCompressed(r550, 5000), true, 550, 400},
        {"twips_truncate_toward_zero", SwfPlain(SwfRectRecord(15, 0, 11019, 0, 8019)), true, 550, 400},
        {"negative_xmin", SwfPlain(SwfRectRecord(15, -200, 10800, -20, 7980)), true, 550, 400},
        // Corners off the 20-twip grid: the extent is divided, not each corner
        // (10995 / 20 = 549, while 11010 / 20 - 15 / 20 would give 550).
        {"corners_off_the_pixel_grid", SwfPlain(SwfRectRecord(15, 15, 11010, -7, 7993)), true, 549, 400},
        {"negative_width_truncates_toward_zero", SwfPlain(SwfRectRecord(15, 0, -39, 0, 20)), true, -1, 1},
        {"nbits_31_spans_17_bytes", SwfPlain(SwfRectRecord(31, -(1 << 29), (1 << 29), 0, 20 * 1080)), true,
         (1 << 30) / 20, 1080},
        {"nbits_zero", SwfPlain(SwfRectRecord(0, 0, 0, 0, 0)), true, 0, 0},
        {"eleven_bytes", Cut(SwfPlain(SwfRectRecord(6, 0, 20, 0, 20)), 11), false},
        {"twelve_bytes_whole_record", Cut(SwfPlain(SwfRectRecord(6, 0, 20, 0, 20)), 12), true, 1, 1},
        // Nbits = 15 needs 9 bytes; only 4 are there, the rest read as zero.
        {"twelve_bytes_record_cut_short", Cut(SwfPlain(r550), 12), true, 550, 0},
        {"lower_case_signature", WithSignature(SwfPlain(r550), "fws"), false},
        {"lower_case_compressed_signature", WithSignature(SwfCompressed(r550), "cws"), false},
        {"other_first_letter", WithSignature(SwfPlain(r550), "GWS"), false},
        {"lzma_signature", WithSignature(SwfPlain(r550), "ZWS"), false},
        {"compressed_body_not_zlib",
         [&] {
             Blob b = SwfPlain(r550);
             // Only the first letter changes, so the signature promises compression while the body
             // is still the plain record.
             b[0] = std::byte{'C'};
             return b;
         }(),
         false},
        {"corrupt_after_the_record", CorruptAfter(Concat({r550, Blob(11, std::byte{0})})), true, 550, 400},
        {"corrupt_before_the_record_is_out", CorruptAfter(Cut(r550, 3)), false},
        {"empty_file", Blob{}, false},
    };
}

// ---- GIF --------------------------------------------------------------------------

std::vector<ReaderCase> GifCases()
{
    // The second frame is smaller and offset, so a reader that took the size from the last frame
    // would answer 16 by 16.
    const Blob animated = Gif(64, 48, {{0, 0, 64, 48}, {8, 8, 16, 16}});
    Blob damagedLzw = Gif(64, 48, {{0, 0, 64, 48}});
    // After header (13), colour table (12), image descriptor (10) and the LZW code size,
    // the first data sub-block: fill it with codes that are not yet defined.
    for (std::size_t i = 37; i < 37 + 20 && i < damagedLzw.size(); ++i)
        damagedLzw[i] = std::byte{0xFF};
    // The answer is the logical screen size, not the frame's, but it is given only if the first
    // picture decodes. That is why a file with a good header and no picture, or with a cut or
    // damaged one, fails.
    return {
        {"single_picture", Gif(320, 240, {{0, 0, 320, 240}}), true, 320, 240},
        {"frame_smaller_than_screen", Gif(320, 240, {{10, 10, 100, 50}}), true, 320, 240},
        {"odd_screen_and_odd_frame_offset", Gif(33, 17, {{5, 3, 27, 13}}), true, 33, 17},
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

// The four instantiations differ only in reader and table. A new format needs one more of these
// and a function that returns its cases.
INSTANTIATE_TEST_SUITE_P(Avi, ReaderTable, ::testing::ValuesIn(Rows(media::ReadAviDimensionsFromMemory, AviCases())),
                         RowName);
INSTANTIATE_TEST_SUITE_P(Asf, ReaderTable, ::testing::ValuesIn(Rows(media::ReadAsfDimensionsFromMemory, AsfCases())),
                         RowName);
INSTANTIATE_TEST_SUITE_P(Swf, ReaderTable, ::testing::ValuesIn(Rows(media::ReadSwfDimensionsFromMemory, SwfCases())),
                         RowName);
INSTANTIATE_TEST_SUITE_P(Gif, ReaderTable, ::testing::ValuesIn(Rows(media::ReadGifDimensionsFromMemory, GifCases())),
                         RowName);

// Every prefix of a valid file: never a crash or an out-of-bounds read (the sanitizer
// build checks that), and a file cut before its video stream is complete answers false.
TEST(AviTruncation, EveryPrefixIsSafeAndCutStreamsFail)
{
    Blob file = Avi({AudioStream(), VideoStream({0, 0, 320, 240}, 0, 0)});
    // RIFF + hdrl list header + avih + audio strl + video strl up to the end of strf.
    const std::size_t videoComplete = 12 + 12 + 64 + AudioStream().size() + VideoStream({}, 0, 0).size();
    for (std::size_t n = 0; n < file.size(); ++n) {
        // A copy of exactly n bytes, so that a read past the prefix leaves the allocation and does
        // not land in the rest of the file.
        Blob cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
        VideoDimensions size;
        const bool ok = media::ReadAviDimensionsFromMemory(View(cut), size);
        // Both directions count: one byte short of the complete stream must fail, and from there
        // on the cut file must give its size although its outer sizes claim more.
        EXPECT_EQ(ok, n >= videoComplete) << "prefix of " << n << " bytes";
        if (ok) {
            EXPECT_EQ(size.width, 320);
        }
    }
}

TEST(AsfTruncation, EveryPrefixOfTheHeaderFails)
{
    Blob file = Asf({AsfFileProperties(), AsfStream(kAsfAudio, 1), AsfStream(kAsfVideo, 2, 320, 240)});
    // Everything in front of the Data Object is the header, and it must be present in full before
    // the reader answers.
    const std::size_t header = file.size() - 114; // the Data Object built by Asf()
    for (std::size_t n = 0; n < file.size(); ++n) {
        Blob cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
        VideoDimensions size;
        // The ASF header is needed whole, but a cut inside the Data Object does no harm, so
        // success begins exactly at the header's length.
        EXPECT_EQ(media::ReadAsfDimensionsFromMemory(View(cut), size), n >= header) << "prefix of " << n << " bytes";
    }
}

TEST(SwfRect, AnswersTheRecordLength)
{
    struct Row
    {
        unsigned nbits;
        std::size_t bytes;
    };
    // A record has 5 bits for the count and four values of Nbits each, rounded up to whole bytes:
    // 15 gives 65 bits and 9 bytes, 31 gives 129 bits and 17 bytes.
    for (Row row : {Row{0, 1}, Row{1, 2}, Row{15, 9}, Row{31, 17}}) {
        Blob record = SwfRectRecord(row.nbits, 0, 0, 0, 0);
        // A null rectangle asks for the length alone.
        EXPECT_EQ(media::ReadSwfRect(View(record), nullptr), row.bytes) << "Nbits " << row.nbits;
        EXPECT_EQ(record.size(), row.bytes);
    }
    media::SwfRect rect;
    // The arguments follow the record's order, left, right, top, bottom. The negative edge checks
    // sign extension from 15 bits, whose range ends at 16383.
    Blob record = SwfRectRecord(15, -200, 10800, 3, 8000);
    media::ReadSwfRect(View(record), &rect);
    // Edges come back in twips, without the division by 20 that the size reader applies.
    EXPECT_EQ(rect.left, -200);
    EXPECT_EQ(rect.right, 10800);
    EXPECT_EQ(rect.top, 3);
    EXPECT_EQ(rect.bottom, 8000);
}

} // namespace
} // namespace kestrune::test
