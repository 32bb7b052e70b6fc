// The ISO media and Matroska header readers over files built box by box and element by
// element, and the play-as-is / convert decision over what they report.

#include "ModernFixtures.h"

#include "convert/PlayableDecision.h"
#include "media/IsoMediaReader.h"
#include "media/MatroskaReader.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrune::test {
namespace {

using media::Container;
using media::MediaInfo;

// One row serves both parameterized suites below: the bytes to read and what MediaInfo must hold
// afterwards. Rows are filled by position, so a new field belongs at the end and needs a default.
// A row that expects failure can stop after false, because ExpectInfo compares nothing more for
// it.
struct ReaderCase
{
    const char* name;
    Blob file;
    bool ok;
    // Display size in pixels, with pixel aspect and rotation already applied, so it may differ
    // from the coded size in the file. It stays 0 by 0 for a file without a video track.
    int width = 0;
    int height = 0;
    // An empty codec string stands for a missing track, and the expected hasVideo and hasAudio are
    // derived from it.
    std::string video = "";
    std::string audio = "";
    // Expected true when the media data comes before the movie box. The Matroska rows leave it
    // false.
    bool indexAtEnd = false;
    bool fragmented = false;
};

// googletest finds this overload by argument-dependent lookup and prints the row name in its
// messages instead of dumping the file's bytes.
void PrintTo(const ReaderCase& c, std::ostream* os)
{
    *os << c.name;
}

void ExpectInfo(const ReaderCase& c, bool ok, const MediaInfo& info)
{
    // A fatal assertion needs a function returning void, and it leaves only this helper. The
    // calling test carries on afterwards, so it has to look at ok itself before it checks anything
    // else.
    ASSERT_EQ(ok, c.ok);
    // After an expected failure the contents of info are left unchecked, so these rows promise
    // nothing about what a failed read leaves behind.
    if (!c.ok)
        return;
    EXPECT_EQ(info.size.width, c.width);
    EXPECT_EQ(info.size.height, c.height);
    EXPECT_EQ(info.videoCodec, c.video);
    // Checked apart from the codec string, so that a reader cannot name a codec and still report
    // the track as absent, or the reverse.
    EXPECT_EQ(info.hasVideo, !c.video.empty());
    EXPECT_EQ(info.audioCodec, c.audio);
    EXPECT_EQ(info.hasAudio, !c.audio.empty());
    EXPECT_EQ(info.indexAtEnd, c.indexAtEnd);
    EXPECT_EQ(info.fragmented, c.fragmented);
}

// ---- ISO media ----------------------------------------------------------------------

class IsoReader : public ::testing::TestWithParam<ReaderCase>
{
};

TEST_P(IsoReader, ReadsTheDisplaySizeAndCodecs)
{
    const ReaderCase& c = GetParam();
    MediaInfo info;
    const bool ok = media::ReadIsoMediaFromMemory(View(c.file), info);
    ExpectInfo(c, ok, info);
    // The container is checked here and not in ExpectInfo, because the Matroska rows share that
    // helper and mix two document types.
    if (ok) {
        EXPECT_EQ(info.container, Container::IsoMedia);
    }
}

// Builds the table for IsoReader. Each row joins whole boxes in file order, since the order of
// ftyp, moov and mdat is itself part of what many rows test.
std::vector<ReaderCase> IsoCases()
{
    const Blob ftyp = Ftyp();
    const Blob moov = Moov({VideoTrak(320, 240), AudioTrak()});
    // A track header without a size: the sample entry's coded size and pixel aspect.
    auto noTkhdSize = [](Pasp pasp, Turn turn = Turn::None) {
        // With a track size of 0 by 0 the reader has to fall back to the sample entry's 480 by
        // 360, so the pixel aspect and the turn passed in decide the result.
        return Moov({Trak(Tkhd(0, 0, 0, turn), "vide", VisualEntry("avc1", 480, 360, pasp))});
    };
    // Patched before ftyp is put in front, so the search below runs over the movie box alone and
    // cannot match a brand in the file type box.
    Blob shortStsd = Moov({Trak(Tkhd(0, 320, 240), "vide", VisualEntry("avc1", 320, 240))});
    // Make the sample entry claim more than the description holds.
    for (std::size_t i = 0; i + 4 < shortStsd.size(); ++i) {
        // Looks for the four letters of the sample entry's type. The loop bound keeps i + 3 inside
        // the blob, and the first match ends the search.
        if (shortStsd[i] == std::byte{'a'} && shortStsd[i + 1] == std::byte{'v'} &&
            shortStsd[i + 2] == std::byte{'c'} && shortStsd[i + 3] == std::byte{'1'}) {
            // The big-endian box size fills the four bytes before the type, so i - 2 is its third
            // byte. Writing 0x7F there makes the size at least 0x7F00, or 32512 bytes, far more
            // than the description around it holds.
            shortStsd[i - 2] = std::byte{0x7F};
            break;
        }
    }
    // A size of 0 means that the box runs to the end of the file. As the last box this is valid,
    // and the movie box before it is still found.
    Blob sizeZeroLast = Concat({ftyp, moov, BigWriter().U32(0).Text("mdat").Zeros(100).Take()});
    // The same open-ended box in front of moov takes in the movie box as media data, so no index
    // is left to find and the read must fail.
    Blob sizeZeroBeforeMoov = Concat({ftyp, BigWriter().U32(0).Text("mdat").Zeros(100).Take(), moov});
    // The box claims 5000 bytes where 8 of header and 100 of payload were written, so stepping
    // over it would land beyond the file.
    Blob pastEnd = Concat({ftyp, BigWriter().U32(5000).Text("mdat").Zeros(100).Take(), moov});
    // A size of 4 is less than the 8 bytes the size and type fields take up themselves. Stepping
    // on by it would land inside the same header.
    Blob underSized = Concat({ftyp, BigWriter().U32(4).Text("free").Take(), moov});
    Blob truncatedMoov = Concat({ftyp, Mdat(), moov});
    // Only bytes at the tail of moov go missing while its size field still counts them, so the box
    // is found but is not all there.
    truncatedMoov.resize(truncatedMoov.size() - 30);
    // Several sizes are worked out. A track width of 853.9 is cut to 853, not rounded. A 4:3 pixel
    // aspect widens 480 to 640, while 3:4 keeps the width and raises 360 to 480, so neither side
    // shrinks. The aspect is applied before the turn: 480 by 360 becomes 640 by 360, then 360 by
    // 640. With two video tracks the first one counts. A foreign first box fails the read even
    // when a valid moov follows.
    return {
        {"moov_first", Concat({ftyp, moov, Mdat()}), true, 320, 240, "avc1", "mp4a"},
        {"index_at_end", Concat({ftyp, IsoBox("free", Blob(8, std::byte{0})), Mdat(), moov}), true, 320, 240, "avc1",
         "mp4a", true},
        {"large_size_mdat", Concat({ftyp, IsoLargeBox("mdat", Blob(40, std::byte{1})), moov}), true, 320, 240, "avc1",
         "mp4a", true},
        {"size_zero_runs_to_the_end", sizeZeroLast, true, 320, 240, "avc1", "mp4a"},
        {"quicktime_without_ftyp", Concat({IsoBox("wide", Blob{}), Mdat(), moov}), true, 320, 240, "avc1", "mp4a",
         true},
        {"track_header_version_1",
         Concat({ftyp, Moov({Trak(Tkhd(1, 1280, 720), "vide", VisualEntry("hvc1", 1280, 720))})}), true, 1280, 720,
         "hvc1"},
        {"fractional_track_size_truncated",
         Concat({ftyp, Moov({Trak(Tkhd(0, 853.9, 480), "vide", VisualEntry("avc1", 720, 480))})}), true, 853, 480,
         "avc1"},
        {"rotated_90_swaps", Concat({ftyp, Moov({VideoTrak(1920, 1080, "avc1", Turn::Quarter)})}), true, 1080, 1920,
         "avc1"},
        {"rotated_270_swaps", Concat({ftyp, Moov({VideoTrak(1920, 1080, "avc1", Turn::ThreeQuarter)})}), true, 1080,
         1920, "avc1"},
        {"rotated_180_keeps", Concat({ftyp, Moov({VideoTrak(1920, 1080, "avc1", Turn::Half)})}), true, 1920, 1080,
         "avc1"},
        {"zero_track_size_uses_coded_size", Concat({ftyp, noTkhdSize({})}), true, 480, 360, "avc1"},
        {"pixel_aspect_widens", Concat({ftyp, noTkhdSize({4, 3})}), true, 640, 360, "avc1"},
        {"pixel_aspect_below_one_heightens", Concat({ftyp, noTkhdSize({3, 4})}), true, 480, 480, "avc1"},
        {"pixel_aspect_then_rotation", Concat({ftyp, noTkhdSize({4, 3}, Turn::Quarter)}), true, 360, 640, "avc1"},
        {"audio_track_first", Concat({ftyp, Moov({AudioTrak(".mp3"), VideoTrak(640, 360, "avc3")})}), true, 640, 360,
         "avc3", ".mp3"},
        {"first_of_two_video_tracks", Concat({ftyp, Moov({VideoTrak(640, 360, "avc1"), VideoTrak(320, 240, "hvc1")})}),
         true, 640, 360, "avc1"},
        {"audio_only", Concat({ftyp, Moov({AudioTrak()}), Mdat()}), true, 0, 0, "", "mp4a"},
        {"fragmented",
         Concat({ftyp, Moov({VideoTrak(320, 240), IsoBox("mvex", {IsoBox("trex", Blob(24, std::byte{0}))})}),
                 IsoBox("moof", Blob(16, std::byte{0})), Mdat()}),
         true, 320, 240, "avc1", "", false, true},
        {"mdat_to_the_end_before_moov", sizeZeroBeforeMoov, false},
        {"box_past_the_end", pastEnd, false},
        {"box_smaller_than_its_header", underSized, false},
        {"movie_box_cut_short", truncatedMoov, false},
        {"no_movie_box", Concat({ftyp, Mdat()}), false},
        {"sample_entry_larger_than_its_description", Concat({ftyp, shortStsd}), false},
        {"compressed_movie_header", Concat({ftyp, IsoBox("moov", {IsoBox("cmov", Blob(30, std::byte{0}))})}), false},
        {"not_iso_media", Concat({IsoBox("RIFF", Blob(20, std::byte{0})), moov}), false},
        {"empty", Blob{}, false},
    };
}

// The row name becomes part of the test name, so it must be unique in the table and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Iso, IsoReader, ::testing::ValuesIn(IsoCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The media data is stepped over by its size, never read: a movie box behind a large
// media data box costs a few reads, whatever lies between.
TEST(IsoReaderProfile, ReadsTheH264ProfileBesideThePixelAspect)
{
    // These are values of the profile byte in the decoder configuration. The Decision table below
    // plays 66 and 100 and converts 110, 122 and 244, so a profile misread here would send a file
    // down the wrong route.
    for (const int profile : {66, 100, 110, 122, 244}) {
        SCOPED_TRACE(profile);
        // The zero track size matters: with a real one the reader would not need the pixel aspect,
        // and the width check below would prove nothing.
        const Blob file = Concat(
            {Ftyp(), Moov({Trak(Tkhd(0, 0, 0), "vide",
                                VisualEntry("avc1", 480, 360, Pasp{4, 3}, static_cast<std::uint8_t>(profile)))})});
        MediaInfo info;
        ASSERT_TRUE(media::ReadIsoMediaFromMemory(View(file), info));
        EXPECT_EQ(info.avcProfile, profile);
        // 480 * 4 / 3 = 640. A reader that stopped at the decoder configuration once it had the
        // profile would answer 480.
        EXPECT_EQ(info.size.width, 640) << "the pixel aspect after the decoder configuration still counts";
    }
}

TEST(IsoReaderWindow, StepsOverTheMediaData)
{
    // Three MiB of filler with a 64-bit box size stand between ftyp and moov, so the movie box is
    // reached only if that size is read properly and the whole payload skipped.
    Blob file = Concat({Ftyp(), IsoLargeBox("mdat", Blob(3 * 1024 * 1024, std::byte{0x33})),
                        Moov({VideoTrak(1280, 720), AudioTrak()})});
    MediaInfo info;
    ASSERT_TRUE(media::ReadIsoMediaFromMemory(View(file), info));
    EXPECT_EQ(info.size.width, 1280);
    // Follows from the order of the boxes, since the media data was passed before the movie box
    // turned up.
    EXPECT_TRUE(info.indexAtEnd);
}

// ---- Matroska -----------------------------------------------------------------------

class MatroskaReader : public ::testing::TestWithParam<ReaderCase>
{
};

// Leaves the container unchecked, because the rows hold both document types. MatroskaContainer
// covers that field.
TEST_P(MatroskaReader, ReadsTheDisplaySizeAndCodecs)
{
    const ReaderCase& c = GetParam();
    MediaInfo info;
    // ExpectInfo takes info by reference, so it sees what the read stored, in whatever order the
    // arguments are evaluated.
    ExpectInfo(c, media::ReadMatroskaFromMemory(View(c.file), info), info);
}

// Element ids are written with their length marker included: the leading byte 0x18 has its first
// set bit in fourth place, which makes this a four-byte id.
constexpr std::uint32_t kSegment = 0x18538067;

// A complete file of an EBML header and one segment of known size. Rows that need an unknown
// segment size or no header join the pieces themselves.
Blob WebM(const std::vector<Blob>& segment, std::string_view docType = "webm")
{
    return Concat({EbmlHeader(docType), Ebml(kSegment, segment)});
}

std::vector<ReaderCase> MatroskaCases()
{
    const Blob tracks = MkvTracks({MkvVideoTrack("V_VP9", {320, 240}), MkvAudioTrack("A_OPUS")});
    // Tracks after the first Cluster, found through the SeekHead.
    const Blob seekHead = MkvSeekHead(0);
    const Blob cluster = MkvCluster();
    // Seek positions count from the first byte of the segment's data, so the sum of what precedes
    // the tracks is their position. The length of a seek head built for position 0 stands in for
    // this one, which holds only while MkvSeekHead gives the same length for every position.
    const Blob late = MkvSeekHead(seekHead.size() + MkvInfo().size() + cluster.size());
    // A cluster of unknown size gives no length to step over it by, so the seek head is the way to
    // the tracks behind it.
    const Blob unknownCluster = EbmlUnknownSize(0x1F43B675, Blob(100, std::byte{0xA3}));
    // Computed again because this cluster's size differs from that of the ordinary one. A stale
    // position would point away from the tracks.
    const Blob lateUnknown = MkvSeekHead(seekHead.size() + MkvInfo().size() + unknownCluster.size());
    // Varies the picture fields alone, so the display rows differ in nothing but their MkvVideo
    // values.
    auto shaped = [](MkvVideo v) { return WebM({MkvInfo(), MkvTracks({MkvVideoTrack("V_VP8", v)})}); };
    Blob segmentPastEnd = WebM({MkvInfo(), tracks});
    // Takes 10 bytes from the end without touching the segment's size, which then reaches past the
    // file.
    segmentPastEnd.resize(segmentPastEnd.size() - 10);
    // The track entry has a single child and nothing follows it, so the child's bytes can be
    // addressed from the end of the blob.
    Blob childPastParent = WebM({MkvInfo(), MkvTracks({Ebml(0xAE, {EbmlUint(0x83, 1)})})});
    childPastParent[childPastParent.size() - 5] = std::byte{0x40}; // the TrackType's size grows past its entry
    // Display unit 3 is an aspect ratio, applied by enlarging one side: 16:9 on 480 by 360 gives
    // 360 * 16 / 9 = 640 wide, and 4:3 on 640 by 360 gives 640 * 3 / 4 = 480 high. Unit 1 is a
    // physical length, so the pixel size stands. A zero pixel width is no failure: the codec is
    // still reported, with a size of 0 by 0. Tracks behind a cluster count only when the seek head
    // leads to them.
    return {
        {"webm", WebM({MkvSeekHead(0), MkvInfo(), tracks, MkvCluster()}), true, 320, 240, "V_VP9", "A_OPUS"},
        {"unknown_segment_size", Concat({EbmlHeader("webm"), EbmlUnknownSize(kSegment, Concat({MkvInfo(), tracks}))}),
         true, 320, 240, "V_VP9", "A_OPUS"},
        {"tracks_after_cluster_via_seekhead", WebM({late, MkvInfo(), cluster, tracks}), true, 320, 240, "V_VP9",
         "A_OPUS"},
        {"tracks_after_unknown_size_cluster",
         Concat(
             {EbmlHeader("webm"), EbmlUnknownSize(kSegment, Concat({lateUnknown, MkvInfo(), unknownCluster, tracks}))}),
         true, 320, 240, "V_VP9", "A_OPUS"},
        {"matroska_doctype", WebM({tracks}, "matroska"), true, 320, 240, "V_VP9", "A_OPUS"},
        {"audio_track_first",
         WebM({MkvTracks({MkvAudioTrack("A_VORBIS", 1), MkvVideoTrack("V_MPEG4/ISO/AVC", {1280, 720}, 2)})}), true,
         1280, 720, "V_MPEG4/ISO/AVC", "A_VORBIS"},
        {"display_size_in_pixels", shaped({480, 360, 640, 360}), true, 640, 360, "V_VP8"},
        {"display_unit_0_written", shaped({480, 360, 640, 360, 0}), true, 640, 360, "V_VP8"},
        {"display_aspect_ratio", shaped({480, 360, 16, 9, 3}), true, 640, 360, "V_VP8"},
        {"display_aspect_ratio_taller", shaped({640, 360, 4, 3, 3}), true, 640, 480, "V_VP8"},
        {"display_in_centimetres_ignored", shaped({480, 360, 16, 9, 1}), true, 480, 360, "V_VP8"},
        {"audio_only", WebM({MkvTracks({MkvAudioTrack("A_OPUS")})}), true, 0, 0, "", "A_OPUS"},
        {"zero_pixel_size", shaped({0, 360}), true, 0, 0, "V_VP8"},
        {"tracks_after_cluster_without_seekhead", WebM({MkvInfo(), cluster, tracks}), false},
        {"seekhead_pointing_elsewhere", WebM({MkvSeekHead(3), MkvInfo(), cluster, tracks}), false},
        {"segment_past_the_end", segmentPastEnd, false},
        {"child_past_its_parent", childPastParent, false},
        {"other_doctype", WebM({tracks}, "mka2"), false},
        {"no_ebml_header", Ebml(kSegment, {tracks}), false},
        {"empty", Blob{}, false},
    };
}

INSTANTIATE_TEST_SUITE_P(Mkv, MatroskaReader, ::testing::ValuesIn(MatroskaCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MatroskaContainer, DocTypeTellsWebMFromMatroska)
{
    // Both files below carry the same tracks, so only the document type can account for a
    // different container.
    const Blob tracks = MkvTracks({MkvVideoTrack("V_VP9", {320, 240})});
    MediaInfo info;
    // The temporary blob lives until the end of the full expression, long enough for the read. A
    // view of it must not be kept beyond this statement.
    ASSERT_TRUE(media::ReadMatroskaFromMemory(View(WebM({tracks}, "webm")), info));
    EXPECT_EQ(info.container, Container::WebM);
    // The same info is used again, so this also shows that a second read replaces the container
    // left by the first.
    ASSERT_TRUE(media::ReadMatroskaFromMemory(View(WebM({tracks}, "matroska")), info));
    EXPECT_EQ(info.container, Container::Matroska);
}

// ---- Play as is, or convert -----------------------------------------------------------

struct RouteCase
{
    const char* name;
    Container container;
    const char* video; // "" = no video track
    const char* audio; // "" = no audio track
    PlaybackRoute route;
    bool indexAtEnd = false;
    bool fragmented = false;
    // Rows that leave this at 0 still expect H.264 to play, so a profile of 0 must not cause a
    // conversion by itself.
    int avcProfile = 0;
};

void PrintTo(const RouteCase& c, std::ostream* os)
{
    *os << c.name;
}

class Decision : public ::testing::TestWithParam<RouteCase>
{
};

// Fills MediaInfo by hand and runs no reader, so a failure here points at the decision and not at
// the parsing.
TEST_P(Decision, FollowsTheCodecs)
{
    const RouteCase& c = GetParam();
    MediaInfo info;
    info.container = c.container;
    info.videoCodec = c.video;
    // Derived from the codec string, the same relation that ExpectInfo demands of the readers.
    info.hasVideo = !info.videoCodec.empty();
    info.audioCodec = c.audio;
    info.hasAudio = !info.audioCodec.empty();
    info.indexAtEnd = c.indexAtEnd;
    info.fragmented = c.fragmented;
    info.avcProfile = c.avcProfile;
    // The first argument says that the file was read, and the last two are the same for every row,
    // so only info can change the route.
    EXPECT_EQ(DecidePlayback(true, info, "mp4", 0), c.route);
}

constexpr auto kIso = Container::IsoMedia;
constexpr auto kWebM = Container::WebM;
constexpr auto kMkv = Container::Matroska;
constexpr auto kPlay = PlaybackRoute::PlayAsIs;
constexpr auto kFront = PlaybackRoute::MoveIndexToFront;
constexpr auto kConvert = PlaybackRoute::Convert;

// Conversion outranks moving the index: h264_high_422 has its index at the end and still converts.
// A fragmented file plays even with indexAtEnd set, as there is no single index to move. The
// container counts as much as the codecs: VP9 with Opus plays from WebM but converts from Matroska
// or MP4. A file with neither track converts too.
INSTANTIATE_TEST_SUITE_P(
    Route, Decision,
    ::testing::Values(
        RouteCase{"h264_aac", kIso, "avc1", "mp4a", kPlay},
        RouteCase{"h264_in_band_parameters_mp3", kIso, "avc3", ".mp3", kPlay},
        RouteCase{"h264_silent", kIso, "avc1", "", kPlay},
        RouteCase{"h264_index_at_end", kIso, "avc1", "mp4a", kFront, true},
        RouteCase{"fragmented_index_nothing_to_move", kIso, "avc1", "mp4a", kPlay, true, true},
        RouteCase{"h264_baseline", kIso, "avc1", "mp4a", kPlay, false, false, 66},
        RouteCase{"h264_high", kIso, "avc3", "mp4a", kPlay, false, false, 100},
        RouteCase{"h264_high_10", kIso, "avc1", "mp4a", kConvert, false, false, 110},
        RouteCase{"h264_high_422", kIso, "avc1", "mp4a", kConvert, true, false, 122},
        RouteCase{"h264_high_444", kIso, "avc1", "", kConvert, false, false, 244},
        RouteCase{"h264_cavlc_444_intra", kIso, "avc1", "", kConvert, false, false, 44},
        RouteCase{"aac_only", kIso, "", "mp4a", kPlay}, RouteCase{"hevc", kIso, "hvc1", "mp4a", kConvert},
        RouteCase{"hevc_hev1", kIso, "hev1", "", kConvert}, RouteCase{"mpeg4_part2", kIso, "mp4v", "mp4a", kConvert},
        RouteCase{"prores", kIso, "apch", "lpcm", kConvert}, RouteCase{"h264_with_pcm", kIso, "avc1", "sowt", kConvert},
        RouteCase{"h264_with_ac3", kIso, "avc1", "ac-3", kConvert},
        RouteCase{"vp9_in_mp4", kIso, "vp09", "Opus", kConvert}, RouteCase{"vp9_opus", kWebM, "V_VP9", "A_OPUS", kPlay},
        RouteCase{"vp8_vorbis", kWebM, "V_VP8", "A_VORBIS", kPlay}, RouteCase{"av1_silent", kWebM, "V_AV1", "", kPlay},
        RouteCase{"opus_only", kWebM, "", "A_OPUS", kPlay},
        RouteCase{"webm_with_aac", kWebM, "V_VP9", "A_AAC", kConvert},
        RouteCase{"h264_in_webm", kWebM, "V_MPEG4/ISO/AVC", "A_OPUS", kConvert},
        RouteCase{"h264_in_matroska", kMkv, "V_MPEG4/ISO/AVC", "A_AAC", kConvert},
        RouteCase{"vp9_in_matroska", kMkv, "V_VP9", "A_OPUS", kConvert},
        RouteCase{"iso_without_tracks", kIso, "", "", kConvert},
        RouteCase{"unknown_container", Container::Unknown, "avc1", "mp4a", kConvert}),
    [](const auto& info) { return std::string(info.param.name); });

// The info describes the same silent H.264 file that the h264_silent row plays as is, so the
// failed read alone must force the conversion.
TEST(DecisionUnreadable, ConvertsWhatCouldNotBeRead)
{
    MediaInfo info;
    info.container = Container::IsoMedia;
    info.videoCodec = "avc1";
    info.hasVideo = true;
    EXPECT_EQ(DecidePlayback(false, info, "mp4", 0), PlaybackRoute::Convert);
}

} // namespace
} // namespace kestrune::test
