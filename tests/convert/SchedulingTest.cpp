// How the copy maker spends the machine: the work it judges each source to be (from
// the header's length and picture), which conversion it starts first, how many threads
// each ffmpeg gets, and the poster taken in the same run as the copy.

#include "base/Process.h"
#include "convert/ConversionWork.h"
#include "convert/FfmpegCommand.h"
#include "convert/FfmpegCopyMaker.h"

#include "CopyMakerFixture.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sched.h>
#include <sys/stat.h>
#include <thread>
#include <tuple>

namespace kestrune::test {
namespace {

using namespace std::chrono_literals;

// The grey level of a picture file shrunk to one pixel: 0 black, 255 white.
int MeanGrey(const std::string& picture)
{
    std::string out;
    RunProcess({Ffmpeg(), "-hide_banner", "-loglevel", "error", "-nostdin", "-i", "file:" + picture, "-vf", "scale=1:1",
                "-f", "rawvideo", "-pix_fmt", "gray", "-"},
               [&](std::string_view b) { out += b; }, {});
    return out.size() == 1 ? static_cast<unsigned char>(out[0]) : -1;
}

// A stand-in ffmpeg that writes down the source and thread count of each run as it
// starts, fills every output it is given and takes a moment, as a real one would.
std::string RecordingFfmpeg(const TempDir& dir, const std::string& log)
{
    const std::string program = dir / "recording-ffmpeg";
    WriteFile(program, "#!/bin/sh\n"
                       "prev=; threads=; input=\n"
                       "for a; do\n"
                       "  case $prev in -threads) [ -z \"$threads\" ] && threads=$a ;; -i) input=${a#file:} ;; esac\n"
                       "  case $a in file:*) [ \"$prev\" != -i ] && printf x > \"${a#file:}\" ;; esac\n"
                       "  prev=$a\n"
                       "done\n"
                       "echo \"${input##*/} $threads\" >> '" +
                           log +
                           "'\n"
                           "sleep 0.3\n");
    chmod(program.c_str(), 0755);
    return program;
}

class SchedulingTest : public CopyMakerFixture
{
};

TEST_F(SchedulingTest, PosterIsThePictureAtOneSecondOrHalfWayThroughAShortClip)
{
    // Pictures of plain colours in turn: the poster's colour tells where it was taken.
    struct Case
    {
        const char* name;
        std::string file;
        std::vector<std::pair<const char*, double>> colours;
        std::vector<std::string> codec;
        bool white;
    };
    const std::vector<Case> cases = {
        {"AVI: one second in", "late.avi", {{"black", 1.0}, {"white", 1.0}}, {"-c:v", "mpeg4"}, true},
        {"AVI: not the first picture", "early.avi", {{"white", 1.0}, {"black", 1.0}}, {"-c:v", "mpeg4"}, false},
        {"MP4 of 1.5 s: half-way, as its header's length says",
         "short.mp4",
         {{"black", 0.7}, {"white", 0.3}, {"black", 0.5}},
         {"-c:v", "libx264", "-pix_fmt", "yuv420p"},
         true},
    };
    FfmpegCopyMaker maker(Options());
    for (size_t i = 0; i < cases.size(); ++i) {
        std::vector<std::string> args;
        std::string graph;
        for (size_t k = 0; k < cases[i].colours.size(); ++k) {
            args.insert(args.end(), {"-f", "lavfi", "-i",
                                     std::string("color=") + cases[i].colours[k].first +
                                         ":size=64x48:rate=10:duration=" + std::to_string(cases[i].colours[k].second)});
            graph += "[" + std::to_string(k) + ":v]";
        }
        graph += "concat=n=" + std::to_string(cases[i].colours.size()) + ":v=1:a=0";
        args.insert(args.end(), {"-filter_complex", graph});
        args.insert(args.end(), cases[i].codec.begin(), cases[i].codec.end());
        args.push_back("file:" + media + cases[i].file);
        MakeClip(args);
        maker.Add(Request(media + cases[i].file, site, "p" + std::to_string(i)));
    }
    WaitAll(maker);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_EQ(maker.Status()[i].step, PlayableStep::Done) << maker.Status()[i].message;
        const int grey = MeanGrey(site + "p" + std::to_string(i) + ".poster.jpg");
        ASSERT_GE(grey, 0);
        EXPECT_EQ(grey > 128, cases[i].white) << grey;
    }
}

TEST_F(SchedulingTest, LongestWaitingConversionStartsFirstAndCacheHitsLeaveTheCoresToOthers)
{
    const std::string log = dir / "runs.txt";
    // Sources judged by their size alone (no header): bigger is longer.
    for (const auto& [name, megabytes] :
         {std::pair{"first.avi", 1}, std::pair{"small.avi", 2}, std::pair{"large.avi", 6}, std::pair{"middle.avi", 4}})
        WriteFile(media + name, std::string(static_cast<size_t>(megabytes) << 20, 'v'));
    FfmpegCopyOptions options = Options(true);
    options.ffmpeg = RecordingFfmpeg(dir, log);
    options.cores = 4;
    {
        // One worker: the first starts at once; the others wait and start longest first.
        options.jobs = 1;
        FfmpegCopyMaker maker(options);
        maker.Add(Request(media + "first.avi", site, "first"));
        const auto until = std::chrono::steady_clock::now() + 60s;
        while (maker.Status()[0].step == PlayableStep::Waiting && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(5ms);
        for (const char* name : {"small", "large", "middle"})
            maker.Add(Request(media + name + ".avi", site, name));
        WaitAll(maker);
        for (const PlayableStatus& status : maker.Status())
            EXPECT_EQ(status.step, PlayableStep::Done) << status.message;
        EXPECT_EQ(ReadFile(log), "first.avi 4\nlarge.avi 4\nmiddle.avi 4\nsmall.avi 4\n");
    }
    fs::remove(log);
    options.noCache = true;
    {
        // Told what will come, the first requests added wait for the longer ones (the
        // site adds its videos in list order while it copies them), and a request that
        // never comes holds nothing back once the caller waits.
        FfmpegCopyMaker maker(options);
        for (const char* name : {"small", "large", "middle", "first"})
            maker.Expect(media + name + ".avi", CopyMethod::Encode);
        for (const char* name : {"small", "large", "middle"}) {
            maker.Add(Request(media + name + ".avi", site, name));
            std::this_thread::sleep_for(50ms); // a copy of the original in between
        }
        WaitAll(maker);
        for (const PlayableStatus& status : maker.Status())
            EXPECT_EQ(status.step, PlayableStep::Done) << status.message;
        EXPECT_EQ(ReadFile(log), "large.avi 4\nmiddle.avi 4\nsmall.avi 4\n");
    }
    fs::remove(log);
    options.noCache = false;
    WriteFile(media + "new.avi", std::string(size_t{1} << 20, 'n'));
    options.jobs = 2;
    {
        // A cache hit queued beside the one conversion takes none of its cores.
        FfmpegCopyMaker maker(options);
        maker.Add(Request(media + "large.avi", site, "large_again"));
        maker.Add(Request(media + "new.avi", site, "new"));
        WaitAll(maker);
        EXPECT_TRUE(maker.Status()[0].fromCache);
        EXPECT_EQ(ReadFile(log), "new.avi 4\n");
    }
    // Two side by side: the second shares the cores when the first's work outlasts
    // its own, and takes them all when it would finish alone on its share.
    options.noCache = true;
    for (const auto& [first, second, threads] :
         {std::tuple{"middle", "small", "2"}, std::tuple{"small", "large", "4"}}) {
        fs::remove(log);
        FfmpegCopyMaker maker(options);
        maker.Add(Request(media + first + ".avi", site, first));
        maker.Add(Request(media + second + ".avi", site, second));
        WaitAll(maker);
        const std::string runs = ReadFile(log);
        EXPECT_NE(runs.find(std::string(second) + ".avi " + threads + "\n"), std::string::npos) << runs;
    }
}

TEST_F(SchedulingTest, CoresAreThoseTheProcessMayRunOn)
{
    // As under "taskset -c N": the machine's count would give one core many threads.
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    int first = 0;
    while (!CPU_ISSET(first, &before))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const int cores = UsableCores();
    const std::string log = dir / "runs.txt";
    WriteFile(media + "clip.avi", std::string(4096, 'v'));
    {
        FfmpegCopyOptions options = Options();
        options.ffmpeg = RecordingFfmpeg(dir, log);
        options.jobs = 0;
        FfmpegCopyMaker maker(options);
        maker.Add(Request(media + "clip.avi", site, "clip"));
        WaitAll(maker);
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(cores, 1);
    EXPECT_EQ(ReadFile(log), "clip.avi 1\n");
    EXPECT_EQ(UsableCores(), CPU_COUNT(&before));
}

TEST_F(SchedulingTest, WorkIsJudgedFromTheLengthAndPictureEachHeaderDeclares)
{
    struct Case
    {
        const char* name;
        std::string file;
        std::vector<std::string> make;
        double seconds;
        int width;
        int height;
    };
    const std::vector<Case> cases = {
        {"AVI: frames times frame time",
         "clip.avi",
         {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-t", "3", "-c:v", "mpeg4"},
         3,
         320,
         240},
        {"AVI at 10 pictures a second",
         "slow.avi",
         {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10", "-t", "2", "-c:v", "mjpeg"},
         2,
         160,
         120},
        {"WMV: play duration less preroll",
         "talk.wmv",
         {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-f", "lavfi", "-i", "sine", "-t", "2.4", "-c:v", "wmv2",
          "-c:a", "wmav2"},
         2.4,
         320,
         240},
        {"MP4: the movie header",
         "phone.mp4",
         {"-f", "lavfi", "-i", "testsrc=size=192x108:rate=25", "-t", "4", "-c:v", "libx264", "-pix_fmt", "yuv420p"},
         4,
         192,
         108},
        {"a picture above the web size is judged as the copy's",
         "camera.mp4",
         {"-f", "lavfi", "-i", "testsrc=size=2560x1440:rate=5", "-t", "1", "-c:v", "libx264", "-preset", "ultrafast"},
         1,
         1920,
         1080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.make;
        args.push_back("file:" + media + c.file);
        MakeClip(args);
        const SourceFacts facts = ReadSourceFacts(media + c.file);
        EXPECT_NEAR(facts.durationSeconds, c.seconds, 0.15);
        EXPECT_EQ(facts.width, c.width);
        EXPECT_EQ(facts.height, c.height);
        EXPECT_EQ(facts.bytes, fs::file_size(media + c.file));

        // Every cut of the first bytes gives the whole answer or none, never another.
        const std::string head = ReadFile(media + c.file).substr(0, 4096);
        const double whole = ReadOldHeaderLength({reinterpret_cast<const std::byte*>(head.data()), head.size()});
        for (size_t n = 0; n < head.size(); n += 7) {
            const double cut = ReadOldHeaderLength({reinterpret_cast<const std::byte*>(head.data()), n});
            ASSERT_TRUE(cut == 0 || cut == whole) << n << ": " << cut;
        }
    }
    WriteFile(media + "broken.avi", std::string("RIFF\x10\0\0\0AVI LIST", 16) + std::string(5000, '\xff'));
    const SourceFacts broken = ReadSourceFacts(media + "broken.avi");
    EXPECT_EQ(broken.durationSeconds, 0);
    EXPECT_EQ(broken.width, 0);
    EXPECT_EQ(broken.bytes, 5016u);
}

TEST(ConversionWork, GrowsWithPicturesAndBytesAndCopiesWeighLittle)
{
    const SourceFacts clip{20'000'000, 640, 480, 30};
    auto with = [&](auto change) {
        SourceFacts f = clip;
        change(f);
        return ConversionWork(f, CopyMethod::Encode);
    };
    const std::uint64_t base = ConversionWork(clip, CopyMethod::Encode);
    EXPECT_GT(with([](SourceFacts& f) { f.durationSeconds = 60; }), base);
    EXPECT_GT(with([](SourceFacts& f) { f.width = 1920, f.height = 1080; }), base);
    // With the length known the pictures say it: a high bitrate is no longer work.
    EXPECT_EQ(with([](SourceFacts& f) { f.bytes *= 4; }), base);
    // No length: judged from the bytes, still more for more bytes.
    EXPECT_LT(with([](SourceFacts& f) { f.durationSeconds = 0; }),
              with([](SourceFacts& f) { f.durationSeconds = 0, f.bytes *= 2; }));
    EXPECT_LT(ConversionWork(clip, CopyMethod::MoveIndexToFront) * 10, base);
    // Nothing known: still some work (starting ffmpeg), and no overflow from a huge file.
    EXPECT_GT(ConversionWork(SourceFacts{}, CopyMethod::Encode), 0u);
    EXPECT_GT(ConversionWork(SourceFacts{~std::uint64_t{0}, 0, 0, 0}, CopyMethod::Encode), base);
}

} // namespace
} // namespace kestrune::test
