#include "convert/ConversionWork.h"

#include "base/PosixFile.h"
#include "convert/PlayableDecision.h"
#include "media/ByteReader.h"
#include "media/MediaInfo.h"
#include "media/VideoFilePropReader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

namespace kestrune {
namespace {

// Measured on bench/convert's clips, each converted alone on one core (x264 "veryfast",
// the web-size filters, AAC), in nanoseconds of one core: a picture costs about 360 ns
// times its number of picture elements to the power 0.78 (7 ms at 640 x 480, 30 ms at
// 1920 x 1080: a larger picture of the same scene has more flat area per block), within
// 10 % for MPEG-4, MJPEG and WMV from 320 x 240 to 640 x 480 and H.264 at 1080p and
// 24 Mb/s, but a quarter high for the cheapest decoder (WMV 7 at 320 x 240). The bytes
// of the source added little that the pictures did not already say (a decoder's
// share); the old weight of 27 per byte made high-bitrate files look a third longer
// than they took. A stream copy reads and writes each byte once, about two bytes
// copied.
constexpr double kPerPictureScale = 360.0;
constexpr double kPictureExponent = 0.78;
constexpr double kPerCopiedByte = 2.0;
// Where the length is unknown: pictures per second, and the bytes a picture of this
// many elements takes in an old camera's or encoder's file (about 0.2 bits each).
constexpr double kFramesPerSecond = 25.0;
constexpr double kBytesPerPixel = 0.025;
// A picture nobody could measure, for files whose header is not read.
constexpr double kUnknownPixels = 640.0 * 480.0;
// Starting ffmpeg, opening the file and filling the encoder's pipeline: what every run
// costs on top (about 50 ms of a core).
constexpr double kStartWork = 50e6;

// The first bytes of a file where its old headers are looked for: the AVI main header
// comes first, ASF's file properties object early in its header.
constexpr std::size_t kHeadBytes = 64 * 1024;
// Lengths beyond this (a day) are not believed.
constexpr double kLongestBelieved = 86400;

double Believable(double seconds)
{
    return seconds > 0 && seconds <= kLongestBelieved ? seconds : 0;
}

// RIFF "AVI ", LIST "hdrl", then "avih": microseconds per frame, ..., total frames.
double AviLength(media::ByteReader r)
{
    if (!r.FourCC("RIFF") || !r.Skip(4) || !r.FourCC("AVI ") || !r.FourCC("LIST") || !r.Skip(4) || !r.FourCC("hdrl") ||
        !r.FourCC("avih"))
        return 0;
    const std::uint32_t size = r.U32();
    if (!r.ok() || size < 20)
        return 0;
    media::ByteReader avih = r.Sub(20);
    const std::uint32_t microsecondsPerFrame = avih.U32();
    avih.Skip(12); // maximum rate, padding, flags
    const std::uint32_t frames = avih.U32();
    if (!avih.ok())
        return 0;
    return Believable(static_cast<double>(microsecondsPerFrame) * frames / 1e6);
}

// The ASF header object, then its objects in turn until the file properties object:
// play duration in 100 ns units, preroll in milliseconds, flags (bit 0: a broadcast,
// whose durations mean nothing).
double AsfLength(media::ByteReader r)
{
    static constexpr unsigned char kHeader[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                                  0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
    static constexpr unsigned char kFileProperties[16] = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                                          0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
    auto isGuid = [](media::Bytes got, const unsigned char(&guid)[16]) {
        return got.size() == 16 && std::equal(got.begin(), got.end(), guid, [](std::byte a, unsigned char b) {
                   return std::to_integer<unsigned char>(a) == b;
               });
    };
    if (!isGuid(r.Take(16), kHeader))
        return 0;
    r.Skip(8 + 4 + 2); // size, object count, reserved
    while (r.ok() && r.remaining() >= 24) {
        const media::Bytes guid = r.Take(16);
        const std::uint64_t size = r.U64();
        if (size < 24 || size - 24 > r.remaining())
            return 0;
        media::ByteReader body = r.Sub(static_cast<std::size_t>(size - 24));
        if (!isGuid(guid, kFileProperties))
            continue;
        body.Skip(16 + 8 + 8 + 8); // file id, file size, creation date, data packets
        const std::uint64_t play = body.U64();
        body.Skip(8); // send duration
        const std::uint64_t preroll = body.U64();
        const std::uint32_t flags = body.U32();
        if (!body.ok() || (flags & 1) != 0)
            return 0;
        return Believable(static_cast<double>(play) / 1e7 - static_cast<double>(preroll) / 1e3);
    }
    return 0;
}

} // namespace

double ReadOldHeaderLength(std::span<const std::byte> head)
{
    if (const double avi = AviLength(media::ByteReader(head)); avi > 0)
        return avi;
    return AsfLength(media::ByteReader(head));
}

SourceFacts ReadSourceFacts(const std::string& path)
{
    SourceFacts facts;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    facts.bytes = ec ? 0 : static_cast<std::uint64_t>(size);
    media::MediaInfo info;
    VideoDimensions picture;
    if (media::ReadMediaInfo(path, info)) {
        picture = info.size;
        facts.durationSeconds =
            info.durationSeconds > 0 && std::isfinite(info.durationSeconds) ? info.durationSeconds : 0;
    } else if (VideoFilePropReader probe; probe.ReadDimensions(path)) {
        picture = probe.GetDimensions();
        std::string head;
        if (FileDescriptor fd = OpenRegularFileForReading(path); fd.IsOpen() && ReadAll(fd.Get(), kHeadBytes, head))
            facts.durationSeconds = ReadOldHeaderLength({reinterpret_cast<const std::byte*>(head.data()), head.size()});
    }
    if (picture.width > 0 && picture.height > 0) {
        // The copy's size: fitted inside the web size either way round, never enlarged.
        const double longSide = std::max(picture.width, picture.height);
        const double shortSide = std::min(picture.width, picture.height);
        const double scale = std::min({1.0, kWebLongSide / longSide, kWebShortSide / shortSide});
        facts.width = static_cast<int>(picture.width * scale);
        facts.height = static_cast<int>(picture.height * scale);
    }
    return facts;
}

std::uint64_t ConversionWork(const SourceFacts& facts, CopyMethod method)
{
    const double bytes = static_cast<double>(facts.bytes);
    double work = kStartWork;
    if (method == CopyMethod::MoveIndexToFront) {
        work += bytes * kPerCopiedByte;
    } else {
        const double pixels =
            facts.width > 0 && facts.height > 0 ? static_cast<double>(facts.width) * facts.height : kUnknownPixels;
        const double frames =
            facts.durationSeconds > 0 ? facts.durationSeconds * kFramesPerSecond : bytes / (pixels * kBytesPerPixel);
        work += frames * std::pow(pixels, kPictureExponent) * kPerPictureScale;
    }
    return static_cast<std::uint64_t>(std::min(work, 1e18));
}

} // namespace kestrune
