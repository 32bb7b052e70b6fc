/*
 * Checks media::ReadAsfDimensionsFromMemory against ASF files assembled in memory. AsfCases pairs
 * each byte image with its expected answer, often by damaging one field of a valid file, and
 * AsfTable runs the reader over the rows. A separate test cuts a valid file at each length.
 * Together they require that the first video stream in file order wins and that a broken header
 * fails even where a usable video stream is present.
 */
#include "MediaFixtures.h"

#include "media/AsfReader.h"

#include <gtest/gtest.h>

namespace kestrune::testing {
namespace {

struct AsfCase
{
    const char* name;
    Blob file;
    bool ok;
    int width = 0;
    int height = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it has to share a namespace with AsfCase;
// without it a failure would print the struct as raw bytes.
void PrintTo(const AsfCase& c, std::ostream* os)
{
    *os << c.name;
}

class AsfTable : public ::testing::TestWithParam<AsfCase>
{
};

TEST_P(AsfTable, ReadsTheFirstVideoStreamInHeaderOrder)
{
    const AsfCase& c = GetParam();
    VideoDimensions size{-1, -1};
    ASSERT_EQ(media::ReadAsfDimensionsFromMemory(View(c.file), size), c.ok);
    if (c.ok) {
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
    } else {
        EXPECT_EQ(size.width, -1) << "a failed read leaves the size alone";
    }
}

// Patches the 64-bit size of the object that starts at offset.
Blob WithObjectSize(Blob file, std::size_t offset, std::uint64_t size)
{
    // The size follows the object's 16-byte GUID, low byte first: 29 becomes 0x1D and seven zero
    // bytes.
    for (int i = 0; i < 8; ++i)
        file[offset + 16 + static_cast<std::size_t>(i)] = static_cast<std::byte>((size >> (8 * i)) & 0xFF);
    return file;
}

std::vector<AsfCase> AsfCases()
{
    // Rows that add another video stream give it a different size, 176x144 or 640x360, so the
    // result tells which one was read.
    const Blob video = AsfStream(kAsfVideo, 2, 320, 240);
    const Blob audio = AsfStream(kAsfAudio, 1);
    const Blob props = AsfFileProperties();
    // Offset 0 is the header object, with 30 fixed bytes, and offset 30 the first object inside
    // it, with a 24-byte header. Sizes 29 and 23 are therefore one byte short, and a size of 0
    // would keep a walk from ever advancing.
    return {
        {"video_only", Asf({props, video}), true, 320, 240},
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
             // The declared length of 6 matches the bytes written, so the lengths agree, but the
             // data ends halfway through the four-byte height.
             Writer w;
             w.Raw(GuidBytes(kAsfVideo)).Raw(GuidBytes(kAsfNoCorrection)).U64(0).U32(6).U32(0).U16(1).U32(0);
             w.U32(320).U16(240);
             return Asf({AsfObject(kAsfStreamProperties, w.Take())});
         }(),
         false},
        {"extension_data_size_disagrees",
         [&] {
             Blob ext = AsfHeaderExtension({AsfExtendedStream(2, AsfStream(kAsfVideo, 2, 640, 360))});
             // The extension's data size starts at byte 42, after 24 bytes of object header and 18
             // reserved ones. Raising it leaves the object size as it was, and the intact video
             // stream that follows must not rescue the read.
             ext[42] = static_cast<std::byte>(std::to_integer<unsigned>(ext[42]) + 1);
             return Asf({props, ext, video});
         }(),
         false},
        {"inconsistency_after_the_video_stream",
         [&] {
             Blob f = Asf({props, video, audio});
             // The audio object is the last in the header, so one extra byte takes it past the
             // header's end. The reader has to check objects beyond the video stream it already
             // found.
             return WithObjectSize(f, 30 + props.size() + video.size(), audio.size() + 1);
         }(),
         false},
        {"not_asf", Writer().Text("RIFF").U32(100).Text("AVI ").Zeros(100).Take(), false},
        {"empty_file", Blob{}, false},
    };
}

INSTANTIATE_TEST_SUITE_P(Asf, AsfTable, ::testing::ValuesIn(AsfCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AsfTruncation, EveryPrefixOfTheHeaderFails)
{
    Blob file = Asf({AsfFileProperties(), AsfStream(kAsfAudio, 1), AsfStream(kAsfVideo, 2, 320, 240)});
    // Only the header is needed, so a cut inside the 114 bytes after it still succeeds.
    const std::size_t header = file.size() - 114; // the Data Object built by Asf()
    for (std::size_t n = 0; n < file.size(); ++n) {
        Blob cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
        VideoDimensions size;
        EXPECT_EQ(media::ReadAsfDimensionsFromMemory(View(cut), size), n >= header) << "prefix of " << n << " bytes";
    }
}

} // namespace
} // namespace kestrune::testing
