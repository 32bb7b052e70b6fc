#pragma once
// What the copy maker's tests share: the real ffmpeg, clips made with it, a wait for
// every conversion, and a fixture with a media and a site folder in a fresh temporary
// folder.

#include "base/Process.h"
#include "convert/FfmpegCopyMaker.h"

#include "support/Files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace kestrune::test {

inline std::string Ffmpeg()
{
    static const std::string path = FindProgram("ffmpeg");
    return path;
}

// Runs ffmpeg to make a test clip; fails the test when it cannot.
inline void MakeClip(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{Ffmpeg(), "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string err;
    const ProcessResult r = RunProcess(argv, {}, [&](std::string_view b) { err += b; });
    ASSERT_TRUE(r.started && r.exitCode == 0) << err;
}

inline void WaitAll(PlayableCopyMaker& maker)
{
    using namespace std::chrono_literals;
    const auto until = std::chrono::steady_clock::now() + 300s;
    while (!maker.Wait(100ms))
        ASSERT_LT(std::chrono::steady_clock::now(), until) << "conversions never finished";
}

inline PlayableRequest Request(const std::string& source, const std::string& dest, const std::string& base)
{
    return {source, dest + base + ".play.mp4", dest + base + ".poster.jpg", base};
}

class CopyMakerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (Ffmpeg().empty())
            GTEST_FAIL() << "ffmpeg is not installed: run scripts/setup-debian";
        std::filesystem::create_directory(media);
        std::filesystem::create_directory(site);
    }

    FfmpegCopyOptions Options(bool cache = false) const
    {
        FfmpegCopyOptions o;
        o.noCache = !cache;
        o.cacheFolder = dir / "cache";
        o.jobs = 2;
        return o;
    }

    TempDir dir;
    const std::string media = dir / "media/";
    const std::string site = dir / "site/";
};

} // namespace kestrune::test
