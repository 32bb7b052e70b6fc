// The browser-playable copies with the real ffmpeg, on tiny clips made at test time:
// what comes out for each kind of source, the failures, the cache and Cancel. The
// readers of ffmpeg's output are tested on their own with tables.

#include "base/Process.h"
#include "base/TemporaryFile.h"
#include "convert/ConversionCache.h"
#include "convert/FfmpegCommand.h"
#include "convert/FfmpegCopyMaker.h"
#include "media/MediaInfo.h"

#include "CopyMakerFixture.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <stdlib.h>
#include <sys/stat.h>
#include <thread>

namespace kestrune::test {
namespace {

using namespace std::chrono_literals;

// Values stay as ffprobe writes them. Fields that do not apply to a stream, such as the pixel
// format of a sound stream, end up empty or 0.
struct StreamInfo
{
    std::string codec;
    std::string pixFmt;
    int width = 0;
    int height = 0;
    // Shape of one pixel as "width:height". "1:1" means square; ffprobe gives "N/A" when the file
    // does not say, and the tests accept both.
    std::string sar;
};

// The video and audio streams of a file, as ffprobe sees them.
std::map<std::string, StreamInfo> Probe(const std::string& file)
{
    std::string out;
    const std::string ffprobe = FindProgram("ffprobe");
    // The compact writer prints one line per stream, with key=value fields separated by '|'; p=0
    // drops the section name that would otherwise lead the line. The loop below depends on that
    // form. The "file:" prefix keeps a name with a colon or a leading dash from being read as a
    // protocol or an option.
    RunProcess({ffprobe, "-v", "error", "-show_entries",
                "stream=codec_type,codec_name,pix_fmt,width,height,sample_aspect_ratio", "-of", "compact=p=0",
                "file:" + file},
               [&](std::string_view b) { out += b; }, {});
    std::map<std::string, StreamInfo> streams;
    size_t start = 0;
    while (start < out.size()) {
        // A last line without a newline still counts: end is then npos, the rest of the text is
        // taken, and start moves to the end to finish the loop.
        const size_t end = out.find('\n', start);
        const std::string line = out.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? out.size() : end + 1;
        std::map<std::string, std::string> kv;
        size_t p = 0;
        while (p < line.size()) {
            const size_t bar = line.find('|', p);
            const std::string field = line.substr(p, bar == std::string::npos ? std::string::npos : bar - p);
            p = bar == std::string::npos ? line.size() : bar + 1;
            if (const size_t eq = field.find('='); eq != std::string::npos)
                kv[field.substr(0, eq)] = field.substr(eq + 1);
        }
        // The first stream of each type wins, so a second sound track would not replace the first.
        // Reading a missing key through kv[] yields an empty string, which atoi turns into 0.
        if (kv.count("codec_type") && !streams.count(kv["codec_type"])) {
            StreamInfo s;
            s.codec = kv["codec_name"];
            s.pixFmt = kv["pix_fmt"];
            s.width = std::atoi(kv["width"].c_str());
            s.height = std::atoi(kv["height"].c_str());
            s.sar = kv["sample_aspect_ratio"];
            streams[kv["codec_type"]] = s;
        }
    }
    return streams;
}

// The top-level boxes of an MP4 in file order.
std::vector<std::string> TopLevelBoxes(const std::string& file)
{
    // Walks from header to header without looking inside a box. Each header is a 4-byte big-endian
    // size, which counts the header itself, and a 4-byte type. A first box with the size bytes 00
    // 00 00 20 is 32 bytes long, so the next header is read at offset 32.
    const std::string bytes = ReadFile(file);
    std::vector<std::string> boxes;
    size_t at = 0;
    while (at + 8 <= bytes.size()) {
        // The cast to unsigned char comes first: a plain char of 0x80 or more may be negative and
        // would fill the upper bits of the sum with ones.
        const auto b = [&](size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + i])); };
        std::uint64_t size = (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
        boxes.push_back(bytes.substr(at + 4, 4));
        // A size of 1 says that the real size follows the type as a 64-bit number, in bytes 8 to
        // 15.
        if (size == 1 && at + 16 <= bytes.size()) {
            size = 0;
            for (size_t i = 8; i < 16; ++i)
                size = (size << 8) | b(i);
        }
        // A size of 0 means the box reaches to the end of the file, and 2 to 7 could not even hold
        // the header. Stopping also keeps the loop from standing still on a 0. The type has been
        // recorded already, so such a last box is still listed.
        if (size < 8)
            break;
        at += size;
    }
    return boxes;
}

// Adds no state of its own; it only gives the tests below their suite name on top of the fixture.
class ConvertTest : public CopyMakerFixture
{
};

