/*
 * Checks how the frame size is read from SWF bytes held in memory. A table pairs built or damaged
 * files with the expected result, and one parameterised test runs the reader over each row. Small
 * helpers cut, re-sign or corrupt a well-formed file to make the damaged rows. A separate test
 * calls the rectangle parser directly, for the length it answers and for the order and sign of the
 * four edges.
 */
#include "MediaFixtures.h"

#include "media/SwfReader.h"

#include <gtest/gtest.h>

namespace kestrune::testing {
namespace {

struct SwfCase
{
    const char* name;
    Blob file;
    bool ok;
    // Width and height are in pixels and are compared only when ok is true, so failing rows leave
    // them out.
    int width = 0;
    int height = 0;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing row would be printed as
// raw bytes.
void PrintTo(const SwfCase& c, std::ostream* os)
{
    *os << c.name;
}

class SwfTable : public ::testing::TestWithParam<SwfCase>
{
};

TEST_P(SwfTable, ReadsTheFrameSize)
{
    const SwfCase& c = GetParam();
    // An untouched size stays apart from the 0 by 0 that the nbits_zero row really reads.
    VideoDimensions size{-1, -1};
    ASSERT_EQ(media::ReadSwfDimensionsFromMemory(View(c.file), size), c.ok);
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

Blob WithSignature(Blob b, const char* sig)
{
    // Only the signature changes, so a refusal can come from nothing else; b and sig must each
    // hold at least three bytes.
    for (int i = 0; i < 3; ++i)
        b[static_cast<std::size_t>(i)] = static_cast<std::byte>(sig[i]);
    return b;
}

// A zlib stream of one stored block holding the given bytes, then a block of the
// reserved type, which zlib reports as corrupt once it reaches it.
Blob CorruptAfter(const Blob& stored)
{
    Writer w;
    // The eight header bytes are never compressed: signature, version and length, with the zlib
    // stream right behind them.
    w.Text("CWS").U8(10).U32(1000);
    // 0x7801 is 30721, a multiple of 31, as the check in a zlib header demands.
    w.U8(0x78).U8(0x01);
    // A stored block gives its length and then the complement: 20 bytes are 0x0014 and 0xFFEB. The
    // length must fit 16 bits.
    w.U8(0x00).U16(stored.size()).U16(~stored.size() & 0xFFFF).Raw(stored);
    w.U8(0x07).Zeros(20);
    return w.Take();
}

std::vector<SwfCase> SwfCases()
{
    // 11000 / 20 is 550 and 8000 / 20 is 400. 11000 also ends in three zero bits, so a record cut
    // to 32 bits (5 + 15 + 12) still gives the full width.
    const Blob r550 = SwfRectRecord(15, 0, 11000, 0, 8000);
    return {
        {"plain_550x400", SwfPlain(r550), true, 550, 400},
        {"compressed_550x400", SwfCompressed(r550), true, 550, 400},
        // Longer than the 200-byte header buffer: only the start of the zlib stream is
        // there, which the one-shot inflation would refuse.
        {"compressed_longer_than_header", SwfCompressed(r550, 5000), true, 550, 400},
        {"twips_truncate_toward_zero", SwfPlain(SwfRectRecord(15, 0, 11019, 0, 8019)), true, 550, 400},
        {"negative_xmin", SwfPlain(SwfRectRecord(15, -200, 10800, -20, 7980)), true, 550, 400},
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
             b[0] = std::byte{'C'};
             return b;
         }(),
         false},
        {"corrupt_after_the_record", CorruptAfter(Concat({r550, Blob(11, std::byte{0})})), true, 550, 400},
        {"corrupt_before_the_record_is_out", CorruptAfter(Cut(r550, 3)), false},
        {"empty_file", Blob{}, false},
    };
}

INSTANTIATE_TEST_SUITE_P(Swf, SwfTable, ::testing::ValuesIn(SwfCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SwfRect, AnswersTheRecordLength)
{
    struct Row
    {
        unsigned nbits;
        std::size_t bytes;
    };
    // The length is 5 + 4 * Nbits bits rounded up to bytes: Nbits 15 gives 65 bits, so 9 bytes,
    // and 31 gives 129 bits, so 17.
    for (Row row : {Row{0, 1}, Row{1, 2}, Row{15, 9}, Row{31, 17}}) {
        Blob record = SwfRectRecord(row.nbits, 0, 0, 0, 0);
        // With a null rectangle the call only answers the length.
        EXPECT_EQ(media::ReadSwfRect(View(record), nullptr), row.bytes) << "Nbits " << row.nbits;
        EXPECT_EQ(record.size(), row.bytes);
    }
    media::SwfRect rect;
    // Four different values show up any swapped edges, and the negative left one needs its sign
    // bit extended.
    Blob record = SwfRectRecord(15, -200, 10800, 3, 8000);
    media::ReadSwfRect(View(record), &rect);
    EXPECT_EQ(rect.left, -200);
    EXPECT_EQ(rect.right, 10800);
    EXPECT_EQ(rect.top, 3);
    EXPECT_EQ(rect.bottom, 8000);
}

} // namespace
} // namespace kestrune::testing