TEST_F(ConvertTest, EachKindOfSourceGivesABrowserReadyCopyAndPoster)
{
    // One source to make and what its copy must look like. The width and height are those of the
    // finished copy, which differ from the source's when the size is odd, the pixels are not
    // square or the picture is turned.
    struct Case
    {
        const char* name;
        std::string file;
        std::vector<std::string> make; // ffmpeg arguments after the inputs, before the output
        std::vector<std::string> inputs;
        int width;
        int height;
        bool audio;
    };
    const std::vector<std::string> picture = {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=10"};
    const std::vector<std::string> sound = {"-f", "lavfi", "-i", "sine=sample_rate=22050"};
    // Takes the first list by value, so the shared picture arguments stay unchanged for the next
    // case.
    auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The copies have even sides and square pixels. 321x241 becomes 320x240, since yuv420p halves
    // both directions for colour. A pixel shape of 2 shows 320x240 as 640x240, and the copy keeps
    // the width and halves the height to 120; a shape of 1/2 keeps the height and halves the width
    // to 160.
    const std::vector<Case> cases = {
        {"AVI, MPEG-4 picture and MP3 sound",
         "mpeg4.avi",
         {"-t", "1", "-c:v", "mpeg4", "-c:a", "mp3"},
         with(picture, sound),
         320,
         240,
         true},
        {"WMV, Windows Media 8 picture and sound",
         "wmv2.wmv",
         {"-t", "1", "-c:v", "wmv2", "-c:a", "wmav2"},
         with(picture, sound),
         320,
         240,
         true},
        {"WMV without sound", "silent.wmv", {"-t", "1", "-c:v", "wmv1"}, picture, 320, 240, false},
        {"odd source size",
         "odd.avi",
         {"-t", "1", "-c:v", "mjpeg"},
         {"-f", "lavfi", "-i", "testsrc=size=321x241:rate=10"},
         320,
         240,
         false},
        {"wide pixels lose height",
         "wide.avi",
         {"-t", "1", "-vf", "setsar=2", "-c:v", "mpeg4"},
         picture,
         320,
         120,
         false},
        {"narrow pixels lose width",
         "narrow.avi",
         {"-t", "1", "-vf", "setsar=1/2", "-c:v", "mpeg4"},
         picture,
         160,
         240,
         false},
        {"a name that looks like an option and a protocol",
         "-y concat:x.avi",
         {"-t", "1", "-c:v", "mpeg4"},
         picture,
         320,
         240,
         false},
    };
    // The rotated clip: a phone's landscape pixels with a 90-degree display matrix.
    MakeClip(
        {"-f", "lavfi", "-i", "testsrc=size=160x96:rate=10", "-t", "1", "-c:v", "mpeg4", "file:" + media + "flat.mp4"});
    // Only the rotation is added: -c copy leaves the 160x96 pixels as they are, and a reader that
    // honours the rotation shows 96x160.
    MakeClip({"-i", "file:" + media + "flat.mp4", "-c", "copy", "-metadata:s:v:0", "rotate=90",
              "file:" + media + "rotated.mov"});

    FfmpegCopyMaker maker(Options());
    std::vector<std::pair<std::string, Case>> all;
    for (const Case& c : cases) {
        std::vector<std::string> args = c.inputs;
        args.insert(args.end(), c.make.begin(), c.make.end());
        args.push_back("file:" + media + c.file);
        MakeClip(args);
    }
    // The rotated clip is added only now because it is made in two steps above and has no
    // arguments for the loop that makes the others.
    std::vector<Case> everything = cases;
    everything.push_back({"rotated source turned upright", "rotated.mov", {}, {}, 96, 160, false});
    // The index ties everything together: request i writes the files named v and i, and its result
    // is entry i of Status().
    for (size_t i = 0; i < everything.size(); ++i)
        maker.Add(Request(media + everything[i].file, site, "v" + std::to_string(i)));
    WaitAll(maker);

    const std::vector<PlayableStatus> status = maker.Status();
    std::vector<std::string> expectedFiles;
    for (size_t i = 0; i < everything.size(); ++i) {
        const Case& c = everything[i];
        SCOPED_TRACE(c.name);
        const std::string base = site + "v" + std::to_string(i);
        // Stops the test here, since the checks that follow would read files that a failed request
        // does not have.
        ASSERT_EQ(status[i].step, PlayableStep::Done) << status[i].message;
        const auto streams = Probe(base + ".play.mp4");
        ASSERT_TRUE(streams.count("video"));
        EXPECT_EQ(streams.at("video").codec, "h264");
        EXPECT_EQ(streams.at("video").pixFmt, "yuv420p");
        EXPECT_EQ(streams.at("video").width, c.width);
        EXPECT_EQ(streams.at("video").height, c.height);
        EXPECT_TRUE(streams.at("video").sar == "1:1" || streams.at("video").sar == "N/A") << streams.at("video").sar;
        EXPECT_EQ(streams.count("audio") == 1, c.audio);
        if (c.audio) {
            EXPECT_EQ(streams.at("audio").codec, "aac");
        }
        const std::vector<std::string> boxes = TopLevelBoxes(base + ".play.mp4");
        const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
        const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
        // A box that is not found gives end(). A missing moov fails the first comparison by
        // itself, but a missing mdat would let it pass, so mdat is checked as well.
        EXPECT_TRUE(moov < mdat && mdat != boxes.end()) << "the index stands before the media data";
        EXPECT_EQ(ReadFile(base + ".poster.jpg").substr(0, 3), "\xFF\xD8\xFF") << "the poster is a JPEG";
        const auto poster = Probe(base + ".poster.jpg");
        ASSERT_TRUE(poster.count("video"));
        EXPECT_EQ(poster.at("video").width, c.width);
        expectedFiles.push_back("v" + std::to_string(i) + ".play.mp4");
        expectedFiles.push_back("v" + std::to_string(i) + ".poster.jpg");
    }
    // The vectors are compared element by element, so the expected names need a fixed order.
    // Because the whole folder is compared, a leftover file fails the test as surely as a missing
    // one.
    std::sort(expectedFiles.begin(), expectedFiles.end());
    EXPECT_EQ(ListFolder(site), expectedFiles) << "no temporary file is left";
}

// A stream's packets as one digest: equal digests mean the stream was copied, not
// encoded again.
std::string StreamDigest(const std::string& file, const std::string& stream)
{
    // Stream copy hands the packets to the md5 writer undecoded, so the digest does not depend on
    // where the index stands or which container holds them. A run that prints nothing gives an
    // empty string, and two of those are equal; the test below therefore also demands a digest
    // that is not empty.
    std::string out;
    RunProcess({Ffmpeg(), "-hide_banner", "-loglevel", "error", "-nostdin", "-i", "file:" + file, "-map", stream, "-c",
                "copy", "-f", "md5", "-"},
               [&](std::string_view b) { out += b; }, {});
    return out;
}

TEST_F(ConvertTest, IndexMovedToTheFrontKeepsEveryStreamAsItWas)
{
    // A camera's MP4 (index written last) and a phone's MOV recorded upright: H.264 and
    // AAC play everywhere, so only the index moves; the picture keeps its rotation.
    const std::vector<std::string> sources = {"-f",      "lavfi",     "-i",       "testsrc=size=160x96:rate=10",
                                              "-f",      "lavfi",     "-i",       "sine=sample_rate=22050",
                                              "-t",      "1",         "-c:v",     "libx264",
                                              "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                                              "-c:a",    "aac"};
    std::vector<std::string> camera = sources;
    camera.push_back("file:" + media + "camera.mp4");
    MakeClip(camera);
    MakeClip({"-i", "file:" + media + "camera.mp4", "-c", "copy", "-metadata:s:v:0", "rotate=90",
              "file:" + media + "phone.mov"});
    // Guards the premise: with the index already in front, the checks below would pass even if
    // nothing had been moved.
    ASSERT_NE(TopLevelBoxes(media + "camera.mp4").back(), "mdat") << "the source must have its index at the end";

    struct Case
    {
        const char* file;
        int displayWidth;
        int displayHeight;
    };
    // Both files hold the same 160x96 pixels. The phone's clip is expected to report 96x160
    // because its rotation must survive the copy.
    const Case cases[] = {{"camera.mp4", 160, 96}, {"phone.mov", 96, 160}};
    for (const bool cache : {false, true}) {
        SCOPED_TRACE(cache ? "through the cache" : "beside the page");
        // Both passes use the same names, so the files of the first would satisfy the checks of
        // the second if they stayed.
        fs::remove_all(site);
        fs::create_directory(site);
        FfmpegCopyMaker maker(Options(cache));
        for (const Case& c : cases) {
            PlayableRequest request = Request(media + c.file, site, fs::path(c.file).stem().string());
            // Request() leaves the method for an encoded copy, so it has to be changed before the
            // request is added.
            request.method = CopyMethod::MoveIndexToFront;
            maker.Add(request);
        }
        WaitAll(maker);
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(c.file);
            ASSERT_EQ(maker.Status()[i].step, PlayableStep::Done) << maker.Status()[i].message;
            const std::string copy = site + fs::path(c.file).stem().string() + ".play.mp4";
            const std::vector<std::string> boxes = TopLevelBoxes(copy);
            const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
            const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
            EXPECT_TRUE(moov < mdat && mdat != boxes.end()) << "the index stands before the media data";
            EXPECT_EQ(StreamDigest(copy, "0:v:0"), StreamDigest(media + c.file, "0:v:0"));
            EXPECT_EQ(StreamDigest(copy, "0:a:0"), StreamDigest(media + c.file, "0:a:0"));
            EXPECT_FALSE(StreamDigest(copy, "0:v:0").empty());
            media::MediaInfo info;
            // Reads the copy back with the program's own reader, which must report the turned size
            // and find the index in front.
            ASSERT_TRUE(media::ReadMediaInfo(copy, info));
            EXPECT_EQ(info.size.width, c.displayWidth);
            EXPECT_EQ(info.size.height, c.displayHeight);
            EXPECT_FALSE(info.indexAtEnd);
            EXPECT_EQ(ReadFile(site + fs::path(c.file).stem().string() + ".poster.jpg").substr(0, 3), "\xFF\xD8\xFF");
        }
    }
    // The encoded copy of the same source is another file: neither is served for the other.
    FfmpegCopyMaker maker(Options(true));
    // The cached pass above has stored a stream copy of this very file. One conversion here, not a
    // cache hit, shows that the method is part of what identifies an entry.
    maker.Add(Request(media + "camera.mp4", site, "encoded"));
    WaitAll(maker);
    EXPECT_EQ(maker.Conversions(), 1);
}

TEST_F(ConvertTest, PosterFitsItsBoxEitherWayRoundWithSquarePixelsAndIsNeverEnlarged)
{
    // A small box for the poster (160 x 90) and smaller copies than that: encoded copies
    // take the poster in their own run, stream copies in a second one from the copy.
    struct Case
    {
        const char* name;
        std::string file;
        std::vector<std::string> make; // ffmpeg arguments after the input, before the output
        CopyMethod method;
        int posterWidth;
        int posterHeight;
    };
    auto picture = [](const char* size) {
        return std::vector<std::string>{"-f", "lavfi", "-i", std::string("testsrc=size=") + size + ":rate=10",
                                        "-t", "1"};
    };
    auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<std::string> h264 = {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};
    // The scale is the smaller of the two ratios and at most 1. For 320x240 in the 160x90 box,
    // 90/240 = 0.375 gives 120x90. An upright 240x320 gets the box turned to 90x160 and becomes
    // 90x120. Wide pixels count as shown: 640x240 scaled by 160/640 gives 160x60. 96x64 already
    // fits and stays.
    const std::vector<Case> cases = {
        {"encoded, landscape", "wide.avi", with(picture("320x240"), {"-c:v", "mpeg4"}), CopyMethod::Encode, 120, 90},
        {"encoded, upright", "tall.avi", with(picture("240x320"), {"-c:v", "mpeg4"}), CopyMethod::Encode, 90, 120},
        {"encoded, smaller than the box", "small.avi", with(picture("96x64"), {"-c:v", "mpeg4"}), CopyMethod::Encode,
         96, 64},
        {"encoded, wide pixels", "widepixels.avi", with(picture("320x240"), {"-vf", "setsar=2", "-c:v", "mpeg4"}),
         CopyMethod::Encode, 160, 60},
        {"stream copy, landscape", "camera.mp4", with(picture("320x180"), h264), CopyMethod::MoveIndexToFront, 160, 90},
        {"stream copy, wide pixels", "anamorphic.mp4", with(with(picture("320x240"), {"-vf", "setsar=2"}), h264),
         CopyMethod::MoveIndexToFront, 160, 60},
    };
    // All clips are made before the rotated one, which is derived from camera.mp4 in this table.
    for (const Case& c : cases) {
        std::vector<std::string> args = c.make;
        args.push_back("file:" + media + c.file);
        MakeClip(args);
    }
    // A phone's upright clip: landscape pixels with a 90-degree display matrix.
    MakeClip({"-i", "file:" + media + "camera.mp4", "-c", "copy", "-metadata:s:v:0", "rotate=90",
              "file:" + media + "phone.mov"});
    std::vector<Case> everything = cases;
    // 320x180 turned upright is 180x320; half of that fills the turned box exactly, 90x160.
    everything.push_back({"stream copy, turned upright", "phone.mov", {}, CopyMethod::MoveIndexToFront, 90, 160});

    FfmpegCopyOptions options = Options();
    // A box this small makes the clips larger than it, so scaling really happens; it is set before
    // the maker is built from these options.
    options.settings.posterLongSide = 160;
    options.settings.posterShortSide = 90;
    FfmpegCopyMaker maker(options);
    for (size_t i = 0; i < everything.size(); ++i) {
        PlayableRequest request = Request(media + everything[i].file, site, "p" + std::to_string(i));
        request.method = everything[i].method;
        maker.Add(request);
    }
    WaitAll(maker);
    for (size_t i = 0; i < everything.size(); ++i) {
        const Case& c = everything[i];
        SCOPED_TRACE(c.name);
        ASSERT_EQ(maker.Status()[i].step, PlayableStep::Done) << maker.Status()[i].message;
        const auto poster = Probe(site + "p" + std::to_string(i) + ".poster.jpg");
        ASSERT_TRUE(poster.count("video"));
        EXPECT_EQ(poster.at("video").codec, "mjpeg");
        EXPECT_EQ(poster.at("video").width, c.posterWidth);
        EXPECT_EQ(poster.at("video").height, c.posterHeight);
        EXPECT_TRUE(poster.at("video").sar == "1:1" || poster.at("video").sar == "N/A") << poster.at("video").sar;
    }
}

TEST_F(ConvertTest, SourcesFfmpegCannotConvertFailAndLeaveNothing)
{
    // Must exist before the table below: one case takes its first 200 bytes and another names it
    // in a list. A valid target matters for the list, since it would otherwise fail just because
    // the file it names is missing.
    MakeClip(
        {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=5", "-t", "1", "-c:v", "mpeg4", "file:" + media + "real.avi"});
    struct Case
    {
        const char* name;
        std::string file;
        std::string bytes;
    };
    const Case cases[] = {
        {"not a video at all", "garbage.avi", std::string(4096, 'x')},
        {"an empty file", "empty.wmv", ""},
        {"a cut-off header", "cut.avi", ReadFile(media + "real.avi").substr(0, 200)},
        // A list naming another file would have ffmpeg read that file into the site.
        {"a concatenation list disguised as a video", "list.avi", "ffconcat version 1.0\nfile real.avi\n"},
    };
    FfmpegCopyMaker maker(Options());
    for (const Case& c : cases) {
        WriteFile(media + c.file, c.bytes);
        // The case's full file name serves as the base name in the site, so the results of two
        // cases cannot collide.
        maker.Add(Request(media + c.file, site, c.file));
    }
    WaitAll(maker);
    const std::vector<PlayableStatus> status = maker.Status();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(status[i].step, PlayableStep::Failed);
        EXPECT_FALSE(status[i].message.empty());
        // A failure caused by the source must not look like one caused by Cancel, which ends in
        // the same step.
        EXPECT_FALSE(status[i].cancelled);
    }
    EXPECT_TRUE(ListFolder(site).empty()) << "no partial copy, poster or temporary file";
}

TEST_F(ConvertTest, PosterOfAClipWhosePictureEndsEarlyIsItsFirstFrame)
{
    // One picture and three seconds of sound: the copy lasts three seconds, so the
    // poster is asked for at one second, past the only picture.
    MakeClip({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10", "-f", "lavfi", "-i", "sine", "-frames:v", "1", "-t",
              "3", "-c:v", "mpeg4", "-c:a", "mp3", "file:" + media + "short.avi"});
    FfmpegCopyMaker maker(Options());
    maker.Add(Request(media + "short.avi", site, "short"));
    WaitAll(maker);
    ASSERT_EQ(maker.Status()[0].step, PlayableStep::Done) << maker.Status()[0].message;
    // The three bytes start every JPEG, so a file that is empty or of another format fails here.
    EXPECT_EQ(ReadFile(site + "short.poster.jpg").substr(0, 3), "\xFF\xD8\xFF");

    // What the fallback guards against: ffmpeg writes nothing and still succeeds.
    const ProcessResult late = RunProcess(
        PosterArguments(Ffmpeg(), site + "short.play.mp4", site + "late.jpg", 2.0, ConvertSettings{}), {}, {});
    // Success with no file written: the exit code alone does not tell whether a poster was made,
    // so whoever runs these arguments has to look for the file too.
    EXPECT_EQ(late.exitCode, 0);
    EXPECT_FALSE(Exists(site + "late.jpg"));
}

TEST_F(ConvertTest, MissingFfmpegIsNamedAndMakesNothing)
{
    FfmpegCopyOptions options = Options();
    // A path inside the temporary folder that nothing creates. It must come back unchanged from
    // MissingProgram(), so that a message can name the program that was set.
    options.ffmpeg = dir / "no-such-ffmpeg";
    FfmpegCopyMaker maker(options);
    EXPECT_EQ(maker.MissingProgram(), options.ffmpeg);
    WriteFile(media + "a.avi", "x");
    maker.Add(Request(media + "a.avi", site, "a"));
    // With a limit of zero there is no time for work, so the request must already have been
    // settled as failed when it was added.
    EXPECT_TRUE(maker.Wait(0ms));
    EXPECT_EQ(maker.Status()[0].step, PlayableStep::Failed);

    // Looked up on PATH: an empty PATH, or one naming only relative folders, finds none.
    EXPECT_EQ(FindProgram("ffmpeg", ""), "");
    EXPECT_EQ(FindProgram("ffmpeg", "relative/bin:."), "");
    // A folder that does not exist is passed over and the search goes on with the next one. The
    // temporary string behind c_str() lives until the end of the whole statement, so the pointer
    // is valid throughout the call.
    EXPECT_EQ(FindProgram("ffmpeg", ("/nonexistent:" + fs::path(Ffmpeg()).parent_path().string()).c_str()), Ffmpeg());
}

TEST_F(ConvertTest, CacheServesAnUnchangedVideoAndConvertsAChangedOne)
{
    MakeClip(
        {"-f", "lavfi", "-i", "testsrc=size=96x64:rate=10", "-t", "1", "-c:v", "mpeg4", "file:" + media + "a.avi"});
    // Keeps the bytes of the first copy, so that later runs can be held against it after the file
    // itself has been removed.
    std::string first;
    {
        FfmpegCopyMaker maker(Options(true));
        // The same video twice in one site is converted once.
        maker.Add(Request(media + "a.avi", site, "a_0"));
        // Both requests are queued before either is finished, so the second has to wait for the
        // first one's result and use it. The count must stay at one while both files appear in the
        // site.
        maker.Add(Request(media + "a.avi", site, "a_1"));
        WaitAll(maker);
        EXPECT_EQ(maker.Conversions(), 1);
        for (const PlayableStatus& s : maker.Status())
            EXPECT_EQ(s.step, PlayableStep::Done) << s.message;
        first = ReadFile(site + "a_0.play.mp4");
        EXPECT_EQ(ReadFile(site + "a_1.play.mp4"), first);
    }
    // The copy checked in the next block has to be made anew, not found lying in the site.
    fs::remove(site + "a_0.play.mp4");
    {
        // A new maker stands for a later build: its counters start at zero and it knows nothing of
        // the first, so the hit can only come from the folder on disk.
        FfmpegCopyMaker maker(Options(true));
        maker.Add(Request(media + "a.avi", site, "a_0"));
        WaitAll(maker);
        EXPECT_EQ(maker.Conversions(), 0);
        EXPECT_EQ(maker.CacheHits(), 1);
        EXPECT_TRUE(maker.Status()[0].fromCache);
        EXPECT_EQ(ReadFile(site + "a_0.play.mp4"), first);
    }
    // A new modification time is a changed video.
    const auto mtime = fs::last_write_time(media + "a.avi");
    // The content stays the same. The new time alone must lead to a conversion, since the key is
    // built from the file's identity and not from its bytes.
    fs::last_write_time(media + "a.avi", mtime + 5s);
    {
        FfmpegCopyMaker maker(Options(true));
        maker.Add(Request(media + "a.avi", site, "a_0"));
        WaitAll(maker);
        EXPECT_EQ(maker.Conversions(), 1);
    }
    // Unfinished files carry ".part-" in their names; after three finished runs none may remain
    // among the entries.
    for (const std::string& name : ListFolder(dir / "cache"))
        EXPECT_EQ(name.find(".part-"), std::string::npos) << name;
}

TEST_F(ConvertTest, CachedCopiesAreLinkedIntoTheSiteAndKeepTheirTimeWhenUsedAgain)
{
    MakeClip(
        {"-f", "lavfi", "-i", "testsrc=size=96x64:rate=10", "-t", "1", "-c:v", "mpeg4", "file:" + media + "a.avi"});
    // The site beside the cache, and one on another filesystem where there is one.
    std::vector<std::string> sites{site};
    // mkdtemp writes the generated name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char otherName[] = "/dev/shm/kestrune-test-XXXXXX";
    // Stays empty when the folder cannot be made, as on a machine without /dev/shm; the checks on
    // the second filesystem are then left out.
    const std::string other = ::mkdtemp(otherName) ? std::string(otherName) + "/" : std::string();
    // Removes the extra folder on every way out of the test, also when a failed ASSERT returns
    // early. The error code form is used because an exception must not leave a destructor.
    struct Remove
    {
        std::string path;
        ~Remove()
        {
            std::error_code ec;
            if (!path.empty())
                fs::remove_all(path, ec);
        }
    } removeOther{other};
    struct stat here
    {
    }, there{};
    // Files can be hard linked only within one filesystem, and differing device numbers show that
    // there are two. If either stat fails, the second site is not used.
    const bool otherFilesystem = !other.empty() && ::stat(dir.path().c_str(), &here) == 0 &&
                                 ::stat(other.c_str(), &there) == 0 && here.st_dev != there.st_dev;
    if (otherFilesystem)
        sites.push_back(other);
    // Runs once more than there are sites. Round 0 converts into the first site as "first", round
    // 1 serves "again" into that same site, and round 2, if there is one, serves "again" into the
    // other filesystem.
    for (size_t i = 0; i <= sites.size(); ++i) {
        // The first run converts, the others are served from the cache.
        const std::string into = i == 0 ? site : sites[i - 1];
        FfmpegCopyMaker maker(Options(true));
        maker.Add(Request(media + "a.avi", into, i == 0 ? "first" : "again"));
        WaitAll(maker);
        ASSERT_EQ(maker.Status()[0].step, PlayableStep::Done) << maker.Status()[0].message;
        EXPECT_EQ(maker.Status()[0].fromCache, i > 0);
    }
    // There is a single entry, so whichever of its files is listed first leads to the key: the
    // part of the name before the first dot.
    const std::string entry = ListFolder(dir / "cache").front();
    const std::string cached = dir / ("cache/" + entry.substr(0, entry.find('.')) + ".play.mp4");
    struct stat entryStat
    {
    }, linked{};
    ASSERT_EQ(::stat(cached.c_str(), &entryStat), 0);
    ASSERT_EQ(::stat((site + "again.play.mp4").c_str(), &linked), 0);
    // The same inode number means two names for one file, so the copy takes no further room on
    // disk.
    EXPECT_EQ(linked.st_ino, entryStat.st_ino) << "a link to the entry, no copy";
    EXPECT_EQ(ReadFile(site + "again.play.mp4"), ReadFile(site + "first.play.mp4"));
    if (otherFilesystem) {
        EXPECT_EQ(ReadFile(other + "again.play.mp4"), ReadFile(cached)) << "copied where no link can be made";
        EXPECT_TRUE(Exists(other + "again.poster.jpg"));
    }

    // Another build using the entry leaves the site's copy as it was made.
    const struct timespec past[2] = {{1'600'000'000, 0}, {1'600'000'000, 0}};
    // The copy in the site and the cache entry are one file, so this sets the entry's time as
    // well. If a later use marked the entry by its modification time, the site's copy would seem
    // changed too.
    ASSERT_EQ(::utimensat(AT_FDCWD, (site + "again.play.mp4").c_str(), past, 0), 0);
    {
        FfmpegCopyMaker maker(Options(true));
        maker.Add(Request(media + "a.avi", dir / "elsewhere-", "x"));
        WaitAll(maker);
        // Makes sure the entry really was used; had the video been converted again, the unchanged
        // time below would prove nothing.
        EXPECT_TRUE(maker.Status()[0].fromCache);
    }
    ASSERT_EQ(::stat((site + "again.play.mp4").c_str(), &linked), 0);
    // Only the modification time is held to the old value; nothing is asked of the access time.
    EXPECT_EQ(linked.st_mtim.tv_sec, 1'600'000'000);
}

TEST_F(ConvertTest, CancelKillsFfmpegAndLeavesNoPartialFile)
{
    // Long enough that it is still converting when Cancel comes.
    MakeClip({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-t", "60", "-c:v", "mpeg4", "-q:v", "10",
              "file:" + media + "long.avi"});
    // Both ways are tried because the unfinished file lies in a different folder in each, and both
    // folders must end up empty.
    for (const bool cache : {false, true}) {
        SCOPED_TRACE(cache ? "converting into the cache" : "converting beside the page");
        FfmpegCopyMaker maker(Options(cache));
        maker.Add(Request(media + "long.avi", site, "long"));
        maker.Add(Request(media + "long.avi", site, "again")); // waits for the first
        // Bounds the wait, so a conversion that never starts leads to failed checks and not to a
        // test that hangs.
        const auto until = std::chrono::steady_clock::now() + 60s;
        while (maker.Status()[0].step != PlayableStep::Converting && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(5ms);
        std::this_thread::sleep_for(200ms); // ffmpeg has started writing
        // The results are read straight after this call with no wait in between, so Cancel may
        // return only once each request has ended and the unfinished files are gone. That includes
        // the second request, which has no ffmpeg of its own.
        maker.Cancel();
        for (const PlayableStatus& s : maker.Status()) {
            EXPECT_EQ(s.step, PlayableStep::Failed);
            EXPECT_TRUE(s.cancelled);
        }
        EXPECT_TRUE(ListFolder(site).empty());
        if (cache) {
            EXPECT_TRUE(ListFolder(dir / "cache").empty());
        }
    }
}

TEST(ConvertCache, KeyChangesWithEachPartOfTheIdentityAndTheSettings)
{
    // Five different values, none of them 9, so setting any one field to 9 is a real change. The
    // copy is reset before each step, so a single field differs at a time.
    const FileIdentity base{1, 2, 3, 4, 5};
    const std::string key = CacheKey(base, "s");
    FileIdentity other = base;
    other.device = 9;
    EXPECT_NE(CacheKey(other, "s"), key);
    other = base;
    other.inode = 9;
    EXPECT_NE(CacheKey(other, "s"), key);
    other = base;
    other.size = 9;
    EXPECT_NE(CacheKey(other, "s"), key);
    other = base;
    other.mtimeNs = 9;
    EXPECT_NE(CacheKey(other, "s"), key);
    other = base;
    other.ctimeNs = 9;
    EXPECT_NE(CacheKey(other, "s"), key);
    EXPECT_NE(CacheKey(base, "t"), key);
    // Every setting that changes a file is in its tag: a cached file made with other
    // settings is never served. The stream copy's tag follows the poster only.
    struct Change
    {
        const char* name;
        void (*apply)(ConvertSettings&);
        // Whether the tag of stream copies must change as well. The preset only steers the
        // encoder, so changing it must leave cached stream copies usable.
        bool streamCopyChanges;
    };
    const Change changes[] = {
        {"preset", [](ConvertSettings& s) { s.preset = "medium"; }, false},
        {"poster quality", [](ConvertSettings& s) { s.posterQuality = 3; }, true},
        {"poster long side", [](ConvertSettings& s) { s.posterLongSide = 1280; }, true},
        {"poster short side", [](ConvertSettings& s) { s.posterShortSide = 720; }, true},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        ConvertSettings changed;
        change.apply(changed);
        EXPECT_NE(changed.Tag(), ConvertSettings{}.Tag());
        // Checks both directions: a tag that fails to change would serve an outdated file, and one
        // that changes needlessly would throw a good one away.
        EXPECT_EQ(changed.StreamCopyTag() != ConvertSettings{}.StreamCopyTag(), change.streamCopyChanges);
    }
    // The same input has to give the same key again, or no entry would ever be found a second
    // time.
    EXPECT_EQ(CacheKey(base, "s"), key);
}

TEST(ConvertCache, EvictsTheEntriesUsedLongestAgoDownToTheLimit)
{
    TempDir dir;
    const std::string folder = dir / "cache";
    // Room for two entries of 100 bytes, but not for three.
    ConversionCache cache(folder, 250);
    ASSERT_TRUE(cache.Prepare());
    const auto now = fs::file_time_type::clock::now();
    // Four entries of 100 bytes each (80 video + 20 poster), aged 4, 3, 2 and 1 hours.
    for (int age = 4; age >= 1; --age) {
        // The number is the age in hours, so k4 starts as the entry used longest ago and k1 as the
        // newest.
        const std::string key = "k" + std::to_string(age);
        WriteFile(cache.VideoPath(key), std::string(80, 'v'));
        WriteFile(cache.PosterPath(key), std::string(20, 'p'));
        for (const std::string& file : {cache.VideoPath(key), cache.PosterPath(key)}) {
            // Last used (read) and written that long ago.
            const std::time_t then = std::time(nullptr) - age * 3600;
            const struct timespec times[2] = {{then, 0}, {then, 0}};
            // Sets the access and the modification time, so the order of age is the same whichever
            // of the two is used.
            ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
        }
    }
    // Larger than the whole limit: if foreign files counted, no removal of entries could ever
    // reach it.
    WriteFile(folder + "/notes.txt", std::string(1000, 'n')); // not ours
    const std::string stale = TemporaryNameBeside(cache.VideoPath("k9"));
    WriteFile(stale, "half");
    // An unfinished file this old can only be left from a run that broke off. The fresh one below
    // may belong to a build still at work, so it has to stay.
    fs::last_write_time(stale, now - std::chrono::hours(30));
    const std::string fresh = TemporaryNameBeside(cache.VideoPath("k8"));
    WriteFile(fresh, "being written");

    // A hit counts as a use: k4 becomes the newest.
    EXPECT_TRUE(cache.Lookup("k4"));
    EXPECT_FALSE(cache.Lookup("k5"));
    // The four entries take 400 bytes and, after the hit on k4, stand in the order k3, k2, k1, k4.
    // k3 is protected, removing k2 leaves 300, removing k1 leaves 200, and that is within 250, so
    // k4 stays.
    cache.Evict({"k3"}); // k3 belongs to the run in progress
    EXPECT_FALSE(cache.Lookup("k2"));
    EXPECT_TRUE(cache.Lookup("k3"));
    EXPECT_FALSE(cache.Lookup("k1")) << "removed too: 300 bytes were still above the limit";
    EXPECT_TRUE(cache.Lookup("k4"));
    // The 200 bytes are k3 and k4; neither the notes nor the fresh unfinished file is part of the
    // sum.
    EXPECT_EQ(cache.Size(), 200u);
    EXPECT_TRUE(Exists(folder + "/notes.txt"));
    EXPECT_FALSE(Exists(stale));
    EXPECT_TRUE(Exists(fresh));
}

TEST(ConvertCache, FolderFromTheEnvironment)
{
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    // The values are copied before the first setenv, which may invalidate the pointers from
    // getenv. Afterwards xdg and home serve only to tell whether the variable was set.
    const std::string savedXdg = xdg ? xdg : "";
    const std::string savedHome = home ? home : "";
    ::setenv("XDG_CACHE_HOME", "/x/cache", 1);
    ::setenv("HOME", "/home/u", 1);
    EXPECT_EQ(CacheFolder(), "/x/cache/kestrune");
    ::setenv("XDG_CACHE_HOME", "relative", 1); // not absolute: ignored, as the standard says
    EXPECT_EQ(CacheFolder(), "/home/u/.cache/kestrune");
    ::unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(CacheFolder(), "/home/u/.cache/kestrune");
    // A variable that was unset is unset again, not left empty, so later tests in this process see
    // the old environment. The checks above are EXPECTs, which do not return early, so this part
    // is reached even when one of them fails.
    xdg ? ::setenv("XDG_CACHE_HOME", savedXdg.c_str(), 1) : ::unsetenv("XDG_CACHE_HOME");
    home ? ::setenv("HOME", savedHome.c_str(), 1) : ::unsetenv("HOME");
}

TEST(FfmpegOutput, ProgressLinesInAnyPieces)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> pieces;
        double seconds;
        bool ended;
    };
    // Only complete lines count. In the second row "out_time_u" waits for the rest of its line in
    // the next piece, and only then are the 2.25 seconds known. The key out_time_ms holds
    // microseconds in spite of its name, so 500000 is half a second. A smaller or negative time
    // never lowers the result.
    const Case cases[] = {
        {"one block", {"frame=10\nout_time_us=1500000\nprogress=continue\n"}, 1.5, false},
        {"split inside a line", {"out_time_u", "s=2250000\npro", "gress=end\n"}, 2.25, true},
        {"the old microsecond key", {"out_time_ms=500000\n"}, 0.5, false},
        {"clock form only", {"out_time=00:01:02.500000\n"}, 62.5, false},
        {"unknown time before the first frame", {"out_time_us=N/A\nout_time=N/A\n"}, 0, false},
        {"negative start", {"out_time_us=-23220\n"}, 0, false},
        {"never goes back", {"out_time_us=3000000\nout_time_us=1000000\n"}, 3, false},
        {"carriage returns", {"out_time_us=1000000\r\nprogress=end\r\n"}, 1, true},
        {"unfinished last line is not taken", {"out_time_us=4000000"}, 0, false},
    };
    for (const Case& c : cases) {
        // A new parser for each row, since it keeps both the unfinished line and the largest time
        // it has seen.
        ProgressParser parser;
        for (const std::string& piece : c.pieces)
            parser.Feed(piece);
        EXPECT_DOUBLE_EQ(parser.OutTimeSeconds(), c.seconds) << c.name;
        EXPECT_EQ(parser.Ended(), c.ended) << c.name;
    }
}

TEST(FfmpegOutput, LogGivesDurationAndErrorLines)
{
    struct Case
    {
        const char* name;
        std::string log;
        double duration; // < 0: none
        std::string message;
    };
    // Error and fatal lines make up the message, with the level removed and the speaker's name
    // kept. If there are none, the last line of any level is used, which is why the first row
    // gives "Stream mapping:". 00:01:05.50 is 60 + 5.5 = 65.5 seconds, while a duration of N/A
    // counts as none.
    const Case cases[] = {
        {"input with a duration",
         "[info] Input #0, avi, from 'file:a.avi':\n[info]   Duration: 00:01:05.50, start: 0.000000, bitrate: 9 "
         "kb/s\n[info] Stream mapping:\n",
         65.5, "Stream mapping:"},
        {"error lines with the speaker's name",
         "[info]   Duration: N/A, bitrate: N/A\n[avi @ 0x55] [error] Something is wrong\n[error] file:x.avi: Invalid "
         "data found when processing input\n",
         -1, "[avi @ 0x55] Something is wrong\nfile:x.avi: Invalid data found when processing input"},
        {"fatal", "[fatal] Conversion failed!\n", -1, "Conversion failed!"},
        {"no error lines: the last line", "[info] a\n[warning] b\n", -1, "b"},
    };
    for (const Case& c : cases) {
        ErrorLog log;
        log.Feed(c.log);
        EXPECT_EQ(log.Duration().has_value(), c.duration >= 0) << c.name;
        // Looks again for a value before dereferencing it, because a failed EXPECT above does not
        // end the loop.
        if (c.duration >= 0 && log.Duration()) {
            EXPECT_DOUBLE_EQ(*log.Duration(), c.duration) << c.name;
        }
        EXPECT_EQ(log.Message(), c.message) << c.name;
    }

    // A flood of error text stays small.
    ErrorLog flood;
    // Feeds about 15 MB, while the message must stay below 20000 bytes. Both the length of a line
    // and the number of lines are large here, so bounding only one of them would not be enough.
    for (int i = 0; i < 3000; ++i)
        flood.Feed("[error] " + std::string(5000, 'e') + "\n");
    EXPECT_LT(flood.Message().size(), 20000u);
}

TEST(FfmpegOutput, PosterTimeIsOneSecondOrHalfTheClip)
{
    // The smaller of one second and half the duration: both give 1 for a clip of 2 seconds, and
    // 0.4 gives 0.2. A duration that is zero, negative or not a number gives 0, the first frame.
    const std::pair<double, double> cases[] = {{600, 1}, {2, 1}, {1, 0.5}, {0.4, 0.2}, {0, 0}, {-1, 0}, {NAN, 0}};
    for (const auto& [duration, at] : cases)
        EXPECT_DOUBLE_EQ(PosterTime(duration), at) << duration;
}

TEST(FfmpegOutput, ClockTimes)
{
    // 1 * 3600 + 2 * 60 + 3.25 = 3723.25. The fallback of -1 is no possible time, so text that is
    // not accepted shows up as a plain mismatch.
    EXPECT_DOUBLE_EQ(ParseClockTime("01:02:03.25").value_or(-1), 3723.25);
    EXPECT_DOUBLE_EQ(ParseClockTime(" 00:00:00.04").value_or(-1), 0.04);
    // All three fields are required, minutes and seconds must stay below 60, and neither a sign
    // nor trailing text is accepted.
    for (const char* bad : {"N/A", "", "1:60:00", "00:00", "-1:00:00", "00:00:61", "00:00:01x"})
        EXPECT_FALSE(ParseClockTime(bad).has_value()) << bad;
}

} // namespace
} // namespace kestrune::test
